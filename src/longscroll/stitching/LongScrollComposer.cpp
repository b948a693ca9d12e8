#include "longscroll/stitching/LongScrollComposer.h"

#include "longscroll/AxisGeometry.h"
#include "longscroll/LongScrollErrors.h"
#include "longscroll/LongScrollOptions.h"
#include "longscroll/StitchedStrip.h"
#include "longscroll/StripImageMemory.h"
#include "platform/native/InvalidOperationError.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace Ostrane::LongScroll {
namespace {

using Platform::InvalidOperationError;

QString Grouped(qint64 value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

int FixedLength(const QImage& layer, ScrollAxis axis, int cross, const QString& name)
{
    if (layer.isNull())
        return 0;
    if (AxisGeometry::CrossLength(axis, layer) != cross)
        throw ArgumentError(QStringLiteral("Fixed layer cross length must match all strips."), name);
    const int along = AxisGeometry::AlongLength(axis, layer);
    if (along <= 0)
        throw ArgumentError(QStringLiteral("Fixed layer along length must be positive."), name);
    return along;
}

// One picture to copy into the output, in drawing order: a later one wins
// where two overlap.
struct Placement
{
    QImage Source;
    QRect Target;
};

// The along ranges no strip or fixed layer covers, as output rectangles.
std::vector<QRect> Gaps(const std::vector<bool>& covered, ScrollAxis axis, int cross)
{
    std::vector<QRect> gaps;
    const int total = static_cast<int>(covered.size());
    for (int start = 0; start < total;) {
        if (covered[static_cast<size_t>(start)]) {
            ++start;
            continue;
        }
        int end = start;
        while (end < total && !covered[static_cast<size_t>(end)])
            ++end;
        gaps.push_back(AxisGeometry::ToPhysicalRectangle(axis, start, 0, end - start, cross));
        start = end;
    }
    return gaps;
}

// Writes output rows [from, to): every placement in order, then white in the
// gaps. Row bands are independent, so bands can be written side by side.
void WriteRows(uchar* bits, qsizetype stride, const std::vector<Placement>& placements, const std::vector<QRect>& gaps,
               int from, int to)
{
    for (const Placement& placement : placements) {
        const QRect& target = placement.Target;
        const size_t rowBytes = static_cast<size_t>(target.width()) * 4;
        for (int y = std::max(from, target.top()); y < std::min(to, target.bottom() + 1); ++y)
            std::memcpy(bits + y * stride + static_cast<size_t>(target.x()) * 4,
                        placement.Source.constScanLine(y - target.y()), rowBytes);
    }
    for (const QRect& gap : gaps)
        for (int y = std::max(from, gap.top()); y < std::min(to, gap.bottom() + 1); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + gap.x(), gap.width(), qRgb(255, 255, 255));
}

// A large output is written in bands on a few threads: the first touch of
// fresh memory, not the copy, is most of the time, and it spreads over cores.
void WriteAllRows(QImage& image, const std::vector<Placement>& placements, const std::vector<QRect>& gaps)
{
    constexpr qint64 BytesPerThread = qint64(32) << 20;
    const qint64 bytes = image.sizeInBytes();
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = static_cast<int>(std::clamp<qint64>(bytes / BytesPerThread, 1, std::min(4, cores)));
    const int height = image.height();
    // Taken here once: the image's own accessors are not for several threads.
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::vector<std::thread> helpers;
    const int band = (height + threads - 1) / threads;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(
            [&, i] { WriteRows(bits, stride, placements, gaps, i * band, std::min(height, (i + 1) * band)); });
    WriteRows(bits, stride, placements, gaps, 0, std::min(height, band));
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

QImage LongScrollComposer::Compose(std::span<const StitchedStrip* const> strips, int expectedAlongLength,
                                   const QImage& fixedLeading, const QImage& fixedTrailing, ScrollAxis axis,
                                   const LongScrollOptions* options)
{
    if (!options)
        throw ArgumentNullError(QStringLiteral("options"));
    if (axis != options->Axis)
        throw ArgumentError(QStringLiteral("Composition axis does not match options.Axis."), QStringLiteral("axis"));
    AxisGeometry::Validate(axis, QStringLiteral("axis"));
    if (strips.empty())
        throw ArgumentError(QStringLiteral("At least one strip is required."), QStringLiteral("strips"));
    if (!strips.front())
        throw ArgumentError(QStringLiteral("The first strip cannot be null."), QStringLiteral("strips"));
    const int cross = strips.front()->CrossLength();
    if (cross < 1)
        throw InvalidOperationError(QStringLiteral("Strip cross length is invalid."));

    for (size_t i = 0; i < strips.size(); ++i) {
        const StitchedStrip* strip = strips[i];
        if (!strip)
            throw ArgumentError(QStringLiteral("Strip ") + QString::number(i) + QStringLiteral(" is null."),
                                QStringLiteral("strips"));
        if (strip->CrossLength() <= 0 || strip->AlongLength() <= 0)
            throw InvalidOperationError(QStringLiteral("Strip dimensions must be positive."));
        if (strip->CrossLength() != cross)
            throw InvalidOperationError(QStringLiteral("All strips must have exactly the same cross length."));
        const QImage& bitmap = *strip->Bitmap();
        if (bitmap.isNull() || AxisGeometry::CrossLength(axis, bitmap.size()) != strip->CrossLength())
            throw InvalidOperationError(
                QStringLiteral("Strip bitmap cross length does not match its declared geometry."));
        if (AxisGeometry::AlongLength(axis, bitmap.size()) < strip->AlongLength())
            throw InvalidOperationError(QStringLiteral("Strip bitmap is shorter than its declared along length."));
        (void)CheckedAdd(strip->AlongOffset(), strip->AlongLength());
    }

    bool any = false;
    int first = std::numeric_limits<int>::max();
    int last = std::numeric_limits<int>::min();
    for (const StitchedStrip* strip : strips) {
        if (strip->AlongLength() <= 0)
            continue;
        any = true;
        first = std::min(first, strip->AlongOffset());
        last = std::max(last, strip->AlongOffset() + strip->AlongLength());
    }
    if (!any)
        throw InvalidOperationError(QStringLiteral("No strip has valid geometry."));
    int along = 0;
    if (__builtin_sub_overflow(last, first, &along))
        throw ArithmeticOverflowError();
    if (along < 1)
        along = std::max(1, expectedAlongLength);

    const int leading = FixedLength(fixedLeading, axis, cross, QStringLiteral("fixedLeading"));
    const int trailing = FixedLength(fixedTrailing, axis, cross, QStringLiteral("fixedTrailing"));
    const int total = CheckedAdd(CheckedAdd(leading, along), trailing);
    const QSize size = AxisGeometry::ToPhysicalSize(axis, total, cross);

    if (size.width() <= 0 || size.height() <= 0)
        throw InvalidOperationError(QStringLiteral("Output dimensions are invalid."));
    const int maxAlong = options->MaxAlongLengthPx();
    const qint64 maxBytes = options->MaxEstimatedOutputBytes;
    if (maxAlong <= 0 || maxBytes < 4)
        throw InvalidOperationError(QStringLiteral("Composition limits are invalid."));
    if (along > maxAlong)
        throw InvalidOperationError(QStringLiteral("Scrollable content exceeds the ") + QString::number(maxAlong) +
                                    QStringLiteral("px along-axis limit."));
    qint64 bytes = 0;
    if (__builtin_mul_overflow(static_cast<qint64>(size.width()), static_cast<qint64>(size.height()), &bytes) ||
        __builtin_mul_overflow(bytes, qint64(4), &bytes))
        throw InvalidOperationError(QStringLiteral("Output allocation size overflowed."));
    if (bytes > maxBytes)
        throw InvalidOperationError(QStringLiteral("Estimated output is ") + Grouped(bytes) +
                                    QStringLiteral(" bytes; limit is ") + Grouped(maxBytes) + QLatin1Char('.'));

    // Fresh memory written once: row copies, white only in the gaps. The
    // strips are opaque 32-bit, and a painter's format conversion costs
    // dozens of times a copy at these sizes.
    QImage image = StripImageMemory::Allocate(size, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();
    std::vector<bool> covered(static_cast<size_t>(total), false);
    std::vector<Placement> placements;
    const auto place = [&](const QImage& layer, int alongAt, int alongLength) {
        const QImage source = layer.format() == QImage::Format_RGB32 || layer.format() == QImage::Format_ARGB32
                                  ? layer
                                  : layer.convertToFormat(QImage::Format_ARGB32);
        placements.push_back({source, AxisGeometry::ToPhysicalRectangle(axis, alongAt, 0, alongLength, cross)});
        std::fill_n(covered.begin() + alongAt, alongLength, true);
    };
    if (leading > 0)
        place(fixedLeading, 0, leading);
    for (const StitchedStrip* strip : strips)
        place(*strip->Bitmap(), strip->AlongOffset() - first + leading, strip->AlongLength());
    if (trailing > 0)
        place(fixedTrailing, leading + along, trailing);
    WriteAllRows(image, placements, Gaps(covered, axis, cross));
    return image;
}

} // namespace Ostrane::LongScroll
