// Fixed layers and cross cuts of a run without the screen: promotion from
// the first strip, boundary refreshes, still rows cut from sideways strips,
// and a sideways replay through the stitch worker.
#include "longscroll/LegacyLongScrollSession.h"

#include "longscroll/LongScrollOptions.h"
#include "support/TestSupport.h"

#include "StitchingSupport.h"
#include "tools/ScrollPage.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

using namespace Ostrane::LongScroll;
using namespace Tamrix::Test::Stitching;
using Tamrix::Test::LogWatch;
using Tamrix::Test::ScrollPage::PageKind;
using Tamrix::Test::ScrollPage::PageScene;

namespace {

bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const quint32*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const quint32*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if ((p[col] ^ q[col]) & 0x00FFFFFFu)
                return false;
    }
    return true;
}

// A sideways frame of the page with still rows at the top and the bottom,
// the same pattern in every frame.
QImage StillRowsFrame(const QImage& page, int at, int width, int top, int bottom, int seed = 0)
{
    QImage frame = page.copy(at, 0, width, page.height());
    for (int y = 0; y < frame.height(); ++y) {
        if (y >= top && y < frame.height() - bottom)
            continue;
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = ((x / 7 + y / 5 + seed) % 9) == 0 ? qRgb(30, 30, 30) : qRgb(210, 215, 220);
    }
    return frame;
}

QImage Stack(const std::vector<QImage>& parts)
{
    int height = 0;
    for (const QImage& part : parts)
        height += part.height();
    QImage out(parts.front().width(), height, QImage::Format_RGB32);
    QPainter painter(&out);
    int y = 0;
    for (const QImage& part : parts) {
        painter.drawImage(0, y, part);
        y += part.height();
    }
    return out;
}

} // namespace

class tst_LegacyLongScrollSessionFixedLayers : public QObject
{
    Q_OBJECT

private slots:
    void promotion_data()
    {
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("trailing");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("promoted");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("a header") << 64 << 0 << 120 << true << 64 << 0;
        QTest::newRow("7 and 7 are noise") << 7 << 7 << 120 << false << 0 << 0;
        QTest::newRow("8 and 8 stand") << 8 << 8 << 120 << true << 8 << 8;
        QTest::newRow("above the cap") << 200 << 30 << 120 << true << 120 << 30;
        QTest::newRow("a third of the strip caps") << 400 << 0 << 500 << true << 300 << 0;
        QTest::newRow("too little middle") << 300 << 300 << 500 << false << 0 << 0;
    }
    void promotion()
    {
        QFETCH(int, leading);
        QFETCH(int, trailing);
        QFETCH(int, limit);
        QFETCH(bool, promoted);
        QFETCH(int, top);
        QFETCH(int, bottom);
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(480, 900), {},
                                              [&](LongScrollOptions& o) { o.MaxFixedLayerAlongLengthPx = limit; });
        const QImage first = UniformLinesPage(ScrollAxis::Vertical, 480, 900);
        QVERIFY(session->StartCanvas(first));
        const LogWatch log;
        QCOMPARE(session->TryPromoteInitialFixedLayers(leading, trailing), promoted);
        const LegacyLongScrollSession::FixedLayerState state = session->FixedLayers();
        QCOMPARE(state.TopHeight, top);
        QCOMPARE(state.BottomHeight, bottom);
        const int middle = 900 - top - bottom;
        QCOMPARE(session->CanvasLength(), middle);
        if (!promoted) {
            QCOMPARE(session->StatusText(), QStringLiteral("画布初始化"));
            QVERIFY(!log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.FixedLayerPromoted")));
            return;
        }
        QCOMPARE(session->StatusText(), QStringLiteral("固定层高度更新 %1/%2px").arg(top).arg(bottom));
        QVERIFY(log.Messages(QStringLiteral("INFO"))
                    .contains(QStringLiteral("LongScroll.FixedLayerPromoted top=%1, bottom=%2, middle=%3")
                                  .arg(top)
                                  .arg(bottom)
                                  .arg(middle)));
        QCOMPARE(state.TopSize, top > 0 ? QSize(480, top) : QSize());
        QCOMPARE(state.BottomSize, bottom > 0 ? QSize(480, bottom) : QSize());
        // The first strip went to the retired list, not away.
        QCOMPARE(state.Retired, 1);
        // Fixed layer, middle and fixed layer give the first frame back.
        QVERIFY(SamePixels(session->ComposeCanvas(), first));
        // Once only: the canvas has fixed layers now.
        QVERIFY(!session->TryPromoteInitialFixedLayers(64, 64));
    }

    void noPromotionOnceTheCanvasGrew()
    {
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(480, 600));
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 480, 1200);
        QVERIFY(session->StartCanvas(Crop(page, ScrollAxis::Vertical, 0, 600)));
        bool covered = false;
        QVERIFY(session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 100, 600), 100, false, covered));
        QVERIFY(!session->TryPromoteInitialFixedLayers(64, 0));
        QCOMPARE(session->FixedLayers().TopHeight, 0);
    }

    // The page of a sticky header and footer: promoted from the first
    // step, the next frame's middle extends the canvas, and the boundary
    // layers change only when their pixels do.
    void theCommitAfterPromotionAppliesTheMiddle()
    {
        const PageScene scene(PageKind::StickyHeaderFooter, false, QSize(480, 900), 2000);
        const int header = PageScene::HeaderLength;
        const int footer = PageScene::FooterLength;
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(480, 900));
        const QImage first = scene.Frame(100, 0);
        const QImage second = scene.Frame(220, 1);
        QVERIFY(session->StartCanvas(first));
        QVERIFY(session->TryPromoteInitialFixedLayers(header, footer));
        bool covered = true;
        QVERIFY(session->TryCommitFrameAfterFixedLayerPromotion(second, 120, false, covered));
        QVERIFY(!covered);
        QCOMPARE(session->CanvasLength(), 900 - header - footer + 120);
        QVERIFY(SamePixels(session->ComposeCanvas(),
                           Stack({first.copy(0, 0, 480, header),
                                  scene.Content().copy(0, 100 + header, 480, 900 - header - footer + 120),
                                  second.copy(0, 900 - footer, 480, footer)})));
        // A step as long as the middle is no step of the middle.
        QVERIFY(!session->TryCommitFrameAfterFixedLayerPromotion(second, 900 - header - footer, false, covered));

        int retired = session->FixedLayers().Retired;
        // The header refreshed once; the same header pixels again change nothing.
        session->UpdateTopBoundaryFixedLayer(second);
        QCOMPARE(session->FixedLayers().Retired, retired + 1);
        session->UpdateTopBoundaryFixedLayer(scene.Frame(340, 2));
        QCOMPARE(session->FixedLayers().Retired, retired + 1);
        retired = session->FixedLayers().Retired;
        session->UpdateBottomBoundaryFixedLayer(second);
        QCOMPARE(session->FixedLayers().Retired, retired + 1);
        // The same footer pixels: the layer stays.
        session->UpdateBottomBoundaryFixedLayer(scene.Frame(340, 2));
        QCOMPARE(session->FixedLayers().Retired, retired + 1);
        // New pixels in the footer: refreshed, the old one retired.
        QImage changed = scene.Frame(340, 2);
        changed.setPixel(0, 899, qRgb(1, 2, 3));
        session->UpdateBottomBoundaryFixedLayer(changed);
        QCOMPARE(session->FixedLayers().Retired, retired + 2);
        QCOMPARE(session->FixedLayers().BottomSize, QSize(480, footer));
    }

    void hashesSampleTheRegion()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(qRgb(10, 20, 30));
        const QRect region(0, 0, 200, 64);
        const quint64 hash = LegacyLongScrollSession::HashBitmapRegion(image, region);
        QVERIFY(hash != 0);
        QCOMPARE(LegacyLongScrollSession::HashBitmapRegion(image.copy(), region), hash);
        // Row 2, column 3 is sampled (steps of 2 and 3).
        QImage other = image.copy();
        other.setPixel(3, 2, qRgb(11, 20, 30));
        QVERIFY(LegacyLongScrollSession::HashBitmapRegion(other, region) != hash);
        // Outside the region it does not count.
        other = image.copy();
        other.setPixel(3, 80, qRgb(11, 20, 30));
        QCOMPARE(LegacyLongScrollSession::HashBitmapRegion(other, region), hash);
        QCOMPARE(LegacyLongScrollSession::HashBitmapRegion(image, QRect()), quint64(0));
        QCOMPARE(LegacyLongScrollSession::HashBitmapRegion(QImage(), region), quint64(0));
    }

    void crossStaticBands_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stillTop");
        QTest::addColumn<int>("stillBottom");
        QTest::addColumn<int>("cutTop");
        QTest::addColumn<int>("cutBottom");
        QTest::newRow("toolbar and status bar") << 600 << 60 << 30 << 76 << 0;
        QTest::newRow("a status bar of 45") << 600 << 0 << 45 << 0 << 61;
        QTest::newRow("capped at 0.32 of the height") << 600 << 250 << 0 << 192 << 0;
        QTest::newRow("120 rows stay") << 300 << 100 << 100 << 90 << 90;
        QTest::newRow("39 rows are not a band") << 600 << 39 << 39 << 0 << 0;
    }
    void crossStaticBands()
    {
        QFETCH(int, height);
        QFETCH(int, stillTop);
        QFETCH(int, stillBottom);
        QFETCH(int, cutTop);
        QFETCH(int, cutBottom);
        const QImage page = RandomLinesPage(ScrollAxis::Horizontal, height, 1600, 5);
        const auto session = StitchingSession(ScrollAxis::Horizontal, QSize(800, height));
        const QImage first = StillRowsFrame(page, 0, 800, stillTop, stillBottom);
        const QImage second = StillRowsFrame(page, 57, 800, stillTop, stillBottom);
        QVERIFY(session->StartCanvas(first));
        // Steps of 11 or less are no attempt yet.
        session->TryLockCrossStaticBands(first, second, 11);
        QCOMPARE(session->FixedLayers().CrossCutTop, 0);
        session->TryLockCrossStaticBands(first, second, 57);
        const LegacyLongScrollSession::FixedLayerState state = session->FixedLayers();
        QCOMPARE(state.CrossCutTop, cutTop);
        QCOMPARE(state.CrossCutBottom, cutBottom);
        // The first strip was cut too, its old bitmap retired.
        QCOMPARE(session->StripPlacements().front().CrossLength, height - cutTop - cutBottom);
        QCOMPARE(state.Retired, cutTop + cutBottom > 0 ? 1 : 0);
        QVERIFY(SamePixels(session->ComposeCanvas(), first.copy(0, cutTop, 800, height - cutTop - cutBottom)));
        // One attempt per run, whatever it found.
        session->TryLockCrossStaticBands(StillRowsFrame(page, 0, 800, 150, 150),
                                         StillRowsFrame(page, 57, 800, 150, 150), 57);
        QCOMPARE(session->FixedLayers().CrossCutTop, cutTop);
    }

    void verticalRunsAreNotCutAcross()
    {
        const QImage page = RandomLinesPage(ScrollAxis::Vertical, 800, 1600, 5);
        const auto session = StitchingSession(ScrollAxis::Vertical, QSize(800, 600));
        QImage first = page.copy(0, 0, 800, 600);
        QImage second = page.copy(0, 57, 800, 600);
        // A still band of 80 rows at the top of both.
        for (QImage* frame : {&first, &second})
            QPainter(frame).fillRect(0, 0, 800, 80, Qt::white);
        QVERIFY(session->StartCanvas(first));
        session->TryLockCrossStaticBands(first, second, 57);
        QCOMPARE(session->FixedLayers().CrossCutTop, 0);
        QVERIFY(!session->TryCrossCropClone(first));
    }

    // The sideways page with a still toolbar of 60 rows and a status bar of
    // 30 through the worker, with fixed layers at both ends: every strip
    // and both layers lose the same 76 rows, and the moving rows equal the
    // page's.
    void aSidewaysReplayCutsTheToolbarEverywhere()
    {
        const QSize viewport(1200, 600);
        const PageScene scene(PageKind::StillToolbarRows, true, viewport, 5200);
        const auto session = StitchingSession(ScrollAxis::Horizontal, viewport, {}, [](LongScrollOptions& o) {
            o.EnableFixedLayers = true;
            o.FixedLeadingRatio = 0.1;
            o.FixedTrailingRatio = 0.1;
        });
        QRandomGenerator random(107);
        int offset = 0;
        qint64 stamp = 0;
        int index = 0;
        while (true) {
            session->StitchFrame(CapturedFrame{scene.Frame(offset, index++), stamp += 16'666'667});
            const int next = offset + 40 + random.bounded(140);
            if (next + viewport.width() > scene.Content().width())
                break;
            offset = next;
        }
        session->EndStitching();

        constexpr int Kept = 600 - 76;
        const LegacyLongScrollSession::FixedLayerState state = session->FixedLayers();
        QCOMPARE(state.CrossCutTop, 76);
        QCOMPARE(state.CrossCutBottom, 0);
        QCOMPARE(state.TopSize, QSize(120, Kept));
        QCOMPARE(state.BottomSize, QSize(120, Kept));
        const std::vector<LegacyLongScrollSession::StripPlacement> strips = session->StripPlacements();
        QVERIFY(strips.size() > 20);
        for (const LegacyLongScrollSession::StripPlacement& strip : strips)
            QCOMPARE(strip.CrossLength, Kept);
        const QImage result = session->ComposeCanvas();
        QCOMPARE(result.size(), QSize(offset + viewport.width(), Kept));
        // Above the status bar the rows are the page's own.
        const int moving = 600 - PageScene::StatusRows - 76;
        QVERIFY(
            SamePixels(result.copy(0, 0, result.width(), moving), scene.Content().copy(0, 76, result.width(), moving)));
    }
};

QTEST_GUILESS_MAIN(tst_LegacyLongScrollSessionFixedLayers)
#include "tst_LegacyLongScrollSessionFixedLayers.moc"
