// Duplicate appends, the memory budget and the bitmap pool of a run,
// without the screen.
#include "longscroll/LegacyLongScrollSession.h"

#include "longscroll/LongScrollBitmapPool.h"
#include "longscroll/LongScrollBudget.h"
#include "support/TestSupport.h"

#include "StitchingSupport.h"

#include <QLocale>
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
