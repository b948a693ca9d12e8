#include "longscroll/LongScrollFrameComparer.h"

#include "longscroll/LongScrollErrors.h"

#include <cstdlib>
#include <cstring>

namespace Ostrane::LongScroll {
namespace {

constexpr quint32 ColourMask = 0x00FFFFFFu;
constexpr int AlongBands = 12;
constexpr int CrossBands = 8;

bool IsEdge(quint32 a, quint32 b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >= 16)
            return true;
    }
    return false;
}

QImage AsRgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                   image.format() == QImage::Format_ARGB32_Premultiplied
               ? image
               : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

bool LongScrollFrameComparer::EqualRgb(std::span<const quint32> a, std::span<const quint32> b)
{
    if (a.size() != b.size())
        return false;
    const size_t count = a.size();
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        if (((a[i] ^ b[i]) | (a[i + 1] ^ b[i + 1]) | (a[i + 2] ^ b[i + 2]) | (a[i + 3] ^ b[i + 3])) & ColourMask)
            return false;
    }
    for (; i < count; ++i) {
        if ((a[i] ^ b[i]) & ColourMask)
            return false;
    }
    return true;
}

bool LongScrollFrameComparer::EqualRows(const uchar* a, qsizetype strideA, const uchar* b, qsizetype strideB, int width,
                                        int rows)
{
    const auto length = static_cast<size_t>(std::max(width, 0));
    for (int row = 0; row < rows; ++row) {
        const auto* rowA = reinterpret_cast<const quint32*>(a + row * strideA);
        const auto* rowB = reinterpret_cast<const quint32*>(b + row * strideB);
        if (!EqualRgb({rowA, length}, {rowB, length}))
            return false;
    }
    return true;
}

bool LongScrollFrameComparer::HasTexture(const uchar* pixels, qsizetype stride, int width, int height)
{
    int edges = 0;
    for (int y = 1; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(pixels + y * stride);
        for (int x = 1; x < width; ++x) {
            if (IsEdge(row[x], row[x - 1]) && ++edges >= 12)
                return true;
        }
    }
    return false;
}

bool LongScrollFrameComparer::Update(const uchar* pixels, int width, int height, QByteArray& snapshot, bool compare)
{
    qint64 bytes = 0;
    if (__builtin_mul_overflow(static_cast<qint64>(width), static_cast<qint64>(height), &bytes) ||
        __builtin_mul_overflow(bytes, qint64(4), &bytes) || bytes > std::numeric_limits<qsizetype>::max())
        throw ArithmeticOverflowError();
    if (snapshot.size() != bytes) {
        snapshot = QByteArray(reinterpret_cast<const char*>(pixels), static_cast<qsizetype>(bytes));
        return false;
    }
    const auto count = static_cast<size_t>(bytes / 4);
    if (compare && EqualRgb({reinterpret_cast<const quint32*>(pixels), count},
                            {reinterpret_cast<const quint32*>(snapshot.constData()), count}))
        return true;
    std::memcpy(snapshot.data(), pixels, static_cast<size_t>(bytes));
    return false;
}

bool LongScrollFrameComparer::StationaryWithLocalChanges(const QImage& previous, const QImage& current, bool horizontal)
{
    if (previous.size() != current.size() || previous.width() < 48 || previous.height() < 48)
        return false;
    const QImage before = AsRgb32(previous);
    const QImage after = AsRgb32(current);
    const int along = horizontal ? before.width() : before.height();
    const int cross = horizontal ? before.height() : before.width();
    int changed = 0;
    int stillTextured = 0;
    bool alongMarked[AlongBands] = {};
    bool crossMarked[CrossBands] = {};
    for (int i = 0; i < AlongBands; ++i) {
        const int alongStart = i * along / AlongBands;
        const int alongEnd = (i + 1) * along / AlongBands;
        for (int j = 0; j < CrossBands; ++j) {
            const int crossStart = j * cross / CrossBands;
            const int crossEnd = (j + 1) * cross / CrossBands;
            const int x = horizontal ? alongStart : crossStart;
            const int y = horizontal ? crossStart : alongStart;
            const int width = horizontal ? alongEnd - alongStart : crossEnd - crossStart;
            const int height = horizontal ? crossEnd - crossStart : alongEnd - alongStart;
            const uchar* a = before.constScanLine(y) + x * 4;
            const uchar* b = after.constScanLine(y) + x * 4;
            if (EqualRows(a, before.bytesPerLine(), b, after.bytesPerLine(), width, height)) {
                if (HasTexture(a, before.bytesPerLine(), width, height)) {
                    ++stillTextured;
                    alongMarked[i] = true;
                    crossMarked[j] = true;
                }
            } else {
                ++changed;
            }
        }
    }
    const auto count = [](const bool* marks, int from, int to) {
        int marked = 0;
        for (int k = from; k <= to; ++k)
            marked += marks[k] ? 1 : 0;
        return marked;
    };
    return changed >= 1 && changed <= 43 && stillTextured >= 12 && count(alongMarked, 0, AlongBands - 1) >= 7 &&
           count(alongMarked, 3, 8) >= 2 && count(crossMarked, 0, CrossBands - 1) >= 4 && count(crossMarked, 2, 5) >= 2;
}

} // namespace Ostrane::LongScroll
