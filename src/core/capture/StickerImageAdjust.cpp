#include "core/capture/StickerImageAdjust.h"

#include "base/util/Numeric.h"

#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace Ostrane::Core::Capture {

namespace {

struct MirrorThenTurn
{
    bool MirrorH = false;
    bool MirrorV = false;
    int QuarterTurns = 0; // clockwise
};

// Each of the eight types as "mirror in the source, then turn clockwise".
MirrorThenTurn Decompose(RotateFlipType type)
{
    switch (type) {
    case RotateFlipType::Rotate90FlipNone:
        return {false, false, 1};
    case RotateFlipType::Rotate180FlipNone:
        return {false, false, 2};
    case RotateFlipType::Rotate270FlipNone:
        return {false, false, 3};
    case RotateFlipType::RotateNoneFlipX:
        return {true, false, 0};
    case RotateFlipType::Rotate90FlipX:
        return {false, true, 1};
    case RotateFlipType::RotateNoneFlipY:
        return {false, true, 0};
    case RotateFlipType::Rotate90FlipY:
        return {true, false, 1};
    case RotateFlipType::RotateNoneFlipNone:
        break;
    }
    return {};
}

// Exact matrices: QImage takes its lossless rotation path only for them.
QTransform QuarterTurn(int turns)
{
    switch (turns) {
    case 1:
        return QTransform(0, 1, -1, 0, 0, 0);
    case 2:
        return QTransform(-1, 0, 0, -1, 0, 0);
    default:
        return QTransform(0, -1, 1, 0, 0, 0);
    }
}

// A quarter turn of a large picture runs in vertical strips on the pool:
// each strip's turn is a band of whole destination rows, so the strips
// never share memory. The turn itself stays QImage's lossless path.
QImage TurnQuarter(const QImage& source, int turns)
{
    const int width = source.width();
    const int height = source.height();
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    constexpr qint64 ParallelPixels = 1 << 20;
    if (turns == 2 || qint64(width) * height < ParallelPixels || threads < 2 || source.depth() != 32)
        return source.transformed(QuarterTurn(turns));
    QImage result(height, width, source.format());
    if (result.isNull())
        return source.transformed(QuarterTurn(turns));
    const int strips = std::min({threads, 8, width});
    std::vector<int> indices(static_cast<size_t>(strips));
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&](int index) {
        const int x0 = int(qint64(width) * index / strips);
        const int x1 = int(qint64(width) * (index + 1) / strips);
        const QImage strip(source.constBits() + qsizetype(x0) * 4, x1 - x0, height, source.bytesPerLine(),
                           source.format());
        const QImage part = strip.transformed(QuarterTurn(turns));
        const int firstRow = turns == 1 ? x0 : width - x1;
        const size_t rowBytes = size_t(height) * 4;
        for (int row = 0; row < part.height(); ++row)
            std::memcpy(result.scanLine(firstRow + row), part.constScanLine(row), rowBytes);
    });
    return result;
}

} // namespace

RotateFlipType StickerImageAdjust::ToRotateFlip(const StickerImageAdjustState& state)
{
    int angle = (state.RotationDeg % 360 + 360) % 360;
    bool flipH = state.FlipH;
    bool flipV = state.FlipV;
    if (flipH && flipV) {
        angle = (angle + 180) % 360;
        flipH = flipV = false;
    }
    switch (angle) {
    case 0:
        return flipH ? RotateFlipType::RotateNoneFlipX
                     : (flipV ? RotateFlipType::RotateNoneFlipY : RotateFlipType::RotateNoneFlipNone);
    case 90:
        return flipH ? RotateFlipType::Rotate90FlipY
                     : (flipV ? RotateFlipType::Rotate90FlipX : RotateFlipType::Rotate90FlipNone);
    case 180:
        return flipH ? RotateFlipType::RotateNoneFlipY
                     : (flipV ? RotateFlipType::RotateNoneFlipX : RotateFlipType::Rotate180FlipNone);
    case 270:
        return flipH ? RotateFlipType::Rotate270FlipY
                     : (flipV ? RotateFlipType::Rotate270FlipX : RotateFlipType::Rotate270FlipNone);
    default:
        return RotateFlipType::RotateNoneFlipNone;
    }
}

QImage StickerImageAdjust::Apply(const QImage& source, const StickerImageAdjustState& state)
{
    if (source.isNull())
        throw std::invalid_argument("source");
    // An opaque picture already stores alpha 0xFF: it is turned as it is and
    // only renamed afterwards, so a turn costs one pass over the pixels.
    const bool direct = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32;
    const QImage base = direct ? source : source.convertToFormat(QImage::Format_ARGB32);
    const MirrorThenTurn geometry = Decompose(ToRotateFlip(state));
    QImage result;
    if (geometry.MirrorH || geometry.MirrorV)
        result = base.mirrored(geometry.MirrorH, geometry.MirrorV);
    if (geometry.QuarterTurns != 0)
        result = TurnQuarter(result.isNull() ? base : result, geometry.QuarterTurns);
    if (result.isNull())
        result = base.cacheKey() == source.cacheKey() ? base.copy() : base;
    if (result.format() == QImage::Format_RGB32)
        result.reinterpretAsFormat(QImage::Format_ARGB32);
    if (state.Grayscale || state.Invert || state.BrightnessPct != 0)
        ApplyColor(result, state.Grayscale, state.Invert, state.BrightnessPct);
    return result;
}

std::array<std::uint8_t, 256> StickerImageAdjust::BuildChannelTable(bool invert, int brightnessPercent)
{
    const double d = std::clamp(brightnessPercent / 100.0, -1.0, 1.0);
    std::array<std::uint8_t, 256> brightness{};
    for (int i = 0; i < 256; ++i) {
        const double v = d >= 0 ? i + (255 - i) * d : i * (1 + d);
        brightness[i] = static_cast<std::uint8_t>(std::clamp(RoundHalfEven(v), 0.0, 255.0));
    }
    if (!invert)
        return brightness;
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = brightness[255 - i];
    return table;
}

void StickerImageAdjust::ApplyColor(QImage& bitmap, bool grayscale, bool invert, int brightnessPercent)
{
    if (bitmap.isNull())
        return;
    if (bitmap.format() != QImage::Format_ARGB32)
        bitmap.convertTo(QImage::Format_ARGB32);
    const std::array<std::uint8_t, 256> table = BuildChannelTable(invert, brightnessPercent);
    const int width = bitmap.width();
    const int height = bitmap.height();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        if (grayscale) {
            for (int x = 0; x < width; ++x) {
                const QRgb p = row[x];
                const unsigned g = (1063u * qRed(p) + 3576u * qGreen(p) + 361u * qBlue(p) + 2500u) / 5000u;
                const unsigned c = table[g];
                row[x] = (p & 0xFF000000u) | (c << 16) | (c << 8) | c;
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const QRgb p = row[x];
                row[x] = (p & 0xFF000000u) | (unsigned(table[qRed(p)]) << 16) | (unsigned(table[qGreen(p)]) << 8) |
                         table[qBlue(p)];
            }
        }
    }
}

} // namespace Ostrane::Core::Capture
