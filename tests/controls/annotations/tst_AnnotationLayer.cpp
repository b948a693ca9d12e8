#include "controls/annotations/AnnotationLayer.h"
#include "controls/annotations/PointerFootprintVisual.h"
#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationGeometry.h"
#include "core/capture/annotations/AnnotationRepaintBounds.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace Ostrane::Controls;
using namespace Ostrane::Core::Capture::Annotations;
using Ostrane::Core::Capture::WatermarkConfig;
using Ostrane::Core::Capture::WatermarkPosition;

namespace {

constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb Blue = 0xFF0000FF;
constexpr QRgb Yellow = 0xFFFFD666;
constexpr QRgb Transparent = 0x00000000;

AnnotationShapePtr Box(FloatRect rect, QRgb color, float fill = 0, float thickness = 2,
                       ShapeAnnotationKind kind = ShapeAnnotationKind::Rectangle, float corner = 0)
{
    return std::make_shared<const RectangleShape>(rect, color, thickness, kind, AnnotationLineStyle::Solid, corner,
                                                  fill);
}

AnnotationShapePtr Spotlight(FloatRect rect, float darkness, float border = 0, QRgb color = Yellow)
{
    return std::make_shared<const SpotlightShape>(rect, darkness, SpotlightShapeKind::Rectangle, color, border, 0.0f);
}

AnnotationShapePtr Mosaic(FloatRect rect, int level = 5)
{
    return std::make_shared<const BlurShape>(rect, BlurMode::Mosaic, level);
}

AnnotationShapePtr Blur(FloatRect rect, int level = 5)
{
    return std::make_shared<const BlurShape>(rect, BlurMode::Blur, level);
}

AnnotationShapePtr Arrow(FloatPoint start, FloatPoint end, QRgb color = Red, float thickness = 10,
                         std::optional<FloatPoint> control = std::nullopt)
{
    return std::make_shared<const ArrowShape>(start, end, control.value_or(Midpoint(start, end)), color, thickness,
                                              1.0f, ArrowAnnotationStyle::Designed);
}

AnnotationShapePtr Counter(FloatPoint centre, int number = 1, float radius = 20, QRgb color = Blue, QString note = {},
                           std::optional<FloatPoint> tail = std::nullopt)
{
    return std::make_shared<const CounterShape>(centre, number, radius, color, CounterShape::White, QUuid(),
                                                CounterSerialKind::Number, CounterGlyphShape::Circle,
                                                CounterFillMode::Solid, 2.0f, true, 0, std::move(note), 0.0f, tail);
}

std::shared_ptr<const StrokeShape> Stroke(float x0, float y0, QRgb color = Red)
{
    QList<StrokePoint> points;
    for (int i = 0; i <= 12; ++i)
        points.append({x0 + 10.0f * i, y0 + 3.0f * i, 1000.0 + 16 * i});
    return std::make_shared<const StrokeShape>(points, color, 8.0f, BrushProfile{}, AnnotationLineStyle::Solid);
}

AnnotationShapePtr Eraser(const QList<QUuid>& targets, QList<ErasureMark> marks)
{
    return std::make_shared<const ErasureShape>(targets, QList<QUuid>{}, std::move(marks));
}

QImage Gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    return image;
}

QImage Straight(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qAlpha(a) - qAlpha(b)) <= tolerance && std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Hex(QRgb value)
{
    return QStringLiteral("#%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

int MaxDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x.size() != y.size())
        return 256;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            worst = std::max(
                {worst, std::abs(qAlpha(p[column]) - qAlpha(q[column])), std::abs(qRed(p[column]) - qRed(q[column])),
                 std::abs(qGreen(p[column]) - qGreen(q[column])), std::abs(qBlue(p[column]) - qBlue(q[column]))});
        }
    }
    return worst;
}

// Records the areas the layer is asked to paint.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }

    QRegion Painted;
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            Painted += static_cast<QPaintEvent*>(event)->region();
            ++Count;
        }
        return false;
    }
};

// A host with a layer over a picture, as the overlay and stickers have it.
struct Scene
{
    AnnotationDocument Document;
    std::unique_ptr<QWidget> Host;
    AnnotationLayer* Layer = nullptr;

    explicit Scene(QSize size = QSize(400, 300), bool withSource = true)
        : Host(std::make_unique<QWidget>())
    {
        Host->resize(size);
        Layer = new AnnotationLayer(Host.get());
        Layer->resize(size);
        Layer->SetDocument(&Document);
        if (withSource) {
            QImage source(size, QImage::Format_RGB32);
            source.fill(Qt::white);
            Layer->SetSourceBitmap(source);
        }
        Layer->SetSourceScreenRect(QRect(QPoint(0, 0), size));
    }

    void Add(const QList<AnnotationShapePtr>& shapes)
    {
        for (const AnnotationShapePtr& shape : shapes)
            Document.AddShape(shape);
    }

    // A fresh full render of the state.
    // Device pixels of the layer's screen.
    QImage Blank() const
    {
        const double dpr = Layer->devicePixelRatioF();
        QImage image(Layer->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        return image;
    }

    QImage Fresh() const
    {
        QImage image = Blank();
        QPainter painter(&image);
        Layer->Render(&painter);
        return image;
    }

    // What the layer paints through its retained images.
    QImage Screen() const
    {
        QImage image = Blank();
        Layer->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

struct PixelCheck
{
    QPoint At;
    QRgb Expected; // straight alpha
    int Tolerance;
};

using SceneSetup = std::function<void(Scene&)>;

} // namespace

Q_DECLARE_METATYPE(PixelCheck)
Q_DECLARE_METATYPE(SceneSetup)
Q_DECLARE_METATYPE(AnnotationShapePtr)

class tst_AnnotationLayer : public QObject
{
    Q_OBJECT

private:
    static void CheckPixels(const QImage& rendered, const QList<PixelCheck>& checks)
    {
        const QImage straight = Straight(rendered);
        for (const PixelCheck& check : checks) {
            const QRgb actual = straight.pixel(check.At * rendered.devicePixelRatio());
            QVERIFY2(Near(actual, check.Expected, check.Tolerance),
                     qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                    .arg(check.At.x())
                                    .arg(check.At.y())
                                    .arg(Hex(actual), Hex(check.Expected))));
        }
    }

private slots:
    void drawing_data()
    {
        QTest::addColumn<SceneSetup>("setup");
        QTest::addColumn<QList<PixelCheck>>("checks");

        QTest::newRow("a mosaic above a spotlight lies under the dimming") << SceneSetup([](Scene& s) {
            s.Add({Spotlight({10, 10, 50, 50}, 0.5f), Mosaic({100, 100, 80, 80})});
        }) << QList<PixelCheck>{{{140, 140}, 0xFF7F7F7F, 1}, {{30, 30}, Transparent, 0}};
        QTest::newRow("an arrow below a spotlight lies above it") << SceneSetup([](Scene& s) {
            s.Add({Arrow({100, 200}, {300, 200}), Spotlight({10, 10, 50, 50}, 0.5f)});
        }) << QList<PixelCheck>{{{220, 200}, Red, 0}, {{220, 100}, 0x80000000, 0}};
        QTest::newRow("a shape being created lies on top") << SceneSetup([](Scene& s) {
            s.Add({Box({100, 100, 100, 100}, Green, 1), Box({110, 110, 100, 100}, Blue, 1)});
            s.Layer->SetPreviewShape(Box({120, 120, 50, 50}, Red, 1));
        }) << QList<PixelCheck>{{{140, 140}, Red, 0}, {{190, 190}, Blue, 0}, {{104, 104}, Green, 0}};
        QTest::newRow("fill opacity 0.5 gives alpha 127") << SceneSetup([](Scene& s) {
            s.Add({Box({100, 100, 100, 100}, Blue, 0.5f)});
        }) << QList<PixelCheck>{{{150, 150}, 0x7F0000FF, 0}, {{100, 150}, Blue, 0}};
        QTest::newRow("a corner radius beyond half the side is half the side") << SceneSetup([](Scene& s) {
            s.Add({Box({100, 100, 40, 40}, Blue, 1, 2, ShapeAnnotationKind::Rectangle, 500)});
        }) << QList<PixelCheck>{{{102, 102}, Transparent, 0}, {{120, 120}, Blue, 0}};
        QTest::newRow("a rectangle of no width draws nothing") << SceneSetup([](Scene& s) {
            s.Add({Box({100, 100, 0, 40}, Blue, 1, 6)});
        }) << QList<PixelCheck>{{{100, 120}, Transparent, 0}};
        QTest::newRow("an erased part is cut away") << SceneSetup([](Scene& s) {
            const AnnotationShapePtr box = Box({100, 100, 100, 100}, Blue, 1);
            s.Add({box, Eraser({box->Id()}, {{FloatRect(140, 140, 20, 20), false}})});
        }) << QList<PixelCheck>{{{150, 150}, Transparent, 0}, {{120, 120}, Blue, 0}};
        QTest::newRow("a selected shape is shown whole") << SceneSetup([](Scene& s) {
            const AnnotationShapePtr box = Box({100, 100, 100, 100}, Blue, 1);
            s.Add({box, Eraser({box->Id()}, {{FloatRect(140, 140, 20, 20), false}})});
            s.Layer->SetSelectedShapeId(box->Id());
        }) << QList<PixelCheck>{{{150, 150}, Blue, 0}};
        QTest::newRow("two spotlights dim with the first one's darkness") << SceneSetup([](Scene& s) {
            s.Add({Spotlight({10, 10, 50, 50}, 0.6f), Spotlight({40, 40, 50, 50}, 0.2f)});
        }) << QList<PixelCheck>{{{300, 200}, 0x99000000, 0}, {{45, 45}, Transparent, 0}, {{80, 80}, Transparent, 0}};
        QTest::newRow("darkness 0.001 draws only the border") << SceneSetup([](Scene& s) {
            s.Add({Spotlight({100, 100, 100, 80}, 0.001f, 4)});
        }) << QList<PixelCheck>{{{300, 250}, Transparent, 0}, {{99, 140}, Yellow, 0}, {{150, 140}, Transparent, 0}};
        QTest::newRow("overlapping borders of one style merge into one outline")
            << SceneSetup([](Scene& s) {
                   s.Add({Spotlight({100, 100, 100, 80}, 0, 4), Spotlight({150, 120, 100, 80}, 0, 4)});
               })
            << QList<PixelCheck>{{{199, 150}, Transparent, 0},
                                 {{150, 150}, Transparent, 0},
                                 {{120, 99}, Yellow, 0},
                                 {{249, 150}, Yellow, 0}};
        QTest::newRow("borders of different styles both show") << SceneSetup([](Scene& s) {
            s.Add({Spotlight({100, 100, 100, 80}, 0, 4), Spotlight({150, 120, 100, 80}, 0, 4, Red)});
        }) << QList<PixelCheck>{{{199, 150}, Yellow, 0}, {{150, 150}, Red, 0}};
        QTest::newRow("dimming stays inside its bounds") << SceneSetup([](Scene& s) {
            s.Layer->SetSpotlightBoundsScreenRect(FloatRect(0, 0, 200, 150));
            s.Add({Spotlight({10, 10, 50, 50}, 0.6f)});
        }) << QList<PixelCheck>{{{100, 100}, 0x99000000, 0}, {{300, 200}, Transparent, 0}};
        QTest::newRow("without a source, blur shows the stand-in box") << SceneSetup([](Scene& s) {
            s.Layer->SetSourceBitmap(QImage());
            s.Add({Blur({100, 100, 80, 60})});
        }) << QList<PixelCheck>{{{140, 130}, 0x483388FF, 2}};
        QTest::newRow("a blur of an even picture keeps its colour") << SceneSetup([](Scene& s) {
            s.Add({Blur({100, 100, 80, 60}, 12)});
        }) << QList<PixelCheck>{{{140, 130}, 0xFFFFFFFF, 1}, {{90, 130}, Transparent, 0}};
    }

    void drawing()
    {
        QFETCH(SceneSetup, setup);
        QFETCH(QList<PixelCheck>, checks);
        Scene scene;
        setup(scene);
        CheckPixels(scene.Fresh(), checks);
        // The retained images give the same picture.
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
    }

    void watermark_data()
    {
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("alpha");
        QTest::newRow("2 % is drawn at 5 %") << 2 << 13;
        QTest::newRow("40 %") << 40 << 102;
        QTest::newRow("150 % is drawn at 100 %") << 150 << 255;
    }

    void watermark()
    {
        QFETCH(int, opacity);
        QFETCH(int, alpha);
        Scene scene;
        scene.Layer->SetWatermarkPreview(
            WatermarkConfig{u"水印 W"_qs, WatermarkPosition::Center, opacity, 60, 300, Red});
        scene.Layer->SetWatermarkPreviewBounds(QRectF(0, 0, 400, 300));
        const QImage image = Straight(scene.Fresh());
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
        QCOMPARE(strongest, alpha);
    }

    void watermarkSizeFollowsScale_data()
    {
        QTest::addColumn<WatermarkPosition>("position");
        QTest::newRow("centre") << WatermarkPosition::Center;
        QTest::newRow("bottom right") << WatermarkPosition::BottomRight;
        QTest::newRow("tiles") << WatermarkPosition::Tile;
    }

    void watermarkSizeFollowsScale()
    {
        QFETCH(WatermarkPosition, position);
        const auto render = [position](double scale, int size) {
            Scene scene;
            scene.Layer->SetScreenToDipScale(scale);
            scene.Layer->SetWatermarkPreview(WatermarkConfig{u"Tamrix 截图"_qs, position, 60, size, 200, Blue});
            scene.Layer->SetWatermarkPreviewBounds(QRectF(20, 10, 300, 200));
            return scene.Fresh();
        };
        const QImage half = render(0.5, 24);
        QCOMPARE(MaxDifference(half, render(1.0, 12)), 0);
        QVERIFY(MaxDifference(half, render(1.0, 13)) > 0);
        // Nothing outside the bounds.
        const QImage straight = Straight(half);
        for (int y = 0; y < straight.height(); ++y) {
            QCOMPARE(qAlpha(straight.pixel(10, y)), 0);
            QCOMPARE(qAlpha(straight.pixel(330, y)), 0);
        }
    }

    void draggedStrokeReusesItsRaster_data()
    {
        QTest::addColumn<float>("dx");
        QTest::addColumn<int>("moved");
        QTest::newRow("3.5 moves by 4") << 3.5f << 4;
        QTest::newRow("2.5 moves by 2") << 2.5f << 2;
        QTest::newRow("-1.5 moves by -2") << -1.5f << -2;
    }

    void draggedStrokeReusesItsRaster()
    {
        QFETCH(float, dx);
        QFETCH(int, moved);
        Scene scene;
        const auto stroke = Stroke(100, 100);
        scene.Add({stroke});
        scene.Layer->SetPreviewShape(stroke);
        const QImage before = scene.Fresh();
        const StrokeView* live = scene.Layer->StrokeViews().LiveView();
        QVERIFY(live);
        scene.Layer->SetPreviewShape(stroke->Translate(dx, 0));
        const QImage after = scene.Fresh();
        QCOMPARE(scene.Layer->StrokeViews().LiveView(), live);
        QCOMPARE(MaxDifference(after, before.copy(QRect(-moved, 0, before.width(), before.height()))), 0);
        // Drawing on adds points: a new raster.
        QList<StrokePoint> longer = stroke->Points();
        longer.append({300, 200, 2000});
        scene.Layer->SetPreviewShape(std::make_shared<const StrokeShape>(longer, Red, 8.0f, BrushProfile{},
                                                                         AnnotationLineStyle::Solid, stroke->Id()));
        scene.Fresh();
        QVERIFY(scene.Layer->StrokeViews().LiveView() != live);
        QCOMPARE(scene.Layer->StrokeViews().Count(), 0);
    }

    void storedStrokesAreCachedByContent()
    {
        Scene scene;
        const auto first = Stroke(20, 20);
        const auto second = Stroke(20, 120, Blue);
        scene.Add({first, second});
        scene.Fresh();
        QCOMPARE(scene.Layer->StrokeViews().Count(), 2);
        // A new document with the same strokes reuses them.
        AnnotationDocument other;
        other.AddShape(first);
        scene.Layer->SetDocument(&other);
        scene.Fresh();
        QCOMPARE(scene.Layer->StrokeViews().Count(), 2);
        scene.Layer->SetDocument(&scene.Document);
        QVERIFY(scene.Layer->IsInkPixelPerfect());
        scene.Layer->SetScreenToDipScale(0.5);
        QVERIFY(!scene.Layer->IsInkPixelPerfect());
    }

    void handles_data()
    {
        QTest::addColumn<SceneSetup>("setup");
        QTest::addColumn<QList<PixelCheck>>("checks");
        constexpr QRgb SelectionBlue = 0xFF4CC2FF;
        constexpr QRgb SpotlightBlue = 0xFF3388FF;
        constexpr QRgb White = 0xFFFFFFFF;
        const auto select = [](Scene& s, const AnnotationShapePtr& shape) {
            s.Add({shape});
            s.Layer->SetSelectedShapeId(shape->Id());
        };

        QTest::newRow("rectangle: outline and eight handles") << SceneSetup([=](Scene& s) {
            select(s, Box({100.5f, 100.5f, 60, 40}, Red, 0, 1));
        }) << QList<PixelCheck>{{{100, 100}, White, 0},          {{130, 100}, White, 0},
                                {{160, 120}, White, 0},          {{115, 100}, SelectionBlue, 0},
                                {{105, 100}, SelectionBlue, 60}, {{130, 120}, Transparent, 0}};
        QTest::newRow("spotlight: outline 3 outside, handles on the corners")
            << SceneSetup([=](Scene& s) {
                   select(s, Spotlight({100.5f, 100.5f, 60, 40}, 0));
               })
            << QList<PixelCheck>{{{115, 97}, SpotlightBlue, 0},
                                 {{100, 100}, White, 0},
                                 {{160, 140}, White, 0},
                                 {{115, 100}, Transparent, 0}};
        QTest::newRow("arrow: end points and control point") << SceneSetup([=](Scene& s) {
            select(s, Arrow({100.5f, 200.5f}, {300.5f, 200.5f}, Red, 4, FloatPoint(200.5f, 120.5f)));
        })
                                                             << QList<PixelCheck>{{{100, 204}, White, 0},
                                                                                  {{300, 204}, White, 0},
                                                                                  {{100, 200}, 0xFFA6E1FF, 8},
                                                                                  {{200, 119}, White, 0},
                                                                                  {{204, 120}, SelectionBlue, 0}};
        QTest::newRow("counter: glyph outline 3 outside") << SceneSetup([=](Scene& s) {
            select(s, Counter({200.5f, 150.5f}, 1, 20));
        }) << QList<PixelCheck>{{{200, 127}, SelectionBlue, 90}, {{200, 120}, Transparent, 0}};
        QTest::newRow("counter: tail anchor and bend handle") << SceneSetup([=](Scene& s) {
            select(s, Counter({100.5f, 150.5f}, 1, 20, Blue, {}, FloatPoint(300.5f, 150.5f)));
        }) << QList<PixelCheck>{{{300, 154}, White, 0}, {{210, 151}, White, 0}, {{214, 150}, SelectionBlue, 0}};
        QTest::newRow("counter: a hidden tail has no anchor handle") << SceneSetup([=](Scene& s) {
            const auto counter = std::static_pointer_cast<const CounterShape>(
                Counter({100.5f, 150.5f}, 1, 20, Blue, {}, FloatPoint(300.5f, 150.5f)));
            select(s, counter->WithTailShown(false));
        }) << QList<PixelCheck>{{{300, 154}, Transparent, 0}, {{210, 151}, Transparent, 0}};
        QTest::newRow("eraser: nothing") << SceneSetup([=](Scene& s) {
            select(s, Eraser({}, {{FloatRect(100, 100, 30, 30), false}}));
        }) << QList<PixelCheck>{{{100, 100}, Transparent, 0}, {{115, 115}, Transparent, 0}};
    }

    void handles()
    {
        QFETCH(SceneSetup, setup);
        QFETCH(QList<PixelCheck>, checks);
        Scene scene(QSize(400, 300), false);
        setup(scene);
        CheckPixels(scene.Fresh(), checks);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
    }

    void handlesFollowTheDraggedPreview()
    {
        Scene scene(QSize(400, 300), false);
        const AnnotationShapePtr arrow = Arrow({100.5f, 200.5f}, {300.5f, 200.5f}, Red, 4);
        scene.Add({arrow});
        scene.Layer->SetSelectedShapeId(arrow->Id());
        scene.Layer->SetPreviewShape(AnnotationGeometry::Translate(arrow, 0, -50));
        CheckPixels(scene.Fresh(), {{{100, 154}, 0xFFFFFFFF, 0}, {{100, 204}, Transparent, 0}});
    }

    // Arrows drawn from three view points: limits of length, bend and thickness.
    void arrowGeometry_data()
    {
        QTest::addColumn<QLineF>("line");
        QTest::addColumn<QPointF>("control");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<double>("headScale");
        QTest::addColumn<QPointF>("sameAsControl");
        QTest::addColumn<double>("sameAsThickness");
        QTest::addColumn<double>("sameAsHeadScale");
        QTest::addColumn<bool>("same");
        const QLineF line(60, 150, 300, 150);
        QTest::newRow("a bend of 1.9 stays straight")
            << line << QPointF(180, 151.9) << 8.0 << 1.0 << QPointF(180, 150) << 8.0 << 1.0 << true;
        QTest::newRow("a bend of 2.0 bends")
            << line << QPointF(180, 152) << 8.0 << 1.0 << QPointF(180, 150) << 8.0 << 1.0 << false;
        QTest::newRow("thickness 60 is drawn as 45")
            << line << QPointF(180, 150) << 60.0 << 1.0 << QPointF(180, 150) << 45.0 << 1.0 << true;
        QTest::newRow("thickness 0.2 is drawn as 1")
            << line << QPointF(180, 150) << 0.2 << 1.0 << QPointF(180, 150) << 1.0 << 1.0 << true;
        QTest::newRow("a head scale of 2 differs")
            << line << QPointF(180, 150) << 8.0 << 2.0 << QPointF(180, 150) << 8.0 << 1.0 << false;
    }

    void arrowGeometry()
    {
        QFETCH(QLineF, line);
        QFETCH(QPointF, control);
        QFETCH(double, thickness);
        QFETCH(double, headScale);
        QFETCH(QPointF, sameAsControl);
        QFETCH(double, sameAsThickness);
        QFETCH(double, sameAsHeadScale);
        QFETCH(bool, same);
        const auto draw = [&](QPointF k, double t, double h, ArrowAnnotationStyle style) {
            QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            AnnotationLayer::DrawArrowGeometry(painter, Qt::red, line.p1(), line.p2(), k, t, style, h, 2.0, true, true);
            return image;
        };
        for (ArrowAnnotationStyle style : {ArrowAnnotationStyle::Designed, ArrowAnnotationStyle::Chevron}) {
            const QImage a = draw(control, thickness, headScale, style);
            const QImage b = draw(sameAsControl, sameAsThickness, sameAsHeadScale, style);
            QCOMPARE(MaxDifference(a, b) == 0, same);
        }
    }

    void arrowShorterThanOneDrawsNothing()
    {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QImage empty = image;
        QPainter painter(&image);
        AnnotationLayer::DrawArrowGeometry(painter, Qt::red, QPointF(50, 50), QPointF(50.5, 50), QPointF(90, 90), 8,
                                           ArrowAnnotationStyle::Notch, 1, 2, true, true);
        painter.end();
        QCOMPARE(image, empty);
    }

    void selectionGeometryChanged()
    {
        Scene scene;
        const AnnotationShapePtr box = Box({10, 10, 20, 20}, Red);
        scene.Add({box});
        QSignalSpy spy(scene.Layer, &AnnotationLayer::SelectionGeometryChanged);
        scene.Layer->SetSelectedShapeId(box->Id());
        scene.Layer->SetSelectedShapeId(box->Id());
        QCOMPARE(spy.count(), 1);
        scene.Layer->SetSelectedShapeId(std::nullopt);
        QCOMPARE(spy.count(), 2);
        scene.Document.ReplaceShape(AnnotationGeometry::Translate(box, 5, 5));
        QCOMPARE(spy.count(), 3);
    }

    void eraserRectanglePreview_data()
    {
        QTest::addColumn<FloatRect>("rect");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("drawn with the accent") << FloatRect(100.5f, 100.5f, 50, 40) << true;
        QTest::newRow("zero width is not drawn") << FloatRect(100.5f, 100.5f, 0, 40) << false;
    }

    void eraserRectanglePreview()
    {
        QFETCH(FloatRect, rect);
        QFETCH(bool, drawn);
        Scene scene(QSize(400, 300), false);
        scene.Layer->SetEraserRectanglePreview(rect);
        const QImage image = Straight(scene.Fresh());
        if (drawn) {
            QVERIFY(Near(image.pixel(120, 100), 0xFF797EFE, 0));
            QVERIFY(Near(image.pixel(120, 120), 0x33797EFE, 1));
        } else {
            QCOMPARE(image.pixel(100, 120), Transparent);
        }
    }

    void clipDictionaryIsBounded_data()
    {
        QTest::addColumn<int>("shapes");
        QTest::addColumn<int>("keys");
        QTest::newRow("64 keys") << 64 << 64;
        QTest::newRow("65 keys") << 65 << 65;
        QTest::newRow("a 66th key empties the dictionary first") << 66 << 1;
    }

    void clipDictionaryIsBounded()
    {
        QFETCH(int, shapes);
        QFETCH(int, keys);
        Scene scene;
        for (int i = 0; i < shapes; ++i)
            scene.Add({Box({static_cast<float>(i * 5), 10, 4, 4}, Red)});
        scene.Fresh();
        QCOMPARE(scene.Layer->CachedClipKeyCount(), keys);
    }

    void scaleChangeRebuildsErasureClips()
    {
        Scene scene;
        const AnnotationShapePtr box = Box({100, 100, 100, 100}, Blue, 1);
        QList<ErasureMark> marks;
        for (int i = 0; i < 33; ++i)
            marks.append({FloatRect(100.0f + 3 * i, 140, 6, 6), true});
        const AnnotationShapePtr eraser = Eraser({box->Id()}, marks);
        scene.Add({box, eraser});
        scene.Fresh();
        QCOMPARE(scene.Layer->ErasureClips().ChunkCount(eraser->Id()), 3);
        const QTransform before = scene.Layer->ErasureClips().Transform();
        scene.Layer->SetScreenToDipScale(0.5);
        CheckPixels(scene.Fresh(), {{{51, 71}, Transparent, 0}, {{60, 60}, Blue, 0}});
        QVERIFY(scene.Layer->ErasureClips().Transform() != before);
        QCOMPARE(scene.Layer->ErasureClips().ChunkCount(eraser->Id()), 3);
    }

    void mosaicPreviewMatchesTheBake_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<FloatRect>("mosaic");
        QTest::addColumn<int>("level");
        QTest::newRow("inside the picture") << QRect(0, 0, 300, 200) << FloatRect(40, 30, 90, 70) << 5;
        QTest::newRow("partly left of the picture starts at column 0")
            << QRect(0, 0, 300, 200) << FloatRect(-25, 30, 90, 70) << 8;
        QTest::newRow("partly below and right") << QRect(0, 0, 300, 200) << FloatRect(250, 170, 90, 70) << 12;
        QTest::newRow("a screen with a negative origin")
            << QRect(-120, -40, 300, 200) << FloatRect(-97, -13, 90, 70) << 5;
    }

    void mosaicPreviewMatchesTheBake()
    {
        QFETCH(QRect, screen);
        QFETCH(FloatRect, mosaic);
        QFETCH(int, level);
        Scene scene(screen.size());
        const QImage source = Gradient(screen.size());
        scene.Layer->SetSourceBitmap(source);
        scene.Layer->SetSourceScreenRect(screen);
        scene.Layer->SetScreenOrigin(screen.topLeft());
        const AnnotationShapePtr shape = Mosaic(mosaic, level);
        scene.Add({shape});
        const QImage preview = Straight(scene.Fresh());

        QImage baked = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        AnnotationBake::RenderAnnotationsToBitmap(baked, screen, screen, &scene.Document);
        baked = Straight(baked);
        const QRect area = QRect(static_cast<int>(mosaic.X) - screen.x(), static_cast<int>(mosaic.Y) - screen.y(),
                                 static_cast<int>(mosaic.Width), static_cast<int>(mosaic.Height)) &
                           preview.rect();
        QVERIFY(!area.isEmpty());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                QCOMPARE(Hex(preview.pixel(x, y)), Hex(baked.pixel(x, y)));
        QCOMPARE(preview.pixel(area.left(), area.top() - 1) >> 24, 0u);
    }

    void mosaicEntirelyOutsideDrawsNothing()
    {
        Scene scene;
        scene.Add({Mosaic({500, 400, 50, 50})});
        QCOMPARE(MaxDifference(scene.Fresh(), Scene().Fresh()), 0);
    }

    void downscalesStayFew()
    {
        Scene scene;
        for (int level = 1; level <= 10; ++level)
            scene.Add({Blur({static_cast<float>(level * 30), 10, 20, 20}, level),
                       Mosaic({static_cast<float>(level * 30), 100, 20, 20}, level)});
        scene.Fresh();
        QCOMPARE(scene.Layer->BlurDownscaleCount(), AnnotationLayer::DownscaleCacheEntries);
        QCOMPARE(scene.Layer->MosaicDownscaleCount(), AnnotationLayer::DownscaleCacheEntries);
        // Built again on demand, the same picture.
        const QImage first = scene.Fresh();
        QCOMPARE(MaxDifference(scene.Fresh(), first), 0);
    }

    void counterLabelStaysCentred_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("number");
        QTest::newRow("scale 1, one digit") << 1.0 << 8;
        QTest::newRow("scale 0.75, three digits") << 0.75 << 100;
        QTest::newRow("scale 1.33, two digits") << 1.33 << 47;
        QTest::newRow("scale 2.5, one digit") << 2.5 << 4;
    }

    void counterLabelStaysCentred()
    {
        QFETCH(double, scale);
        QFETCH(int, number);
        Scene scene(QSize(400, 300), false);
        scene.Layer->SetScreenToDipScale(scale);
        const FloatPoint centre(100, 80);
        scene.Add({Counter(centre, number, 30, 0xFF000080)});
        const QImage image = Straight(scene.Fresh());
        const QPointF c = scene.Layer->ToDip(centre);
        // The white label inside the navy glyph, away from the white outline.
        const double inner = 30 * scale - 4;
        int left = image.width(), right = -1;
        for (int y = static_cast<int>(c.y() - inner); y <= c.y() + inner; ++y)
            for (int x = static_cast<int>(c.x() - inner); x <= c.x() + inner; ++x) {
                if (QLineF(QPointF(x + 0.5, y + 0.5), c).length() > inner)
                    continue;
                if (qRed(image.pixel(x, y)) > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        QVERIFY(right > left);
        const double inkCentre = (left + right + 1) / 2.0;
        QVERIFY2(std::abs(inkCentre - c.x()) <= 1.5, qPrintable(QString::number(inkCentre - c.x())));
    }

    void counterNoteAndTail()
    {
        Scene scene(QSize(400, 300), false);
        scene.Add({Counter({60, 100}, 3, 20, Red, u"注释 note"_qs, FloatPoint(60, 250))});
        const QImage image = Straight(scene.Fresh());
        // The note starts right of the glyph; the tail reaches down to its anchor.
        bool noteInk = false;
        for (int x = 92; x < 200; ++x)
            for (int y = 85; y < 115; ++y)
                noteInk = noteInk || qAlpha(image.pixel(x, y)) > 200;
        QVERIFY(noteInk);
        QVERIFY(Near(image.pixel(60, 200), Red, 0));
    }

    // A change repaints a shape's area: all it draws, handles included, lies inside.
    void drawingStaysInsideTheRepaintArea_data()
    {
        QTest::addColumn<AnnotationShapePtr>("shape");
        QTest::addColumn<double>("scale");
        const QList<std::pair<const char*, AnnotationShapePtr>> shapes{
            {"dashed rectangle", std::make_shared<const RectangleShape>(FloatRect(60, 50, 120, 80), Red, 9.0f,
                                                                        ShapeAnnotationKind::Rectangle,
                                                                        AnnotationLineStyle::DashLarge, 10.0f, 0.4f)},
            {"ellipse", Box({60, 50, 120, 80}, Blue, 0.2f, 14, ShapeAnnotationKind::Ellipse)},
            {"stroke", Stroke(40, 40)},
            {"bent arrow", Arrow({40, 150}, {220, 60}, Red, 14, FloatPoint(60, 40))},
            {"notched arrow",
             std::make_shared<const ArrowShape>(FloatPoint(40, 150), FloatPoint(220, 60), FloatPoint(130, 105), Blue,
                                                12.0f, 3.0f, ArrowAnnotationStyle::Notch)},
            {"double-headed arrow",
             std::make_shared<const ArrowShape>(FloatPoint(40, 150), FloatPoint(220, 60), FloatPoint(100, 60), Blue,
                                                6.0f, 2.0f, ArrowAnnotationStyle::OpenDiamond)},
            {"counter with note and tail", Counter({70, 70}, 12, 22, Red, u"宽字 WWW"_qs, FloatPoint(200, 160))},
            {"capsule counter",
             std::make_shared<const CounterShape>(FloatPoint(90, 80), 2024, 18.0f, Blue, CounterShape::White, QUuid(),
                                                  CounterSerialKind::Chinese, CounterGlyphShape::Capsule,
                                                  CounterFillMode::Outline, 6.0f, true, 1, u"Note"_qs)},
            {"bordered spotlight", Spotlight({60, 50, 120, 80}, 0, 12)},
            {"mosaic", Mosaic({60, 50, 120, 80})},
        };
        for (const auto& [name, shape] : shapes) {
            for (double scale : {1.0, 1.7}) {
                QTest::addRow("%s at %.1f", name, scale) << shape << scale;
            }
        }
    }

    void drawingStaysInsideTheRepaintArea()
    {
        QFETCH(AnnotationShapePtr, shape);
        QFETCH(double, scale);
        Scene scene(QSize(480, 400));
        scene.Layer->SetScreenToDipScale(scale);
        scene.Add({shape});
        const auto inked = [](const QImage& image, const QRegion& allowed) {
            const QImage straight = Straight(image);
            for (int y = 0; y < straight.height(); ++y)
                for (int x = 0; x < straight.width(); ++x)
                    if (qAlpha(straight.pixel(x, y)) > 0 && !allowed.contains(QPoint(x, y)))
                        return QStringLiteral("ink at (%1, %2)").arg(x).arg(y);
            return QString();
        };
        const QRegion area(AnnotationRepaintBounds::ShapeArea(*shape, scene.Layer->Mapping()).toAlignedRect());
        QCOMPARE(inked(scene.Fresh(), area), QString());
        scene.Layer->SetSelectedShapeId(shape->Id());
        const QRegion withHandles =
            area + AnnotationRepaintBounds::HandlesArea(*shape, scene.Layer->Mapping()).toAlignedRect();
        QCOMPARE(inked(scene.Fresh(), withHandles), QString());
    }

    void pointerFootprint()
    {
        Scene scene;
        PointerFootprintVisual* footprint = scene.Layer->FootprintVisual();
        QVERIFY(footprint->isHidden());
        QVERIFY(footprint->testAttribute(Qt::WA_TransparentForMouseEvents));
        scene.Layer->SetPointerFootprint(QPointF(100, 80), 20);
        QVERIFY(!footprint->isHidden());
        QCOMPARE(footprint->geometry(), QRect(88, 68, 24, 24));
        scene.Layer->SetPointerFootprint(QPointF(100, 80), 0);
        QVERIFY(footprint->isHidden());
        QCOMPARE(footprint->geometry(), QRect(88, 68, 24, 24));
        scene.Layer->SetPointerFootprint(QPointF(150, 80), 20);
        const QImage image = Straight(scene.Screen());
        QVERIFY(Near(image.pixel(150, 70), 0xFF797EFE, 80));
        QCOMPARE(image.pixel(150, 80), Transparent);
    }

    void renderWithoutContextFails()
    {
        Scene scene;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, scene.Layer->Render(nullptr));
    }

    // A drag repaints only the dragged shape's old and new areas, and the
    // screen then shows what a fresh render of the same state shows.
    void dragRepaintsOnlyWhatMoved_data()
    {
        QTest::addColumn<int>("dragged");
        QTest::addColumn<bool>("selected");
        QTest::newRow("rectangle, selected") << 0 << true;
        QTest::newRow("erased rectangle, selected") << 1 << true;
        QTest::newRow("erased rectangle") << 1 << false;
        QTest::newRow("stroke") << 2 << true;
        QTest::newRow("mosaic under a spotlight") << 3 << true;
        QTest::newRow("spotlight") << 4 << true;
        QTest::newRow("counter with a note") << 5 << true;
        QTest::newRow("arrow") << 6 << true;
        QTest::newRow("blur") << 7 << false;
    }

    void dragRepaintsOnlyWhatMoved()
    {
        QFETCH(int, dragged);
        QFETCH(bool, selected);
        Scene scene(QSize(480, 360));
        scene.Layer->SetSourceBitmap(Gradient(QSize(480, 360)));
        const AnnotationShapePtr erased = Box({60, 60, 120, 90}, Blue, 0.4f, 3);
        const QList<AnnotationShapePtr> shapes{
            Box({30, 200, 100, 80}, Green, 0, 2),
            erased,
            Stroke(200, 40),
            Mosaic({250, 150, 90, 70}),
            Spotlight({300, 220, 100, 80}, 0.5f, 3),
            Counter({120, 300}, 2, 16, Red, u"note"_qs, FloatPoint(200, 330)),
            Arrow({20, 20}, {180, 40}),
            Blur({350, 20, 80, 60}, 8),
            Eraser({erased->Id()}, {{FloatRect(100, 90, 30, 30), true}, {FloatRect(130, 100, 20, 20), false}}),
            Box({200, 100, 60, 60}, Red, 0.3f, 2),
        };
        scene.Add(shapes);
        scene.Layer->SetWatermarkPreview(WatermarkConfig{u"Tamrix 水印"_qs, WatermarkPosition::Tile, 40, 18, 150, Red});
        scene.Layer->SetWatermarkPreviewBounds(QRectF(0, 0, 480, 360));
        scene.Host->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene.Host.get()));
        const AnnotationShapePtr target = shapes[dragged];
        if (selected)
            scene.Layer->SetSelectedShapeId(target->Id());
        PaintRecorder recorder(scene.Layer);
        QCoreApplication::processEvents();

        AnnotationShapePtr previous = target;
        for (int step = 1; step <= 3; ++step) {
            const AnnotationShapePtr moved = AnnotationGeometry::Translate(target, 4.0f * step, 3.0f * step);
            const int paints = recorder.Count;
            recorder.Painted = QRegion();
            scene.Layer->SetPreviewShape(moved);
            QTRY_VERIFY(recorder.Count > paints);

            QRegion allowed;
            for (const AnnotationShapePtr& version : {previous, moved}) {
                allowed += AnnotationRepaintBounds::ShapeArea(*version, scene.Layer->Mapping()).toAlignedRect();
                allowed += AnnotationRepaintBounds::HandlesArea(*version, scene.Layer->Mapping()).toAlignedRect();
            }
            QVERIFY2((recorder.Painted - allowed).isEmpty(), qPrintable(QStringLiteral("step %1").arg(step)));
            QVERIFY(recorder.Painted.boundingRect().width() < scene.Layer->width());
            QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
            previous = moved;
        }

        // The drag ends: the document takes the shape and the preview goes.
        scene.Document.ReplaceShape(previous);
        scene.Layer->SetPreviewShape(nullptr);
        scene.Layer->ReleaseLiveStroke();
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        scene.Layer->SetSelectedShapeId(std::nullopt);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        QVERIFY(scene.Layer->LastRenderMs() > 0);
    }

    // A growing eraser stroke repaints only where its new marks cut.
    void erasingRepaintsOnlyTheNewMarks()
    {
        Scene scene;
        const AnnotationShapePtr box = Box({50, 50, 300, 200}, Blue, 0.8f);
        QList<ErasureMark> marks;
        for (int i = 0; i < 20; ++i)
            marks.append({FloatRect(60.0f + 12 * i, 100, 16, 16), true});
        const auto eraser = std::make_shared<const ErasureShape>(QList<QUuid>{box->Id()}, QList<QUuid>{}, marks);
        scene.Add({box, eraser});
        scene.Host->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene.Host.get()));
        PaintRecorder recorder(scene.Layer);
        QCoreApplication::processEvents();

        const ErasureMark added{FloatRect(300, 180, 16, 16), true};
        marks.append(added);
        const int paints = recorder.Count;
        recorder.Painted = QRegion();
        scene.Document.ReplaceShape(
            std::make_shared<const ErasureShape>(QList<QUuid>{box->Id()}, QList<QUuid>{}, marks, eraser->Id()));
        QTRY_VERIFY(recorder.Count > paints);
        QVERIFY((recorder.Painted - QRegion(QRect(297, 177, 22, 22))).isEmpty());
        CheckPixels(scene.Fresh(), {{{308, 188}, Transparent, 0}, {{200, 200}, 0xCC0000FF, 1}});
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
    }

    void creatingAndDeletingKeepsTheScreenRight()
    {
        Scene scene;
        scene.Add({Box({50, 50, 100, 100}, Green, 1), Spotlight({200, 50, 80, 80}, 0.4f, 2)});
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        const AnnotationShapePtr created = Arrow({60, 200}, {300, 220}, Blue);
        scene.Layer->SetPreviewShape(created);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        scene.Document.AddShape(created);
        scene.Layer->SetPreviewShape(nullptr);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        // A spotlight being created is drawn with the others.
        const AnnotationShapePtr spot = Spotlight({20, 180, 60, 60}, 0.4f, 2);
        scene.Layer->SetPreviewShape(spot);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        scene.Layer->SetPreviewShape(nullptr);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        scene.Document.RemoveShape(scene.Document.Shapes().front()->Id());
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        scene.Layer->SetScreenToDipScale(0.75);
        scene.Layer->SetScreenOrigin(QPoint(-20, -10));
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
    }

    // An empty layer draws no retained images; what comes later still shows.
    void contentAfterAnEmptyPaint_data()
    {
        QTest::addColumn<SceneSetup>("setup");
        QTest::newRow("a stored shape") << SceneSetup([](Scene& s) { s.Add({Box({100, 100, 100, 100}, Blue, 1)}); });
        QTest::newRow("a shape being created") << SceneSetup([](Scene& s) {
            s.Layer->SetPreviewShape(Arrow({60, 200}, {300, 220}, Blue));
        });
        QTest::newRow("a watermark") << SceneSetup([](Scene& s) {
            s.Layer->SetWatermarkPreview(WatermarkConfig{u"水印 W"_qs, WatermarkPosition::Center, 40, 60, 300, Red});
            s.Layer->SetWatermarkPreviewBounds(QRectF(0, 0, 400, 300));
        });
        QTest::newRow("a spotlight") << SceneSetup([](Scene& s) { s.Add({Spotlight({200, 50, 80, 80}, 0.4f, 2)}); });
    }

    void contentAfterAnEmptyPaint()
    {
        QFETCH(SceneSetup, setup);
        Scene scene;
        QCOMPARE(MaxDifference(scene.Screen(), scene.Blank()), 0);
        setup(scene);
        QVERIFY(MaxDifference(scene.Fresh(), scene.Blank()) > 0);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
        // Emptied again, the screen is blank again.
        scene.Layer->SetPreviewShape(nullptr);
        scene.Layer->SetWatermarkPreview(std::nullopt);
        for (const AnnotationShapePtr& shape : scene.Document.Shapes())
            scene.Document.RemoveShape(shape->Id());
        QCOMPARE(MaxDifference(scene.Screen(), scene.Blank()), 0);
    }

    void pointerAndSelectionRepaintLittle()
    {
        Scene scene;
        const AnnotationShapePtr box = Box({100, 100, 60, 40}, Red);
        scene.Add({box, Spotlight({250, 50, 80, 80}, 0.5f)});
        scene.Host->show();
        QVERIFY(QTest::qWaitForWindowExposed(scene.Host.get()));
        PaintRecorder recorder(scene.Layer);
        QCoreApplication::processEvents();

        int paints = recorder.Count;
        recorder.Painted = QRegion();
        scene.Layer->SetPointerFootprint(QPointF(300, 200), 30);
        scene.Layer->SetPointerFootprint(QPointF(304, 203), 30);
        QTRY_VERIFY(recorder.Count > paints);
        QVERIFY((recorder.Painted - QRegion(QRect(283, 183, 38, 38))).isEmpty());

        paints = recorder.Count;
        recorder.Painted = QRegion();
        scene.Layer->SetSelectedShapeId(box->Id());
        QTRY_VERIFY(recorder.Count > paints);
        QVERIFY((recorder.Painted -
                 QRegion(AnnotationRepaintBounds::HandlesArea(*box, scene.Layer->Mapping()).toAlignedRect()))
                    .isEmpty());
        // The circle is the child's, not part of a render.
        scene.Layer->SetPointerFootprint(std::nullopt, 0);
        QVERIFY(MaxDifference(scene.Screen(), scene.Fresh()) <= 1);
    }
};

QTEST_MAIN(tst_AnnotationLayer)
#include "tst_AnnotationLayer.moc"
