// Sticker image adjustment on a 4000 x 3000 picture: the colour pass (grey,
// invert and brightness through one table) beside a plain copy of the same
// buffer, and a lossless quarter turn beside a fresh copy of the picture, in
// one run with their ratios. Targets: colour at most 6x the copy, the turn
// at most 1.2x a fresh copy.
//   build/bench/bench_StickerImageAdjust [rounds]

#include "core/capture/StickerImageAdjust.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using Ostrane::Core::Capture::StickerImageAdjust;
using Ostrane::Core::Capture::StickerImageAdjustState;

namespace {

QImage Picture()
{
    QImage image(4000, 3000, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba((x * 3) & 255, (y * 5) & 255, (x ^ y) & 255, 255 - (x & 63));
    }
    return image;
}

// Median of the timed rounds after one warm-up, in milliseconds.
double Median(int rounds, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        if (i > 0)
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const QImage picture = Picture();
    std::printf("picture %dx%d, %d rounds (median)\n", picture.width(), picture.height(), rounds);

    QImage target = picture.copy();
    const double plainCopy = Median(
        rounds, [&] { std::memcpy(target.bits(), picture.constBits(), static_cast<size_t>(picture.sizeInBytes())); });
    const double colour = Median(rounds, [&] { StickerImageAdjust::ApplyColor(target, true, true, 30); });
    const double colourOnly = Median(rounds, [&] { StickerImageAdjust::ApplyColor(target, false, false, -15); });

    QImage sink;
    const double freshCopy = Median(rounds, [&] { sink = picture.copy(); });
    const double quarterTurn =
        Median(rounds, [&] { sink = StickerImageAdjust::Apply(picture, StickerImageAdjustState().RotateClockwise()); });
    const double mirror = Median(
        rounds, [&] { sink = StickerImageAdjust::Apply(picture, StickerImageAdjustState().ToggleFlipScreenH()); });

    std::printf("%-44s %8.2f ms\n", "plain copy of the buffer", plainCopy);
    std::printf("%-44s %8.2f ms   %5.2fx copy (target <= 6)\n", "colour pass: grey + invert + brightness", colour,
                colour / plainCopy);
    std::printf("%-44s %8.2f ms   %5.2fx copy\n", "colour pass: brightness only", colourOnly, colourOnly / plainCopy);
    std::printf("%-44s %8.2f ms\n", "fresh copy of the picture", freshCopy);
    std::printf("%-44s %8.2f ms   %5.2fx fresh copy (target <= 1.2)\n", "quarter turn (Apply)", quarterTurn,
                quarterTurn / freshCopy);
    std::printf("%-44s %8.2f ms   %5.2fx fresh copy\n", "mirror left-right (Apply)", mirror, mirror / freshCopy);
    return 0;
}
