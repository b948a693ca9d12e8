// The costs of a sticker's halo and card highlight for a 2400 x 1600 px card
// at scale 1.5: one nine-sliced halo paint from its cached tile, one tile
// build, and the highlight glow blurred over its band only and over the whole
// card (the form without the band rule), medians in milliseconds.
//   QT_QPA_PLATFORM=offscreen build/bench/bench_StickerHalo [rounds]

#include "controls/StickerShadowLayer.h"
#include "controls/StrokeGlow.h"
#include "core/capture/selection/SuperellipseCorners.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using Ostrane::Controls::StickerShadowLayer;
using Ostrane::Controls::StrokeGlow;
using Ostrane::Core::Capture::SuperellipseCorners;

namespace {

double Median(int rounds, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        if (i > 0)
            samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const double s = 1.5;
    const QSizeF cardDip(1600, 1066.67);
    QImage target((cardDip * s).toSize() + QSize(80, 80), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);

    StickerShadowLayer shadow;
    shadow.SetCardGeometry(0, 12, 0);
    shadow.SetShadowColor(QColor(0x0A, 0x6C, 0xFF));
    const double paint = Median(rounds, [&] {
        QPainter painter(&target);
        painter.scale(s, s);
        painter.translate(20, 20);
        shadow.Paint(painter, cardDip, s);
    });
    int flip = 0;
    const double build = Median(rounds, [&] {
        shadow.SetShadowColor(++flip % 2 ? QColor(0xFF, 0x8A, 0x00) : QColor(0x1F, 0xBF, 0x3A));
        QPainter painter(&target);
        painter.scale(s, s);
        shadow.Paint(painter, cardDip, s);
    });

    const QPolygonF outline =
        SuperellipseCorners::BuildOutline(QRectF(QPointF(60, 60), cardDip * s), static_cast<float>(12 * s));
    const QColor glow(0x0A, 0x6C, 0xFF, 160);
    const double band = Median(rounds, [&] { StrokeGlow::Render(outline, glow, 3 * s, 3.5 * s); });
    const double whole = Median(rounds, [&] { StrokeGlow::RenderWhole(outline, glow, 3 * s, 3.5 * s); });

    std::printf("halo paint from the cached tile: %.3f ms\n", paint);
    std::printf("halo paint with a tile build:    %.3f ms\n", build);
    std::printf("highlight glow, band only:       %.2f ms\n", band);
    std::printf("highlight glow, whole card:      %.2f ms\n", whole);
    return 0;
}
