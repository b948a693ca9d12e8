#include "windows/sticker/PinSurfacePlan.h"
#include "windows/sticker/PinSyncGate.h"
#include "windows/sticker/StickerDragAdorner.h"

#include <QTest>

#include <limits>

using Ostrane::Windows::IRect;
using Ostrane::Windows::PinFrame;
using Ostrane::Windows::PinLayout;
using Ostrane::Windows::PinSurfacePlan;
using Ostrane::Windows::PinSyncGate;
using Ostrane::Windows::StickerDragAdorner;

Q_DECLARE_METATYPE(IRect)

namespace {

// A 300 x 200 image at (100, 100) inside a window with a 16 px margin.
PinFrame Frame()
{
    PinFrame f;
    f.ImageX = 100;
    f.ImageY = 100;
    f.ImageW = 300;
    f.ImageH = 200;
    f.ClipL = 100;
    f.ClipT = 100;
    f.ClipR = 400;
    f.ClipB = 300;
    f.WindowL = 84;
    f.WindowT = 84;
    f.WindowR = 416;
    f.WindowB = 316;
    return f;
}

PinFrame WithHalo(PinFrame f)
{
    f.HasHalo = true;
    f.CardX = f.ImageX;
    f.CardY = f.ImageY;
    f.CardW = f.ImageW;
    f.CardH = f.ImageH;
    f.HaloRadius = 8;
    f.HaloStroke = 1;
    f.HaloExtent = 15;
    f.HaloSigma = 6;
    f.HaloArgb = 0xFF0A6CFF;
    return f;
}

} // namespace

class tst_PinSurfacePlan : public QObject
{
    Q_OBJECT

private slots:
    void snapRoundsHalvesUp_data();
    void snapRoundsHalvesUp();
    void snapRectSnapsSizeApartFromPosition();
    void cornerMaskMarksClampedSides_data();
    void cornerMaskMarksClampedSides();
    void haloGrowsTheSurfaceWithinTheWindow();
    void imageOutsideTheClipPlansNothing();
    void shiftedPlanEqualsThePlanOfTheMovedFrame();
    void dibIsReusedByTheGrowthAndGiveUpRule_data();
    void dibIsReusedByTheGrowthAndGiveUpRule();
    void shadowEdgesSeeTheDesktopBeyondEachSide_data();
    void shadowEdgesSeeTheDesktopBeyondEachSide();
    void oneSyncPendingAndEightRetries();
    void adornerCardGeometry_data();
    void adornerCardGeometry();
    void adornerPremultipliesLikeTheLayeredWindow();
};

void tst_PinSurfacePlan::snapRoundsHalvesUp_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("snapped");
    QTest::newRow("2.5") << 2.5 << 3;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("2.49") << 2.49 << 2;
    QTest::newRow("-0.6") << -0.6 << -1;
    QTest::newRow("huge") << 3e9 << std::numeric_limits<int>::max();
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_PinSurfacePlan::snapRoundsHalvesUp()
{
    QFETCH(double, value);
    QFETCH(int, snapped);
    QCOMPARE(PinSurfacePlan::Snap(value), snapped);
}

void tst_PinSurfacePlan::snapRectSnapsSizeApartFromPosition()
{
    QCOMPARE(PinSurfacePlan::SnapRect(10.4, 0, 99.6, 0), (IRect{10, 0, 110, 0}));
    // A sub-pixel move keeps the size.
    QCOMPARE(PinSurfacePlan::SnapRect(10.6, 0, 99.6, 5).W(), 100);
    QCOMPARE(PinSurfacePlan::SnapRect(10.4, 0, -3, 5).W(), 0);
    QCOMPARE(PinSurfacePlan::Quarter(1.125), 1.0f);
    QCOMPARE(PinSurfacePlan::Quarter(1.13), 1.25f);
}

void tst_PinSurfacePlan::cornerMaskMarksClampedSides_data()
{
    QTest::addColumn<double>("cardLeft");
    QTest::addColumn<double>("cardTop");
    QTest::addColumn<int>("mask");
    QTest::addColumn<IRect>("inner");
    QTest::newRow("inside") << 100.0 << 100.0 << 0 << IRect{100, 100, 400, 300};
    QTest::newRow("left clamped") << 50.0 << 100.0 << 5 << IRect{100, 100, 400, 300};
    QTest::newRow("left and top clamped") << 50.0 << 40.0 << 7 << IRect{100, 100, 400, 300};
    // One pixel outside the clip is not clamped.
    QTest::newRow("one pixel out") << 99.0 << 100.0 << 0 << IRect{99, 100, 400, 300};
}

void tst_PinSurfacePlan::cornerMaskMarksClampedSides()
{
    QFETCH(double, cardLeft);
    QFETCH(double, cardTop);
    QFETCH(int, mask);
    QFETCH(IRect, inner);
    PinFrame f = WithHalo(Frame());
    f.CardW = 400 - cardLeft;
    f.CardH = 300 - cardTop;
    f.CardX = cardLeft;
    f.CardY = cardTop;
    const PinLayout plan = PinSurfacePlan::BuildLayout(f, 1);
    QVERIFY(plan.HaloOn);
    QCOMPARE(plan.CornerMask, mask);
    QCOMPARE(plan.HaloInner, inner);
}

void tst_PinSurfacePlan::haloGrowsTheSurfaceWithinTheWindow()
{
    const PinLayout plain = PinSurfacePlan::BuildLayout(Frame(), 3);
    QCOMPARE((IRect{plain.SurfaceL, plain.SurfaceT, plain.SurfaceL + plain.SurfaceW, plain.SurfaceT + plain.SurfaceH}),
             (IRect{100, 100, 400, 300}));
    QCOMPARE(plain.ContentVersion, 3);
    const PinLayout halo = PinSurfacePlan::BuildLayout(WithHalo(Frame()), 3);
    // pad = ceil(1 + 15 + 1.5) + 1 = 19 > the 16 px margin: cut to the window.
    QCOMPARE((IRect{halo.SurfaceL, halo.SurfaceT, halo.SurfaceL + halo.SurfaceW, halo.SurfaceT + halo.SurfaceH}),
             (IRect{84, 84, 416, 316}));
    QCOMPARE(halo.HaloTileKey.Radius, 8.0f);
    // The checkerboard never grows the surface.
    PinFrame checker = Frame();
    checker.HasChecker = true;
    checker.CheckerX = 0;
    checker.CheckerY = 0;
    checker.CheckerW = 1000;
    checker.CheckerH = 1000;
    checker.CheckerCell = 0;
    const PinLayout cut = PinSurfacePlan::BuildLayout(checker, 3);
    QCOMPARE(cut.SurfaceW, 300);
    QCOMPARE(cut.CheckerCell, 1);
}

void tst_PinSurfacePlan::imageOutsideTheClipPlansNothing()
{
    PinFrame f = Frame();
    f.ImageX = 1000;
    QCOMPARE(PinSurfacePlan::BuildLayout(f, 7), PinLayout{});
}

void tst_PinSurfacePlan::shiftedPlanEqualsThePlanOfTheMovedFrame()
{
    PinFrame f = WithHalo(Frame());
    f.HasHighlight = true;
    f.HighlightX = 110;
    f.HighlightY = 110;
    f.HighlightW = 280;
    f.HighlightH = 180;
    f.HighlightRadius = 12;
    const PinLayout before = PinSurfacePlan::BuildLayout(f, 2);
    for (double* edge : {&f.ImageX, &f.ClipL, &f.ClipR, &f.WindowL, &f.WindowR, &f.CardX, &f.HighlightX})
        *edge += 37;
    for (double* edge : {&f.ImageY, &f.ClipT, &f.ClipB, &f.WindowT, &f.WindowB, &f.CardY, &f.HighlightY})
        *edge -= 12;
    QCOMPARE(before.Shifted(37, -12), PinSurfacePlan::BuildLayout(f, 2));
    QVERIFY(before != PinSurfacePlan::BuildLayout(f, 2));
}

void tst_PinSurfacePlan::dibIsReusedByTheGrowthAndGiveUpRule_data()
{
    QTest::addColumn<int>("allocatedW");
    QTest::addColumn<int>("allocatedH");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("reused");
    QTest::newRow("nothing yet") << 0 << 0 << 1000 << 800 << false;
    QTest::newRow("1100x900 in 1250x1000") << 1250 << 1000 << 1100 << 900 << true;
    QTest::newRow("too wide") << 1250 << 1000 << 1300 << 900 << false;
    QTest::newRow("1000x1000 in 3125x2500") << 3125 << 2500 << 1000 << 1000 << false;
    QTest::newRow("1500x1400 in 3125x2500") << 3125 << 2500 << 1500 << 1400 << true;
    QTest::newRow("small in small") << 1250 << 1000 << 10 << 10 << true;
}

void tst_PinSurfacePlan::dibIsReusedByTheGrowthAndGiveUpRule()
{
    QFETCH(int, allocatedW);
    QFETCH(int, allocatedH);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(bool, reused);
    QCOMPARE(PinSurfacePlan::DibReusable(allocatedW, allocatedH, w, h), reused);
    QCOMPARE(PinSurfacePlan::DibGrowSide(1000), 1250);
    QCOMPARE(PinSurfacePlan::DibGrowSide(2500), 3125);
    QCOMPARE(PinSurfacePlan::DibGrowSide(3), 3);
    QCOMPARE(PinSurfacePlan::DibGrowSide(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
}

void tst_PinSurfacePlan::shadowEdgesSeeTheDesktopBeyondEachSide_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<int>("bits");
    // The window (100, 100) 200 x 100 on a 1920 x 1080 screen.
    QTest::newRow("inside one screen") << QRect(0, 0, 1920, 1080) << 15;
    QTest::newRow("screen to the right") << QRect(301, 0, 800, 600) << 4;
    QTest::newRow("screen left, not touching") << QRect(-900, 0, 800, 600) << 0;
    QTest::newRow("screen below") << QRect(0, 201, 800, 600) << 8;
}

void tst_PinSurfacePlan::shadowEdgesSeeTheDesktopBeyondEachSide()
{
    QFETCH(QRect, screen);
    QFETCH(int, bits);
    QCOMPARE(PinSurfacePlan::GetPinShadowEdges(QRect(100, 100, 200, 100), screen), bits);
}

void tst_PinSurfacePlan::oneSyncPendingAndEightRetries()
{
    PinSyncGate gate;
    QVERIFY(gate.Request());
    QVERIFY(!gate.Request());
    QCOMPARE(gate.ScheduleRetry(), PinSyncGate::Retry::Ignored);
    for (int i = 1; i <= 8; ++i) {
        gate.Ran();
        QCOMPARE(gate.ScheduleRetry(), PinSyncGate::Retry::Posted);
        QCOMPARE(gate.Retries(), i);
    }
    gate.Ran();
    QCOMPARE(gate.ScheduleRetry(), PinSyncGate::Retry::Exhausted);
    QVERIFY(!gate.Pending());
    // The next request starts over with a fresh count.
    QVERIFY(gate.Request());
    QCOMPARE(gate.Retries(), 0);
}

void tst_PinSurfacePlan::adornerCardGeometry_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("thumbnail");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("offset");
    QTest::newRow("1920x1080 at 1") << 1.0 << QSize(1920, 1080) << QSize(120, 68) << QSize(150, 98) << 16;
    QTest::newRow("1920x1080 at 1.5") << 1.5 << QSize(1920, 1080) << QSize(180, 101) << QSize(224, 145) << 24;
    QTest::newRow("narrow widened") << 1.0 << QSize(20, 2000) << QSize(36, 120) << QSize(66, 150) << 16;
    QTest::newRow("scale 0 as 1") << 0.0 << QSize(1920, 1080) << QSize(120, 68) << QSize(150, 98) << 16;
    QTest::newRow("scale 0.1 as 1") << 0.1 << QSize(1920, 1080) << QSize(120, 68) << QSize(150, 98) << 16;
}

void tst_PinSurfacePlan::adornerCardGeometry()
{
    QFETCH(double, scale);
    QFETCH(QSize, picture);
    QFETCH(QSize, thumbnail);
    QFETCH(QSize, window);
    QFETCH(int, offset);
    const StickerDragAdorner::Card card = StickerDragAdorner::Measure(scale, picture.width(), picture.height());
    QCOMPARE(QSize(card.ThumbW, card.ThumbH), thumbnail);
    QCOMPARE(card.Window, window);
    QCOMPARE(card.Offset, offset);
}

void tst_PinSurfacePlan::adornerPremultipliesLikeTheLayeredWindow()
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 0));
    image.setPixel(1, 0, qRgba(255, 255, 255, 128));
    image.setPixel(2, 0, qRgba(10, 20, 30, 255));
    StickerDragAdorner::PremultiplyBitmapAlpha(image);
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(0));
    QCOMPARE(row[0], QRgb(0));
    QCOMPARE(row[1], qRgba(128, 128, 128, 128));
    QCOMPARE(row[2], qRgba(10, 20, 30, 255));
}

QTEST_GUILESS_MAIN(tst_PinSurfacePlan)
#include "tst_PinSurfacePlan.moc"
