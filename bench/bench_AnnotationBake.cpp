// Time of the bake's heavy steps on a 3840 x 2160 capture: full-size blur at
// the strongest level, the finest mosaic, a spotlight with a border, and a
// long brush stroke. Runs offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_AnnotationBake [rounds]

#include "core/capture/annotations/AnnotationBake.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/capture/annotations/StrokeShape.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace Ostrane::Core::Capture::Annotations;

namespace {

QImage Frame()
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return image;
}

void Report(const char* label, int rounds, const QImage& frame, const AnnotationShapePtr& shape)
{
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        QImage bitmap = frame;
        bitmap.detach();
        AnnotationDocument document;
        document.AddShape(shape);
        QElapsedTimer timer;
        timer.start();
        AnnotationBake::RenderAnnotationsToBitmap(bitmap, bitmap.rect(), bitmap.rect(), &document);
        if (i > 0) // the first round warms up
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    std::printf("%-40s median %9.2f ms   best %9.2f ms\n", label, samples[samples.size() / 2], samples.front());
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QImage frame = Frame();
    std::printf("capture 3840x2160, %d pool threads, %d rounds\n", QThreadPool::globalInstance()->maxThreadCount(),
                rounds);

    const FloatRect all(0, 0, 3840, 2160);
    Report("blur level 30, whole capture", rounds, frame, std::make_shared<BlurShape>(all, BlurMode::Blur, 30));
    Report("blur level 10, 800 x 400", rounds, frame,
           std::make_shared<BlurShape>(FloatRect(500, 300, 800, 400), BlurMode::Blur, 10));
    Report("mosaic level 1, whole capture", rounds, frame, std::make_shared<BlurShape>(all, BlurMode::Mosaic, 1));
    Report("spotlight with border", rounds, frame,
           std::make_shared<SpotlightShape>(FloatRect(900, 500, 1600, 900), 0.5f, SpotlightShapeKind::Ellipse,
                                            std::nullopt, 4.0f, 0.0f));
    Report("rounded rectangle 3000 x 1800", rounds, frame,
           std::make_shared<RectangleShape>(FloatRect(400, 200, 3000, 1800), 0xFFFF0000, 4,
                                            ShapeAnnotationKind::Rectangle, AnnotationLineStyle::Solid, 24, 0.2f));
    QList<StrokePoint> points;
    for (int i = 0; i < 2000; ++i)
        points.append({100 + i * 1.5f, 1000 + 400 * std::sin(i / 100.0f), 1000 + i * 4.0});
    Report("brush stroke, 2000 samples, thickness 8", rounds, frame,
           std::make_shared<StrokeShape>(points, 0xFF00AA00, 8, BrushProfile{}, AnnotationLineStyle::Solid));
    return 0;
}
