// The selection layer's frame budget at 3840 x 2160, as ratios to one blit of
// the frozen full-screen image measured in the same run: a full layer paint,
// one hover-glide step painted within the region it reports, and one effect
// rebuild for a 3000 x 1800 selection (radius 200, stroke 20, shadow): when
// the selection is resized, and when an effect changes (the radius, which
// rebuilds the whole shape and drops what the shadow kept for its corners).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_SelectionLayer [rounds]

#include "controls/SelectionLayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using Ostrane::Controls::SelectionLayer;

namespace {

constexpr int Width = 3840;
constexpr int Height = 2160;

QImage Frame()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255);
    }
    return image;
}

double Median(int rounds, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        if (i > 0) // the first round warms up
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QImage frame = Frame();
    QImage target(Width, Height, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);

    const double blit = Median(
        rounds, [] {},
        [&] {
            QPainter painter(&target);
            painter.drawImage(0, 0, frame);
        });

    SelectionLayer layer;
    layer.resize(Width, Height);
    layer.SetRegion(QRectF(800.5, 400.25, 2000, 1200));
    const double full = Median(
        rounds, [] {},
        [&] {
            QPainter painter(&target);
            layer.Render(painter);
        });

    // The glide: the overlay repaints the frozen image and the layer in the
    // region the tick reports, nothing else.
    SelectionLayer hover(nullptr, [] { return 0.0; });
    hover.resize(Width, Height);
    QRegion reported;
    QObject::connect(&hover, &SelectionLayer::Invalidated, [&reported](const QRegion& r) { reported = r; });
    double x = 500;
    const double glide = Median(
        rounds,
        [&] {
            hover.SetAutoHoverRegion(QRectF());
            hover.SetAutoHoverRegion(QRectF(x, 300, 1600, 1000));
            x += 20;
            hover.SetAutoHoverRegion(QRectF(x, 310, 1610, 1000));
        },
        [&] {
            hover.OnAnimationTick();
            QPainter painter(&target);
            for (const QRect& r : reported)
                painter.drawImage(r.topLeft(), frame, r);
            painter.setClipRegion(reported);
            hover.Render(painter);
        });
    qint64 area = 0;
    for (const QRect& r : reported)
        area += static_cast<qint64>(r.width()) * r.height();

    SelectionLayer effects;
    effects.resize(Width, Height);
    effects.SetEffectsVisible(true);
    effects.SetEffectShadow(true);
    effects.SetEffectStrokePx(20);
    effects.SetEffectRadiusPx(200);
    // A one-pixel clip leaves the rebuild as the cost; the same render
    // without a rebuild is taken off.
    const auto clipped = [&] {
        QPainter painter(&target);
        painter.setClipRect(QRect(0, 0, 1, 1));
        effects.Render(painter);
    };
    int width = 3000;
    const double rebuilt = Median(
        rounds, [&] { effects.SetRegion(QRectF(400, 200, width += 2, 1800)); }, clipped);
    const double cached = Median(
        rounds, [] {}, clipped);
    const double rebuild = rebuilt - cached;
    int radius = 200;
    const double changed = Median(
        rounds, [&] { effects.SetEffectRadiusPx(radius = radius == 200 ? 199 : 200); }, clipped);
    const double effectChange = changed - cached;

    std::printf("full-screen blit of the frozen image      %8.2f ms\n", blit);
    std::printf("full layer paint                           %8.2f ms   ratio %.2f (target <= 1.0)\n", full,
                full / blit);
    std::printf("hover-glide step in its region (%5.1f%% of the screen) %8.2f ms   ratio %.2f (target <= 0.5)\n",
                100.0 * static_cast<double>(area) / (Width * Height), glide, glide / blit);
    std::printf("effect rebuild 3000x1800 r200 s20 shadow   %8.2f ms   ratio %.2f (target <= 0.5)\n", rebuild,
                rebuild / blit);
    std::printf("effect change r200/r199 s20 shadow         %8.2f ms   ratio %.2f (target <= 0.5)\n", effectChange,
                effectChange / blit);
    return 0;
}
