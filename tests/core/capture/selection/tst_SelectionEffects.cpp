#include "core/capture/selection/CaptureEffectSettings.h"
#include "core/capture/selection/SelectionEffects.h"

#include <QTest>

using Ostrane::Core::Capture::CaptureEffectSettings;
using Ostrane::Core::Capture::CardGeometry;
using Ostrane::Core::Capture::SelectionEffects;

namespace {

constexpr QRgb Red = 0xFFFF0000u;
constexpr QRgb Blue = 0xFF0000FFu;
constexpr QRgb Green = 0xFF00FF00u;

QImage Solid(int w, int h, QRgb color, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(color);
    return image;
}

int AlphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

class tst_SelectionEffects : public QObject
{
    Q_OBJECT

private slots:
    void resultSizeGrowsByTheMargin_data();
    void resultSizeGrowsByTheMargin();
    void noEffectOrNoSourceGivesNull();
    void cardGeometry_data();
    void cardGeometry();
    void shadowTable_data();
    void shadowTable();
    void shadowBandFollowsTheTable_data();
    void shadowBandFollowsTheTable();
    void cornerShadowFollowsTheSuperellipse_data();
    void cornerShadowFollowsTheSuperellipse();
    void roundedCornersAreContinuousAndStraightAlpha();
    void strokeRingSurroundsTheContent();
    void settingsTurnIntoEffectArguments();
    void hasBakedShadowBand_data();
    void hasBakedShadowBand();
    void contentRectOf_data();
    void contentRectOf();
    void probes_data();
    void probes();
    void wrapContentKeepsTheShell();
    void wrapRejectsRectanglesOutsideTheShell_data();
    void wrapRejectsRectanglesOutsideTheShell();
};

void tst_SelectionEffects::resultSizeGrowsByTheMargin_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<int>("stroke");
    QTest::addColumn<QSize>("size");

    QTest::newRow("shadow only") << 0 << true << 0 << QSize(174, 134);
    QTest::newRow("stroke 4 only") << 0 << false << 4 << QSize(110, 70);
    QTest::newRow("stroke 4 and shadow") << 0 << true << 4 << QSize(184, 144);
    QTest::newRow("stroke 50 is drawn 20 wide") << 0 << false << 50 << QSize(142, 102);
    QTest::newRow("stroke 50 and shadow") << 0 << true << 50 << QSize(216, 176);
    QTest::newRow("radius only") << 12 << false << 0 << QSize(100, 60);
}

void tst_SelectionEffects::resultSizeGrowsByTheMargin()
{
    QFETCH(int, radius);
    QFETCH(bool, shadow);
    QFETCH(int, stroke);
    QFETCH(QSize, size);
    const QImage result = SelectionEffects::Create(Solid(100, 60, Red), radius, shadow, stroke, Blue);
    QCOMPARE(result.size(), size);
    QCOMPARE(result.format(), QImage::Format_ARGB32);
}

void tst_SelectionEffects::noEffectOrNoSourceGivesNull()
{
    QVERIFY(SelectionEffects::Create(Solid(100, 60, Red), 0, false, 0, Blue).isNull());
    QVERIFY(SelectionEffects::Create(Solid(100, 60, Red), -5, false, -1, Blue).isNull());
    QVERIFY(SelectionEffects::Create(QImage(), 10, true, 2, Blue).isNull());
    QVERIFY(!SelectionEffects::Create(Solid(1, 1, Red), 10, false, 0, Blue).isNull());
}

void tst_SelectionEffects::cardGeometry_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("stroke");
    QTest::addColumn<float>("radiusPx");
    QTest::addColumn<float>("strokePx");

    QTest::newRow("radius 500 without stroke") << 500 << 0 << 30.5f << 0.0f;
    QTest::newRow("radius 500 with stroke") << 500 << 4 << 30.0f << 4.0f;
    QTest::newRow("radius 1 without stroke") << 1 << 0 << 1.5f << 0.0f;
    QTest::newRow("radius 0") << 0 << 0 << 0.0f << 0.0f;
    QTest::newRow("stroke clamped") << 10 << 50 << 10.0f << 20.0f;
}

void tst_SelectionEffects::cardGeometry()
{
    QFETCH(int, radius);
    QFETCH(int, stroke);
    QFETCH(float, radiusPx);
    QFETCH(float, strokePx);
    QCOMPARE(SelectionEffects::CardGeometryOf(radius, stroke, 100, 60), (CardGeometry{radiusPx, strokePx}));
    QCOMPARE(SelectionEffects::EffectiveRadius(300, 1000, 1000), 200.0f);
    QCOMPARE(SelectionEffects::EffectiveRadius(100, 61, 80), 30.5f);
}

void tst_SelectionEffects::shadowTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("alpha");

    QTest::newRow("edge") << 0 << 44;
    QTest::newRow("1 px") << 4 << 44;
    QTest::newRow("9 px") << 36 << 34;
    QTest::newRow("18 px") << 72 << 15;
    QTest::newRow("27 px") << 108 << 4;
    QTest::newRow("30 px") << 120 << 2;
    QTest::newRow("35 px") << 140 << 1;
    QTest::newRow("36 px") << 144 << 0;
}

void tst_SelectionEffects::shadowTable()
{
    QFETCH(int, index);
    QFETCH(int, alpha);
    const auto lut = SelectionEffects::BuildShadowAlphaLut();
    QCOMPARE(int(lut[index]), alpha);
    for (int i = 1; i < SelectionEffects::ShadowLutSize; ++i)
        QVERIFY(lut[i] <= lut[i - 1]);
}

void tst_SelectionEffects::shadowBandFollowsTheTable_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QRgb>("pixel");

    // Square 20 x 20 source: the card's left edge lies at x = 36.5, so
    // column c is 36 - c px outside it.
    QTest::newRow("outermost column") << 0 << QRgb(0);
    QTest::newRow("35 px out") << 1 << qRgba(0, 0, 0, 1);
    QTest::newRow("27 px out") << 9 << qRgba(0, 0, 0, 4);
    QTest::newRow("18 px out") << 18 << qRgba(0, 0, 0, 15);
    QTest::newRow("9 px out") << 27 << qRgba(0, 0, 0, 34);
    QTest::newRow("at the edge") << 36 << qRgba(0, 0, 0, 44);
    QTest::newRow("content") << 37 << Red;
}

void tst_SelectionEffects::shadowBandFollowsTheTable()
{
    QFETCH(int, column);
    QFETCH(QRgb, pixel);
    const QImage result = SelectionEffects::Create(Solid(20, 20, Red), 0, true, 0, Blue);
    QCOMPARE(result.size(), QSize(94, 94));
    QCOMPARE(result.pixel(column, 47), pixel);
    QCOMPARE(result.pixel(93 - column, 47), pixel); // right side
    QCOMPARE(result.pixel(47, column), pixel);      // top
    QCOMPARE(result.pixel(47, 93 - column), pixel); // bottom
}

void tst_SelectionEffects::cornerShadowFollowsTheSuperellipse_data()
{
    QTest::addColumn<int>("diagonal");
    QTest::addColumn<int>("alpha");

    // 100 x 100 source with radius 20 (drawn 20.5): the corner centre lies at
    // (57, 57). A circular corner would give 12 at (28, 28).
    QTest::newRow("(25, 25)") << 25 << 13;
    QTest::newRow("(28, 28)") << 28 << 21;
    QTest::newRow("(32, 32)") << 32 << 33;
    QTest::newRow("on the arc") << 39 << 44;
}

void tst_SelectionEffects::cornerShadowFollowsTheSuperellipse()
{
    QFETCH(int, diagonal);
    QFETCH(int, alpha);
    const QImage result = SelectionEffects::Create(Solid(100, 100, Red), 20, true, 0, Blue);
    const int far = result.width() - 1 - diagonal;
    if (diagonal < 39) {
        for (const QPoint& p :
             {QPoint(diagonal, diagonal), QPoint(far, diagonal), QPoint(diagonal, far), QPoint(far, far)})
            QCOMPARE(result.pixel(p), qRgba(0, 0, 0, alpha));
    } else {
        // Content partly covers the arc's edge pixel over the full shadow.
        QVERIFY(AlphaAt(result, diagonal, diagonal) > alpha);
    }
}

void tst_SelectionEffects::roundedCornersAreContinuousAndStraightAlpha()
{
    const QImage result = SelectionEffects::Create(Solid(40, 40, Red), 10, false, 0, Blue);
    QCOMPARE(result.size(), QSize(40, 40));
    // The half-pixel outset keeps the edges at the source's full size.
    QCOMPARE(result.pixel(20, 0), Red);
    QCOMPARE(result.pixel(0, 20), Red);
    QCOMPARE(result.pixel(39, 39 - 20), Red);
    // A circular corner of radius 10.5 would leave (2, 2) outside; the
    // superellipse keeps it, and only the outermost corner pixel is cut.
    QCOMPARE(result.pixel(2, 2), Red);
    QVERIFY(AlphaAt(result, 0, 0) < 128);
    QVERIFY(AlphaAt(result, 0, 0) < AlphaAt(result, 1, 1));
    QVERIFY(qAbs(AlphaAt(result, 39, 38) - AlphaAt(result, 0, 1)) <= 2);
    // Straight alpha: partly covered corner pixels keep the source colour.
    int partial = 0;
    for (int x = 0; x < 10; ++x) {
        const QRgb edge = result.pixel(x, 0);
        if (qAlpha(edge) > 32 && qAlpha(edge) < 255) {
            ++partial;
            QVERIFY(qRed(edge) >= 250 && qGreen(edge) == 0 && qBlue(edge) == 0);
        }
    }
    QVERIFY(partial > 0);
    const float probed =
        SelectionEffects::ProbeOuterRadiusPx(SelectionEffects::Create(Solid(100, 100, Red), 20, false, 0, Blue));
    QVERIFY2(probed > 0.0f && probed < 20.5f, qPrintable(QString::number(probed)));
}

void tst_SelectionEffects::strokeRingSurroundsTheContent()
{
    const QImage result = SelectionEffects::Create(Solid(20, 20, Red), 0, false, 4, Blue);
    QCOMPARE(result.size(), QSize(30, 30));
    QCOMPARE(result.pixel(0, 15), 0u);
    QCOMPARE(result.pixel(1, 15), Blue);
    QCOMPARE(result.pixel(4, 15), Blue);
    QCOMPARE(result.pixel(5, 15), Red);
    QCOMPARE(result.pixel(24, 24), Red);
    QCOMPARE(result.pixel(28, 28), Blue); // square corners stay mitred
    QCOMPARE(result.pixel(29, 29), 0u);
}

void tst_SelectionEffects::settingsTurnIntoEffectArguments()
{
    CaptureEffectSettings settings;
    QVERIFY(settings.Apply(Solid(10, 10, Red)).isNull());
    settings.CaptureCornerRadius = 80;
    settings.CaptureStrokeWidth = 30;
    QCOMPARE(settings.CornerRadiusPx(), 200);
    QCOMPARE(settings.StrokeWidthPx(), 20);
    QCOMPARE(settings.CardGeometryFor(100, 60), (CardGeometry{30.0f, 20.0f}));
    settings.CaptureCornerRadius = 3;
    settings.CaptureStrokeWidth = 0;
    settings.CaptureShadow = true;
    QCOMPARE(settings.CardGeometryFor(100, 60), (CardGeometry{12.5f, 0.0f}));
    QCOMPARE(settings.Apply(Solid(10, 10, Red)).size(), QSize(84, 84));
    QCOMPARE(CaptureEffectSettings().CaptureStrokeColor, static_cast<QRgb>(-12445198));
}

void tst_SelectionEffects::hasBakedShadowBand_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("baked");

    const QImage source = Solid(20, 20, Red);
    QTest::newRow("opaque screenshot") << source << false;
    QTest::newRow("shadow") << SelectionEffects::Create(source, 8, true, 0, Blue) << true;
    QTest::newRow("stroke only") << SelectionEffects::Create(source, 0, false, 3, Blue) << true;
    QTest::newRow("corners only") << SelectionEffects::Create(source, 8, false, 0, Blue) << false;
    QTest::newRow("3 x 3") << Solid(3, 3, 0, QImage::Format_ARGB32) << false;
}

void tst_SelectionEffects::hasBakedShadowBand()
{
    QFETCH(QImage, image);
    QFETCH(bool, baked);
    QCOMPARE(SelectionEffects::HasBakedShadowBand(image), baked);
}

void tst_SelectionEffects::contentRectOf_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<float>("stroke");
    QTest::addColumn<QRect>("content");

    const QImage source = Solid(100, 60, Red);
    QTest::newRow("screenshot without stroke") << source << 0.0f << QRect(0, 0, 100, 60);
    QTest::newRow("screenshot, stroke 4 assumed") << source << 4.0f << QRect(5, 5, 90, 50);
    QTest::newRow("stroke 1.5 rounds half to even") << source << 1.5f << QRect(2, 2, 96, 56);
    QTest::newRow("stroke 4") << SelectionEffects::Create(source, 0, false, 4, Blue) << 4.0f << QRect(5, 5, 100, 60);
    QTest::newRow("shadow") << SelectionEffects::Create(source, 0, true, 0, Blue) << 0.0f << QRect(37, 37, 100, 60);
    QTest::newRow("shadow and stroke 4") << SelectionEffects::Create(source, 20, true, 4, Blue) << 4.0f
                                         << QRect(42, 42, 100, 60);
    QTest::newRow("tiny") << Solid(3, 8, Red) << 4.0f << QRect(0, 0, 3, 8);
    QTest::newRow("null") << QImage() << 4.0f << QRect(0, 0, 0, 0);
}

void tst_SelectionEffects::contentRectOf()
{
    QFETCH(QImage, image);
    QFETCH(float, stroke);
    QFETCH(QRect, content);
    QCOMPARE(SelectionEffects::ContentRectOf(image, CardGeometry{0.0f, stroke}), content);
}

void tst_SelectionEffects::probes_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<float>("radius");
    QTest::addColumn<int>("margin");

    QImage dot = Solid(10, 10, 0, QImage::Format_ARGB32);
    dot.setPixel(4, 1, Red);
    dot.setPixel(1, 3, Red);
    QTest::newRow("first opaque pixel row by row") << dot << 3.0f << 0;

    QImage card = Solid(30, 30, 0, QImage::Format_ARGB32);
    for (int y = 7; y <= 22; ++y)
        for (int x = 5; x <= 24; ++x)
            card.setPixel(x, y, Red);
    QTest::newRow("margin is the nearest side") << card << 0.0f << 5;

    QImage deep = Solid(30, 30, 0, QImage::Format_ARGB32);
    deep.setPixel(15, 15, Red);
    QTest::newRow("content deeper than the bands") << deep << 0.0f << 0;
    QTest::newRow("opaque screenshot") << Solid(30, 30, Red) << 0.0f << 0;
    QTest::newRow("3 x 3") << Solid(3, 3, Red) << 0.0f << 0;
}

void tst_SelectionEffects::probes()
{
    QFETCH(QImage, image);
    QFETCH(float, radius);
    QFETCH(int, margin);
    QCOMPARE(SelectionEffects::ProbeOuterRadiusPx(image), radius);
    QCOMPARE(SelectionEffects::ProbeShellMarginPx(image), margin);
}

void tst_SelectionEffects::wrapContentKeepsTheShell()
{
    const QImage shell = SelectionEffects::Create(Solid(40, 40, Red), 10, false, 0, Blue);
    const QImage wrapped = SelectionEffects::WrapContentIntoShell(shell, Solid(20, 20, Green), QRect(0, 0, 40, 40));
    QCOMPARE(wrapped.size(), shell.size());
    QCOMPARE(wrapped.pixel(20, 20), Green);
    QCOMPARE(wrapped.pixel(2, 2), Green);
    // Anti-aliased corner pixels keep the shell's colour; every alpha stays.
    for (int y = 0; y < shell.height(); ++y) {
        for (int x = 0; x < shell.width(); ++x) {
            const QRgb before = shell.pixel(x, y);
            const QRgb expected = qAlpha(before) >= 250 ? (before & 0xFF000000u) | (Green & 0x00FFFFFFu) : before;
            QCOMPARE(wrapped.pixel(x, y), expected);
        }
    }

    const QImage ringed = SelectionEffects::Create(Solid(20, 20, Red), 0, false, 4, Blue);
    const QImage inside = SelectionEffects::WrapContentIntoShell(ringed, Solid(20, 20, Green), QRect(5, 5, 20, 20));
    QCOMPARE(inside.pixel(5, 5), Green);
    QCOMPARE(inside.pixel(3, 15), Blue);
    QCOMPARE(ringed.pixel(5, 5), Red); // the shell itself is not changed
}

void tst_SelectionEffects::wrapRejectsRectanglesOutsideTheShell_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::newRow("one pixel too wide") << QRect(5, 5, 26, 20);
    QTest::newRow("one pixel too high") << QRect(0, 0, 30, 31);
    QTest::newRow("negative x") << QRect(-1, 0, 10, 10);
    QTest::newRow("empty") << QRect(5, 5, 0, 10);
}

void tst_SelectionEffects::wrapRejectsRectanglesOutsideTheShell()
{
    QFETCH(QRect, rect);
    const QImage shell = SelectionEffects::Create(Solid(20, 20, Red), 0, false, 4, Blue);
    QVERIFY(SelectionEffects::WrapContentIntoShell(shell, Solid(20, 20, Green), rect).isNull());
}

QTEST_MAIN(tst_SelectionEffects)
#include "tst_SelectionEffects.moc"
