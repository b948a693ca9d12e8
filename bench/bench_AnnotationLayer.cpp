// Paint time of the annotation layer at 3840 x 2160: one drag frame (a
// rectangle moved 4 px over 30 shapes of every kind, one of them erased)
// against a full render of the same document. Runs offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_AnnotationLayer [frames]

#include "controls/annotations/AnnotationLayer.h"
#include "core/capture/annotations/AnnotationGeometry.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/ErasureShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Ostrane::Controls;
using namespace Ostrane::Core::Capture::Annotations;

namespace {

constexpr QSize Screen(3840, 2160);

QImage Frame()
{
    QImage image(Screen, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return image;
}

// The frozen picture under the layer, as the overlay paints it.
class FrozenImage : public QWidget
{
public:
    explicit FrozenImage(QImage image)
        : m_image(std::move(image))
    {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

QList<StrokePoint> Squiggle(float x0, float y0)
{
    QList<StrokePoint> points;
    for (int i = 0; i < 120; ++i)
        points.append({x0 + 6.0f * i, y0 + 40.0f * std::sin(i / 8.0f), 1000.0 + 8 * i});
    return points;
}

// 30 shapes spread over the screen, the dragged rectangle first.
QList<AnnotationShapePtr> Shapes()
{
    QList<AnnotationShapePtr> shapes;
    const auto at = [](int i) { return FloatPoint(180.0f + (i % 6) * 600.0f, 160.0f + (i / 6) * 400.0f); };
    int i = 0;
    for (int n = 0; n < 7; ++n, ++i) {
        const FloatPoint p = at(i);
        shapes << std::make_shared<const RectangleShape>(
            FloatRect(p.X, p.Y, 360, 240), 0xFFE53935, 4.0f,
            n % 2 ? ShapeAnnotationKind::Ellipse : ShapeAnnotationKind::Rectangle,
            n % 3 ? AnnotationLineStyle::Solid : AnnotationLineStyle::DashLarge, 12.0f, n % 2 ? 0.3f : 0.0f);
    }
    for (int n = 0; n < 5; ++n, ++i)
        shapes << std::make_shared<const StrokeShape>(Squiggle(at(i).X, at(i).Y + 100), 0xFF1E88E5, 8.0f,
                                                      BrushProfile{}, AnnotationLineStyle::Solid);
    for (int n = 0; n < 5; ++n, ++i) {
        const FloatPoint p = at(i);
        shapes << std::make_shared<const ArrowShape>(p, FloatPoint(p.X + 400, p.Y + 200), FloatPoint(p.X + 250, p.Y),
                                                     0xFF43A047, 8.0f, 1.0f, static_cast<ArrowAnnotationStyle>(n * 2));
    }
    for (int n = 0; n < 5; ++n, ++i) {
        const FloatPoint p = at(i);
        shapes << std::make_shared<const CounterShape>(
            FloatPoint(p.X + 40, p.Y + 40), n + 1, 24.0f, 0xFFFB8C00, CounterShape::White, QUuid(),
            CounterSerialKind::Number, CounterGlyphShape::Circle, CounterFillMode::Solid, 2.0f, true, 0,
            QStringLiteral("步骤说明 %1").arg(n), 0.0f, FloatPoint(p.X + 300, p.Y + 200));
    }
    for (int n = 0; n < 4; ++n, ++i)
        shapes << std::make_shared<const BlurShape>(FloatRect(at(i).X, at(i).Y, 420, 260),
                                                    n % 2 ? BlurMode::Mosaic : BlurMode::Blur, 6 + n * 4);
    for (int n = 0; n < 4; ++n, ++i)
        shapes << std::make_shared<const SpotlightShape>(
            FloatRect(at(i).X, at(i).Y, 400, 260), 0.5f,
            n % 2 ? SpotlightShapeKind::Ellipse : SpotlightShapeKind::Rectangle, 0xFFFFD666, 3.0f, 16.0f);
    // The eraser stroke across the second rectangle.
    QList<ErasureMark> marks;
    for (int n = 0; n < 40; ++n)
        marks.append({FloatRect(at(1).X + 9.0f * n, at(1).Y + 100 + 3.0f * n, 24, 24), true});
    shapes << std::make_shared<const ErasureShape>(QList<QUuid>{shapes[1]->Id()}, QList<QUuid>{}, marks);
    return shapes;
}

double Percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())))];
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;

    const QImage frame = Frame();
    AnnotationDocument document;
    const QList<AnnotationShapePtr> shapes = Shapes();
    for (const AnnotationShapePtr& shape : shapes)
        document.AddShape(shape);

    FrozenImage host(frame);
    host.resize(Screen);
    AnnotationLayer layer(&host);
    layer.resize(Screen);
    layer.SetSourceBitmap(frame);
    layer.SetSourceScreenRect(QRect(QPoint(0, 0), Screen));
    layer.SetDocument(&document);
    host.show();
    QCoreApplication::processEvents();

    // Full renders of the document, as a rebuild of the retained images costs.
    std::vector<double> full;
    for (int i = 0; i < 6; ++i) {
        QImage image(Screen, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        layer.Render(&painter);
        if (i > 0) // the first builds the downscales and stroke rasters
            full.push_back(layer.LastRenderMs());
    }

    const AnnotationShapePtr dragged = shapes.front();
    layer.SetSelectedShapeId(dragged->Id());
    layer.SetPreviewShape(AnnotationGeometry::Translate(dragged, 4, 0));
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    const double dragStart = layer.LastRenderMs();
    const double dragStartFrame = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    std::vector<double> paint;
    std::vector<double> frameTimes;
    for (int i = 2; i <= frames + 1; ++i) {
        layer.SetPreviewShape(AnnotationGeometry::Translate(dragged, 4.0f * static_cast<float>(i), 0));
        timer.restart();
        QCoreApplication::processEvents();
        frameTimes.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        paint.push_back(layer.LastRenderMs());
    }

    const double fullMedian = Percentile(full, 0.5);
    const double paintP95 = Percentile(paint, 0.95);
    std::printf("annotation layer at %dx%d, %lld shapes with one eraser\n", Screen.width(), Screen.height(),
                static_cast<long long>(shapes.size() - 1));
    std::printf("  full render                  median %8.2f ms\n", fullMedian);
    std::printf("  drag start (images rebuilt)         %8.2f ms paint, %8.2f ms frame\n", dragStart, dragStartFrame);
    std::printf("  drag frame, layer paint      median %8.3f ms  p95 %8.3f ms\n", Percentile(paint, 0.5), paintP95);
    std::printf("  drag frame, with the picture median %8.3f ms  p95 %8.3f ms\n", Percentile(frameTimes, 0.5),
                Percentile(frameTimes, 0.95));
    std::printf("  drag frame p95 / full render        %8.3f (target below 0.1)\n", paintP95 / fullMedian);
    std::fflush(stdout);
    return 0;
}
