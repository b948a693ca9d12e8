#include "controls/SelectionLayer.h"

#include "core/capture/selection/HoverGlide.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using Ostrane::Controls::SelectionLayer;
using Ostrane::Core::Capture::HoverGlide;

namespace {

constexpr QRgb Mask = 0x60000000;
constexpr QRgb Clear = 0x00000000;
constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr QRgb Accent = 0xFF4219F2;

QImage RenderLayer(SelectionLayer& layer)
{
    QImage image(layer.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    layer.Render(painter);
    return image;
}

bool Near(QRgb actual, QRgb expected, int tolerance = 3)
{
    return std::abs(qAlpha(actual) - qAlpha(expected)) <= tolerance &&
           std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

struct Probe
{
    QPoint Point;
    QRgb Expected;
};

struct PixelCase
{
    const char* Name;
    QSize Size;
    std::function<void(SelectionLayer&)> Setup;
    QList<Probe> Probes;
};

const QRectF Selection(100, 80, 200, 120);

void Borderless(SelectionLayer& layer)
{
    layer.SetSelectionBorderThickness(0);
}

QList<PixelCase> PixelCases()
{
    const QSize size(400, 300);
    return {
        {"mask dims outside, hole undimmed",
         size,
         [](SelectionLayer& l) {
             Borderless(l);
             l.SetRegion(Selection);
         },
         {{{10, 10}, Mask}, {{200, 140}, Clear}, {{99, 140}, Mask}, {{100, 140}, Clear}}},
        {"nothing selected dims everything", size, [](SelectionLayer&) {}, {{{200, 140}, Mask}, {{0, 0}, Mask}}},
        {"near full screen draws no mask",
         size,
         [](SelectionLayer& l) {
             Borderless(l);
             l.SetRegion(QRectF(1, 1, 398, 298));
         },
         {{{0, 0}, Clear}, {{399, 299}, Clear}}},
        {"mask off",
         size,
         [](SelectionLayer& l) {
             Borderless(l);
             l.SetShowMask(false);
             l.SetRegion(Selection);
         },
         {{{10, 10}, Clear}}},
        {"dashed 12/6 white border",
         size,
         [](SelectionLayer& l) { l.SetRegion(Selection); },
         {{{105, 79}, White}, {{114, 79}, Mask}, {{120, 79}, White}, {{200, 140}, Clear}}},
        {"SOLID",
         size,
         [](SelectionLayer& l) {
             l.SetSelectionBorderStyle(QStringLiteral("SOLID"));
             l.SetRegion(Selection);
         },
         {{{114, 79}, White}}},
        {"solid",
         size,
         [](SelectionLayer& l) {
             l.SetSelectionBorderStyle(QStringLiteral("solid"));
             l.SetRegion(Selection);
         },
         {{{114, 79}, White}}},
        {"empty style dashes",
         size,
         [](SelectionLayer& l) {
             l.SetSelectionBorderStyle(QStringLiteral(""));
             l.SetRegion(Selection);
         },
         {{{114, 79}, Mask}, {{105, 79}, White}}},
        {"null style dashes",
         size,
         [](SelectionLayer& l) {
             l.SetSelectionBorderStyle(QString());
             l.SetRegion(Selection);
         },
         {{{114, 79}, Mask}, {{105, 79}, White}}},
        {"0x00FF0000 draws opaque red",
         size,
         [](SelectionLayer& l) {
             l.SetSelectionBorderColorArgb(0x00FF0000);
             l.SetRegion(Selection);
         },
         {{{105, 79}, 0xFFFF0000}}},
        {"1x1 border not enlarged",
         size,
         [](SelectionLayer& l) { l.SetRegion(QRectF(100, 80, 1, 1)); },
         {{{98, 80}, Mask}, {{99, 80}, White}}},
        {"radius 30 on 40x100 gives 20",
         size,
         [](SelectionLayer& l) {
             Borderless(l);
             l.SetEffectRadiusPx(30);
             l.SetRegion(QRectF(100, 80, 40, 100));
         },
         {{{101, 81}, Mask}, {{103, 83}, Clear}, {{138, 178}, Mask}, {{136, 176}, Clear}}},
        {"hover rectangle: hole, accent outline, aim cursor",
         size,
         [](SelectionLayer& l) {
             l.SetAutoHoverRegion(Selection);
             l.SetAimCursor(QPointF(50.5, 50.5));
         },
         {{{200, 140}, Clear},
          {{150, 79}, Accent},
          {{50, 50}, Accent},
          {{54, 50}, Accent},
          {{50, 45}, Accent},
          {{60, 60}, Mask}}},
        {"guidelines dashed accent",
         size,
         [](SelectionLayer& l) {
             Borderless(l);
             l.SetGuidelineVerticals({20.5, qQNaN(), -3, 500});
             l.SetGuidelineHorizontals({250.5});
         },
         {{{20, 1}, Accent}, {{20, 5}, Mask}, {{1, 250}, Accent}}},
        {"crosshair segments end at 100",
         QSize(100, 100),
         [](SelectionLayer& l) {
             l.SetCrosshair(QPointF(50.5, 50.5));
             l.SetCrosshairSegmentsH(QByteArray("\x00\x01\x02\x07\x00\x00\x00\x00\x00\x00", 10));
             l.SetCrosshairSegmentsV(QByteArray("\x01\x01\x01\x01", 4));
         },
         {{{10, 50}, Black}, {{40, 50}, White}, {{70, 50}, Accent}, {{99, 50}, White}, {{50, 10}, White}}},
        {"crosshair needs both segment arrays",
         QSize(100, 100),
         [](SelectionLayer& l) {
             l.SetCrosshair(QPointF(50.5, 50.5));
             l.SetCrosshairSegmentsH(QByteArray("\x00\x00\x00\x00", 4));
         },
         {{{10, 50}, Mask}}},
        {"only the path when one is set",
         size,
         [](SelectionLayer& l) {
             l.SetRegion(Selection);
             l.SetGuidelineVerticals({20.5});
             QPainterPath outline;
             outline.addRect(QRectF(200, 100, 50, 50));
             QPainterPath mask;
             mask.setFillRule(Qt::OddEvenFill);
             mask.addRect(QRectF(0, 0, 400, 300));
             mask.addRect(QRectF(200, 100, 50, 50));
             l.SetSelectionBorderStyle(QStringLiteral("Solid"));
             l.SetPathOutline(outline);
             l.SetPathMask(mask);
         },
         {{{120, 150}, Mask}, {{225, 125}, Clear}, {{225, 100}, White}, {{20, 1}, Mask}}},
    };
}

struct ShadowCase
{
    int Stroke;
    int BitmapWidth, BitmapHeight, FilledWidth, FilledHeight, Band;
};

} // namespace

class tst_SelectionLayer : public QObject
{
    Q_OBJECT

private slots:
    void pixels_data();
    void pixels();
    void glideStepReportsThinBand();
    void glideRunsOnItsTimerAndStops();
    void hoverTargetJumpsAndClears();
    void tickInterval_data();
    void tickInterval();
    void shadowLayout_data();
    void shadowLayout();
    void shadowDrawnAroundSelection();
    void effectParts();
    void movingRebuildsNothing();
    void rebuiltPreviewMatchesAFreshLayer();
    void clippedRenderMatchesTheFullOne_data();
    void clippedRenderMatchesTheFullOne();
    void retiredShadowsKeepAtMostTwo();
    void outerOffset();
};

void tst_SelectionLayer::pixels_data()
{
    QTest::addColumn<int>("index");
    const QList<PixelCase> cases = PixelCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].Name) << i;
}

void tst_SelectionLayer::pixels()
{
    QFETCH(int, index);
    const PixelCase c = PixelCases().at(index);
    SelectionLayer layer;
    layer.resize(c.Size);
    c.Setup(layer);
    const QImage image = RenderLayer(layer);
    for (const Probe& probe : c.Probes) {
        const QRgb actual = image.pixel(probe.Point);
        if (!Near(actual, probe.Expected)) {
            QFAIL(qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                 .arg(probe.Point.x())
                                 .arg(probe.Point.y())
                                 .arg(actual, 8, 16, QLatin1Char('0'))
                                 .arg(probe.Expected, 8, 16, QLatin1Char('0'))));
        }
    }
}

void tst_SelectionLayer::glideStepReportsThinBand()
{
    SelectionLayer layer(nullptr, [] { return 0.0; });
    layer.resize(1920, 1080);
    const QRectF start(100, 100, 800, 600);
    layer.SetAutoHoverRegion(start);
    // The first tick counts as a 16 ms step: 1 - e^-0.64 of the way.
    const double step = 3.0;
    layer.SetAutoHoverRegion(start.translated(step / HoverGlide::StepFactor(16), 0));
    QVERIFY(layer.IsAnimating());
    QSignalSpy invalidated(&layer, &SelectionLayer::Invalidated);
    layer.OnAnimationTick();
    QCOMPARE(invalidated.size(), 1);
    QCOMPARE(layer.CurrentHoverRect().x(), start.x() + step);
    const QRegion region = invalidated.first().first().value<QRegion>();
    qint64 area = 0;
    for (const QRect& r : region)
        area += static_cast<qint64>(r.width()) * r.height();
    QVERIFY2(area < 2 * (800 + 600) * 20, qPrintable(QString::number(area)));
    QVERIFY(region.contains(QPoint(100, 400)));
    QVERIFY(region.contains(QPoint(903, 400)));
    QVERIFY(!region.contains(QPoint(500, 400)));
    QVERIFY(!region.contains(QPoint(1500, 900)));
}

void tst_SelectionLayer::glideRunsOnItsTimerAndStops()
{
    double now = 0;
    SelectionLayer layer(nullptr, [&now] { return now += 16; });
    layer.resize(1000, 800);
    layer.SetAutoHoverRegion(QRectF(10, 10, 100, 100));
    QCOMPARE(layer.AnimationIntervalMs(), 0);
    layer.SetAutoHoverRegion(QRectF(300, 200, 200, 150));
    QCOMPARE(layer.AnimationIntervalMs(), 16); // at most 60 Hz here
    QVERIFY(layer.IsAnimating());
    QTRY_VERIFY_WITH_TIMEOUT(!layer.IsAnimating(), 10000);
    QCOMPARE(layer.CurrentHoverRect(), QRectF(300, 200, 200, 150));

    // Started again after a rest, the glide measures from the restart.
    layer.SetAutoHoverRegion(QRectF(310, 200, 200, 150));
    QVERIFY(layer.IsAnimating());
    layer.OnAnimationTick();
    QCOMPARE(layer.CurrentHoverRect().x(), 300 + 10 * HoverGlide::StepFactor(16));
}

void tst_SelectionLayer::hoverTargetJumpsAndClears()
{
    SelectionLayer layer;
    layer.resize(400, 300);
    QSignalSpy invalidated(&layer, &SelectionLayer::Invalidated);
    layer.SetAutoHoverRegion(QRectF(10, 10, 50, 50));
    QCOMPARE(layer.CurrentHoverRect(), QRectF(10, 10, 50, 50));
    QVERIFY(!layer.IsAnimating());
    QCOMPARE(invalidated.size(), 1);
    layer.SetAutoHoverRegion(QRectF(100, 10, 50, 50));
    QVERIFY(layer.IsAnimating());
    layer.SetAutoHoverRegion(QRectF());
    QVERIFY(layer.CurrentHoverRect().isEmpty());
    QVERIFY(!layer.IsAnimating());
    // MousePosition is kept and repaints nothing.
    const qsizetype before = invalidated.size();
    layer.SetMousePosition(QPointF(5, 5));
    QCOMPARE(invalidated.size(), before);
}

void tst_SelectionLayer::tickInterval_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("interval");
    QTest::newRow("1000 Hz") << 1000 << 2;
    QTest::newRow("240 Hz") << 240 << 4;
    QTest::newRow("144 Hz") << 144 << 6;
    QTest::newRow("60 Hz") << 60 << 16;
    QTest::newRow("30 Hz") << 30 << 16;
    QTest::newRow("1 Hz") << 1 << 16;
    QTest::newRow("unknown") << 0 << 16;
}

void tst_SelectionLayer::tickInterval()
{
    QFETCH(int, rate);
    QFETCH(int, interval);
    QCOMPARE(HoverGlide::TickIntervalMs(rate), interval);
}

void tst_SelectionLayer::shadowLayout_data()
{
    QTest::addColumn<int>("stroke");
    QTest::addColumn<int>("bitmapWidth");
    QTest::addColumn<int>("bitmapHeight");
    QTest::addColumn<int>("filledWidth");
    QTest::addColumn<int>("filledHeight");
    QTest::addColumn<int>("band");
    QTest::newRow("no stroke: margin 59, pad 39") << 0 << 209 << 159 << 189 << 139 << 21;
    QTest::newRow("stroke 5: margin 59, pad 44") << 5 << 209 << 159 << 194 << 144 << 22;
    QTest::newRow("stroke 25: margin and pad 64") << 25 << 214 << 164 << 214 << 164 << 25;
}

void tst_SelectionLayer::shadowLayout()
{
    QFETCH(int, stroke);
    SelectionLayer layer;
    layer.resize(600, 400);
    layer.SetRegion(QRectF(150, 100, 300, 200));
    layer.SetEffectsVisible(true);
    layer.SetEffectShadow(true);
    layer.SetEffectStrokePx(stroke);
    RenderLayer(layer);
    const auto& l = layer.ShadowLayout();
    QTEST(l.BitmapWidth, "bitmapWidth");
    QTEST(l.BitmapHeight, "bitmapHeight");
    QVERIFY(layer.ShadowImage().width() >= l.BitmapWidth && layer.ShadowImage().height() >= l.BitmapHeight);
    QCOMPARE(layer.ShadowImage().format(), QImage::Format_ARGB32_Premultiplied);
    QTEST(l.FilledWidth, "filledWidth");
    QTEST(l.FilledHeight, "filledHeight");
    QTEST(l.BandWidth, "band");
    QCOMPARE(l.Pad, stroke + 39);
    QVERIFY(l.DrawsFourBands());
}

void tst_SelectionLayer::shadowDrawnAroundSelection()
{
    SelectionLayer layer;
    layer.resize(600, 400);
    layer.SetShowMask(false);
    layer.SetSelectionBorderThickness(0);
    layer.SetRegion(QRectF(150, 100, 300, 200));
    layer.SetEffectsVisible(true);
    layer.SetEffectShadow(true);
    const QImage image = RenderLayer(layer);
    // Black, strongest at the edge, gone 36 px out; the inside untouched.
    const QRgb near = image.pixel(300, 302);
    QVERIFY2(qAlpha(near) > 30 && qRed(near) == 0, qPrintable(QString::number(near, 16)));
    QVERIFY(qAlpha(image.pixel(300, 320)) < qAlpha(near));
    QCOMPARE(qAlpha(image.pixel(300, 340)), 0);
    QCOMPARE(qAlpha(image.pixel(300, 200)), 0);
    QVERIFY(qAlpha(image.pixel(147, 200)) > 30);
    // The top band holds the fade: strongest at the edge (field row 19 is
    // the selection's top edge), nothing at the outer rim.
    const QImage& field = layer.ShadowImage();
    QVERIFY(qAlpha(field.pixel(90, 19)) > 30);
    QCOMPARE(qAlpha(field.pixel(90, 0)), 0);
}

void tst_SelectionLayer::effectParts()
{
    SelectionLayer layer;
    layer.resize(600, 400);
    layer.SetSelectionBorderThickness(0);
    layer.SetRegion(QRectF(150, 100, 300, 200));
    layer.SetEffectsVisible(true);
    layer.SetEffectShadow(true);
    QImage image = RenderLayer(layer);
    QVERIFY(!layer.ShadowImage().isNull());
    QCOMPARE(image.pixel(300, 97) == Mask, false); // shadow, no ring

    // Stroke 5, no shadow: the ring only, the field retired.
    layer.SetEffectShadow(false);
    layer.SetEffectStrokePx(5);
    image = RenderLayer(layer);
    QVERIFY(layer.ShadowImage().isNull());
    QCOMPARE(layer.RetiredShadowCount(), 1);
    QVERIFY(Near(image.pixel(300, 97), 0xFF4219F2));
    QVERIFY(Near(image.pixel(300, 90), Mask));

    // An alpha of 0 stays transparent for the stroke.
    layer.SetEffectStrokeArgb(0x00FF0000);
    image = RenderLayer(layer);
    QVERIFY(Near(image.pixel(300, 97), Mask));

    // Not previewed without a region or with the effects hidden.
    layer.SetEffectStrokeArgb(0xFF00FF00);
    layer.SetEffectsVisible(false);
    image = RenderLayer(layer);
    QVERIFY(Near(image.pixel(300, 97), Mask));
}

void tst_SelectionLayer::movingRebuildsNothing()
{
    SelectionLayer layer;
    layer.resize(800, 600);
    layer.SetRegion(QRectF(100, 100, 300, 200));
    layer.SetEffectsVisible(true);
    layer.SetEffectShadow(true);
    layer.SetEffectStrokePx(4);
    RenderLayer(layer);
    QCOMPARE(layer.EffectBuildCount(), 1);
    RenderLayer(layer);
    layer.SetRegion(QRectF(160, 140, 300, 200));
    RenderLayer(layer);
    QCOMPARE(layer.EffectBuildCount(), 1);
    layer.SetRegion(QRectF(160, 140, 301, 200));
    RenderLayer(layer);
    QCOMPARE(layer.EffectBuildCount(), 2);
}

// What a layer keeps from earlier rebuilds (the shadow image, the corner
// alphas) never shows: after each resize or effect change it draws what a
// fresh layer draws.
void tst_SelectionLayer::rebuiltPreviewMatchesAFreshLayer()
{
    struct Step
    {
        QRectF Region;
        int Radius, Stroke;
    };
    const Step steps[] = {
        {{100, 80, 400, 300}, 60, 20},          {{100, 80, 402, 300}, 60, 20}, {{100, 80, 371, 255}, 60, 20},
        {{100, 80, 371, 255}, 90, 20},          {{100, 80, 371, 255}, 90, 6},  {{100, 80, 371, 255}, 90, 1},
        {{100.5, 80.25, 300.5, 200.75}, 40, 1}, {{100, 80, 400, 300}, 60, 20},
    };
    const auto setUp = [](SelectionLayer& layer, const Step& step) {
        layer.SetRegion(step.Region);
        layer.SetEffectRadiusPx(step.Radius);
        layer.SetEffectStrokePx(step.Stroke);
    };
    SelectionLayer kept;
    kept.resize(640, 480);
    kept.SetEffectsVisible(true);
    kept.SetEffectShadow(true);
    for (const Step& step : steps) {
        setUp(kept, step);
        SelectionLayer fresh;
        fresh.resize(kept.size());
        fresh.SetEffectsVisible(true);
        fresh.SetEffectShadow(true);
        setUp(fresh, step);
        QVERIFY2(RenderLayer(kept) == RenderLayer(fresh), qPrintable(QStringLiteral("%1 x %2 r%3 s%4")
                                                                         .arg(step.Region.width())
                                                                         .arg(step.Region.height())
                                                                         .arg(step.Radius)
                                                                         .arg(step.Stroke)));
    }
}

void tst_SelectionLayer::clippedRenderMatchesTheFullOne_data()
{
    QTest::addColumn<bool>("region");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("stroke");
    QTest::newRow("hover, square") << false << 0 << 0;
    QTest::newRow("hover, rounded") << false << 30 << 0;
    QTest::newRow("region, stroke and shadow") << true << 40 << 6;
    QTest::newRow("region, square, wide stroke") << true << 0 << 20;
}

// A repaint draws inside its clip exactly what a full paint draws there,
// however little of the selection's paths the clip reaches.
void tst_SelectionLayer::clippedRenderMatchesTheFullOne()
{
    QFETCH(bool, region);
    QFETCH(int, radius);
    QFETCH(int, stroke);
    SelectionLayer layer(nullptr, [] { return 0.0; });
    layer.resize(400, 300);
    layer.SetEffectsVisible(true);
    layer.SetEffectShadow(true);
    layer.SetEffectRadiusPx(radius);
    layer.SetEffectStrokePx(stroke);
    const QRectF selection(100.5, 80.25, 200, 130.5);
    if (region)
        layer.SetRegion(selection);
    else
        layer.SetAutoHoverRegion(selection);
    const QImage full = RenderLayer(layer);

    // One-pixel strips along each side, from the edge outwards past the
    // stroke: some only just meet a path's anti-aliasing.
    const QRect edge = selection.toAlignedRect();
    for (int out = 0; out <= stroke + 4; ++out) {
        const QRect strips[] = {
            {edge.left() - out, edge.top() - 30, 1, edge.height() + 60},
            {edge.right() + out, edge.top() - 30, 1, edge.height() + 60},
            {edge.left() - 30, edge.top() - out, edge.width() + 60, 1},
            {edge.left() - 30, edge.bottom() + out, edge.width() + 60, 1},
        };
        for (const QRect& strip : strips) {
            QImage clipped(layer.size(), QImage::Format_ARGB32_Premultiplied);
            clipped.fill(Qt::transparent);
            {
                QPainter painter(&clipped);
                painter.setClipRect(strip);
                layer.Render(painter);
            }
            for (int y = 0; y < clipped.height(); ++y) {
                for (int x = 0; x < clipped.width(); ++x) {
                    const QRgb expected = strip.contains(x, y) ? full.pixel(x, y) : 0u;
                    if (clipped.pixel(x, y) != expected)
                        QFAIL(qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                             .arg(x)
                                             .arg(y)
                                             .arg(clipped.pixel(x, y), 8, 16, QLatin1Char('0'))
                                             .arg(expected, 8, 16, QLatin1Char('0'))));
                }
            }
        }
    }
}

void tst_SelectionLayer::retiredShadowsKeepAtMostTwo()
{
    SelectionLayer layer;
    layer.resize(1800, 1000);
    layer.SetEffectsVisible(true);
    layer.SetEffectShadow(true);
    // A few pixels more keep the image; growing far replaces it.
    layer.SetRegion(QRectF(100, 100, 200, 200));
    RenderLayer(layer);
    const uchar* first = layer.ShadowImage().constBits();
    layer.SetRegion(QRectF(100, 100, 204, 200));
    RenderLayer(layer);
    QCOMPARE(layer.ShadowImage().constBits(), first);
    QCOMPARE(layer.RetiredShadowCount(), 0);
    for (int i = 1; i <= 6; ++i) {
        layer.SetRegion(QRectF(100, 100, 200 * i, 200));
        RenderLayer(layer);
        QVERIFY(layer.RetiredShadowCount() <= 2);
    }
    QCOMPARE(layer.RetiredShadowCount(), 2);
}

void tst_SelectionLayer::outerOffset()
{
    QCOMPARE(SelectionLayer::GetSelectionOuterOffset(0), 0.0);
    QCOMPARE(SelectionLayer::GetSelectionOuterOffset(-3), 0.0);
    QCOMPARE(SelectionLayer::GetSelectionOuterOffset(2), 1.5);
    QCOMPARE(SelectionLayer::GetSelectionOuterOffset(5), 3.0);
    // A painter that paints nowhere is the caller's error.
    SelectionLayer layer;
    QPainter inactive;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, layer.Render(inactive));
}

QTEST_MAIN(tst_SelectionLayer)
#include "tst_SelectionLayer.moc"
