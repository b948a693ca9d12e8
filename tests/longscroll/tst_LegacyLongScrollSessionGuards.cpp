// Duplicate appends, the memory budget and the bitmap pool of a run,
// without the screen.
#include "longscroll/LegacyLongScrollSession.h"

#include "longscroll/LongScrollBitmapPool.h"
#include "longscroll/LongScrollBudget.h"
#include "support/TestSupport.h"

#include "StitchingSupport.h"

#include <QLocale>
#include <QPainter>
#include <QTest>

using namespace Ostrane::LongScroll;
using namespace Tamrix::Test::Stitching;
using Tamrix::Test::LogWatch;

class tst_LegacyLongScrollSessionGuards : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        LongScrollBudget::SetAvailableBytesSource({});
        QLocale::setDefault(QLocale::c());
    }

    // Over a page whose lines from 900 on are alike: 30 new lines, then
    // frames whose step comes out a line each, as a step estimated too small.
    void repeatedLinesAreRefusedTwelveTimes()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 240, 900 + 30 * 15, 900);
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(240, 900));
        QVERIFY(session->StartCanvas(Crop(page, ScrollAxis::Vertical, 0, 900)));
        bool covered = false;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 30, 900), 30, false, covered));
        const LogWatch log;
        for (int streak = 1; streak <= 12; ++streak) {
            const int at = 59 + streak;
            QVERIFY(!session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, at, 900), at, false, covered));
            QVERIFY(covered);
            QCOMPARE(session->ViewportPosition(), at);
            QCOMPARE(session->CanvasLength(), 930);
            QCOMPARE(session->StatusText(), QStringLiteral("重复内容已跳过"));
        }
        const QStringList lines = log.Messages(QStringLiteral("INFO"));
        QVERIFY(
            lines.contains(QStringLiteral("LongScroll.DuplicateAppendBlocked: 拦下一条重复追加（side=bottom, addH=30, "
                                          "dist=0,00, streak=1）—— 位移疑被估小，本帧按未拼接处理")));
        QVERIFY(
            lines.contains(QStringLiteral("LongScroll.DuplicateAppendBlocked: 拦下一条重复追加（side=bottom, addH=30, "
                                          "dist=0,00, streak=12）—— 位移疑被估小，本帧按未拼接处理")
                               .replace(QStringLiteral("addH=30"), QStringLiteral("addH=41"))));
        // The thirteenth goes ahead, and the streak starts again.
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 72, 900), 72, false, covered));
        QCOMPARE(session->CanvasLength(), 972);
        QVERIFY(
            log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.DuplicateAppendForcePass: 连续拦截 13 "
                                                                "次后强制放行（side=bottom, addH=42, dist=0,00）")));
        QVERIFY(!session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 102, 900), 102, false, covered));
        QVERIFY(
            log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.DuplicateAppendBlocked: 拦下一条重复追加（"
                                                                "side=bottom, addH=30, dist=0,00, streak=1）")));
    }

    void onlySmallAdditionsCanBeDuplicates_data()
    {
        QTest::addColumn<int>("add");
        QTest::addColumn<bool>("refused");
        QTest::newRow("64") << 64 << true;
        QTest::newRow("65") << 65 << false;
    }
    void onlySmallAdditionsCanBeDuplicates()
    {
        QFETCH(int, add);
        QFETCH(bool, refused);
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 240, 900 + 3 * add, 900);
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(240, 900));
        QVERIFY(session->StartCanvas(Crop(page, ScrollAxis::Vertical, 0, 900)));
        bool covered = false;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, add, 900), add, false, covered));
        QCOMPARE(
            session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 2 * add, 900), 2 * add, false, covered),
            !refused);
    }

    // A light page with one small mark (6 x 6, dark) in each of two steps
    // of 30 lines, at cross positions the coarse grid does not sample: the
    // fingerprints are the same, the marks tell the lines apart. Lines
    // alike to the pixel are still refused.
    void marksSetAlikeLinesApart_data()
    {
        QTest::addColumn<bool>("horizontal");
        // The mark's cross position in the first and the second step; -1: none.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("refused");
        QTest::newRow("marks apart") << false << 22 << 52 << false;
        QTest::newRow("a mark, then none") << false << 22 << -1 << false;
        QTest::newRow("the same mark") << false << 22 << 22 << true;
        QTest::newRow("no marks") << false << -1 << -1 << true;
        QTest::newRow("sideways, marks apart") << true << 22 << 52 << false;
        QTest::newRow("sideways, no marks") << true << -1 << -1 << true;
    }
    void marksSetAlikeLinesApart()
    {
        QFETCH(bool, horizontal);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, refused);
        const ScrollAxis axis = horizontal ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
        const int cross = 240;
        const int along = 900;
        QImage page(horizontal ? QSize(along + 60, cross) : QSize(cross, along + 60), QImage::Format_RGB32);
        page.fill(qRgb(246, 246, 244));
        QPainter painter(&page);
        for (const auto& [line, position] : {std::pair{along + 10, first}, std::pair{along + 40, second}}) {
            if (position >= 0)
                painter.fillRect(horizontal ? QRect(line, position, 6, 6) : QRect(position, line, 6, 6),
                                 QColor(60, 80, 60));
        }
        painter.end();
        const auto session = StitchingSession(axis, horizontal ? QSize(along, cross) : QSize(cross, along));
        QVERIFY(session->StartCanvas(Crop(page, axis, 0, along)));
        bool covered = false;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, axis, 30, along), 30, false, covered));
        QCOMPARE(session->TryApplyFrameToCanvas(Crop(page, axis, 60, along), 60, false, covered), !refused);
        QCOMPARE(covered, refused);
        QCOMPARE(session->CanvasLength(), refused ? along + 30 : along + 60);
    }

    void narrowRectanglesHaveNoFingerprint()
    {
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(240, 900));
        const QImage frame = UniformLinesPage(ScrollAxis::Vertical, 240, 100);
        QVERIFY(!LegacyLongScrollSession::ComputeStripFingerprint(frame, QRect(0, 0, 7, 30)));
        QVERIFY(!LegacyLongScrollSession::ComputeStripFingerprint(frame, QRect(0, 0, 30, 7)));
        const auto fingerprint = LegacyLongScrollSession::ComputeStripFingerprint(frame, QRect(0, 0, 8, 30));
        QVERIFY(fingerprint);
        QVERIFY(!session->IsDuplicateAppend(std::nullopt, 30, QStringLiteral("bottom")));
        QCOMPARE(LegacyLongScrollSession::FingerprintDistance(fingerprint, fingerprint), 0.0);
        QVERIFY(std::isinf(LegacyLongScrollSession::FingerprintDistance(fingerprint, std::nullopt)));
    }

    // 300 MiB free allows 100 MiB; 15,000 lines of 1920 need 115,200,000 bytes.
    void theBudgetStopsTheGrowthAtTheTwentiethCheck()
    {
        LongScrollBudget::SetAvailableBytesSource([] { return qint64(300) << 20; });
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(1920, 1000));
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 1920, 1000);
        QVERIFY(session->StartCanvas(page));
        const LogWatch log;
        bool covered = false;
        for (int growth = 1; growth <= 20; ++growth) {
            QVERIFY(!session->MaximumReached());
            QVERIFY(session->TryApplyFrameToCanvas(page, 700 * growth, false, covered));
        }
        QCOMPARE(session->CanvasLength(), 15000);
        QVERIFY(session->MemoryPressure());
        QVERIFY(session->MaximumReached());
        QCOMPARE(session->StatusText(), QStringLiteral("内存预算耗尽"));
        QVERIFY(log.Contains(QStringLiteral("WARN"),
                             QStringLiteral("LongScroll.BudgetPressure 提前收口 allocated=109MB allowed=100MB "
                                            "total=15000px region=")));
    }

    void thePoolKeepsFramesOfTheRegionOnly()
    {
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(240, 300));
        LongScrollBitmapPool& pool = *session->BitmapPool();
        session->ReturnToPool(QImage(240, 200, QImage::Format_RGB32));
        QCOMPARE(pool.Count(), 0);
        for (int i = 0; i < 9; ++i)
            session->ReturnToPool(QImage(240, 300, QImage::Format_RGB32));
        QCOMPARE(pool.Count(), 8);
    }
};

QTEST_GUILESS_MAIN(tst_LegacyLongScrollSessionGuards)
#include "tst_LegacyLongScrollSessionGuards.moc"
