#include "longscroll/StitchedStrip.h"

#include "base/util/Numeric.h"
#include "base/util/ObjectDisposedError.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/LongScrollErrors.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ostrane::LongScroll {

StitchedStrip::StitchedStrip(StripBitmap bitmap, int alongOffset, int crossLength, int alongLength, int overlapLength,
                             ScrollAxis axis, bool ownsBitmap)
    : m_alongOffset(alongOffset)
    , m_crossLength(crossLength)
    , m_alongLength(alongLength)
    , m_overlapLength(overlapLength)
    , m_axis(axis)
    , m_ownsBitmap(ownsBitmap)
{
    AxisGeometry::Validate(axis, QStringLiteral("axis"));
    if (!bitmap || bitmap->isNull())
        throw ArgumentNullError(QStringLiteral("bitmap"));
    if (crossLength <= 0)
        throw ArgumentOutOfRangeError(QStringLiteral("crossLength"));
    if (alongLength <= 0)
        throw ArgumentOutOfRangeError(QStringLiteral("alongLength"));
    if (overlapLength < 0 || overlapLength > alongLength)
        throw ArgumentOutOfRangeError(QStringLiteral("overlapLength"));
    if (AxisGeometry::CrossLength(axis, *bitmap) < crossLength)
        throw ArgumentError(QStringLiteral("Declared cross length exceeds the bitmap."), QStringLiteral("crossLength"));
    if (AxisGeometry::AlongLength(axis, *bitmap) < alongLength)
        throw ArgumentError(QStringLiteral("Declared along length exceeds the bitmap."), QStringLiteral("alongLength"));
    (void)CheckedAdd(alongOffset, alongLength);
    m_bitmap = std::move(bitmap);
    m_companion = StripBitmapCompanion::For(m_bitmap);
}

void StitchedStrip::ShiftAlongOffset(int by)
{
    const int offset = CheckedAdd(m_alongOffset, by);
    (void)CheckedAdd(offset, m_alongLength);
    m_alongOffset = offset;
}

StitchedStrip::~StitchedStrip() = default;

std::unique_ptr<StitchedStrip> StitchedStrip::CreatePreviewReference(ScrollAxis axis) const
{
    const std::lock_guard guard(m_companion->Lock);
    if (m_disposed || m_bitmap->isNull())
        throw Core::ObjectDisposedError("StitchedStrip");
    const int bitmapCross = AxisGeometry::CrossLength(axis, *m_bitmap);
    const int bitmapAlong = AxisGeometry::AlongLength(axis, *m_bitmap);
    int cross = std::min(bitmapCross, m_crossLength);
    if (cross < 1)
        cross = bitmapCross;
    int along = std::min(bitmapAlong, m_alongLength);
    if (along < 1)
        along = bitmapAlong;
    const int overlap = std::min(along, m_overlapLength);
    return std::make_unique<StitchedStrip>(m_bitmap, m_alongOffset, cross, along, overlap, axis, false);
}

StripBitmap StitchedStrip::GetThumbnailBitmap(int crossSize) const
{
    if (m_disposed)
        return m_bitmap;
    const std::lock_guard guard(m_companion->Lock);
    // The bitmap itself is never cached: the table would keep it alive.
    const int across = AxisGeometry::CrossLength(m_axis, m_bitmap->size());
    if (across < 1 || crossSize >= across)
        return m_bitmap;
    const auto cached = m_companion->Thumbnails.constFind(crossSize);
    if (cached != m_companion->Thumbnails.constEnd())
        return *cached;
    StripBitmap thumbnail = CreateThumbnail(crossSize);
    m_companion->Thumbnails.insert(crossSize, thumbnail);
    return thumbnail;
}

StripBitmap StitchedStrip::CreateThumbnail(int crossSize) const
{
    const int across = AxisGeometry::CrossLength(m_axis, m_bitmap->size());
    if (across < 1 || crossSize >= across)
        return m_bitmap;
    const double scale = static_cast<double>(crossSize) / across;
    const int width = std::max(1, static_cast<int>(Core::RoundHalfEven(scale * m_bitmap->width())));
    const int height = std::max(1, static_cast<int>(Core::RoundHalfEven(scale * m_bitmap->height())));
    auto thumbnail = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    if (thumbnail->isNull())
        throw std::bad_alloc();
    thumbnail->fill(Qt::transparent);
    QPainter painter(thumbnail.get());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), *m_bitmap, QRectF(m_bitmap->rect()));
    painter.end();
    return thumbnail;
}

void StitchedStrip::Dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_ownsBitmap && m_bitmap) {
        const std::lock_guard guard(m_companion->Lock);
        *m_bitmap = QImage();
    }
}

} // namespace Ostrane::LongScroll
