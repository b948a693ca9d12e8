#include "longscroll/stitching/LongScrollComposer.h"

#include "longscroll/AxisGeometry.h"
#include "longscroll/LongScrollErrors.h"
#include "longscroll/LongScrollOptions.h"
#include "longscroll/StitchedStrip.h"
#include "platform/native/InvalidOperationError.h"

#include <QLocale>
#include <cstring>

#include <limits>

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

    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();
    image.fill(Qt::white);
    // Row copies: the strips are opaque 32-bit, and a painter's format
    // conversion costs dozens of times a copy at these sizes.
    const auto draw = [&](const QImage& layer, int alongAt, int alongLength) {
        const QImage source = layer.format() == QImage::Format_RGB32 || layer.format() == QImage::Format_ARGB32
                                  ? layer
                                  : layer.convertToFormat(QImage::Format_ARGB32);
        const QRect target = AxisGeometry::ToPhysicalRectangle(axis, alongAt, 0, alongLength, cross);
        const size_t rowBytes = static_cast<size_t>(target.width()) * 4;
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(image.scanLine(target.y() + y) + static_cast<size_t>(target.x()) * 4, source.constScanLine(y),
                        rowBytes);
    };
    if (leading > 0)
        draw(fixedLeading, 0, leading);
    for (const StitchedStrip* strip : strips)
        draw(*strip->Bitmap(), strip->AlongOffset() - first + leading, strip->AlongLength());
    if (trailing > 0)
        draw(fixedTrailing, leading + along, trailing);
    return image;
}

} // namespace Ostrane::LongScroll
