#pragma once

#include "longscroll/ScrollAxis.h"
#include "longscroll/StripBitmapCompanions.h"

#include <memory>

namespace Ostrane::LongScroll {

// One piece of the stitched image: the first AlongLength lines of its bitmap
// placed at AlongOffset. The session's strips own their bitmap; preview
// references share it and leave it alone.
class StitchedStrip
{
public:
    // Checks in order: axis, bitmap, crossLength, alongLength, overlapLength,
    // the bitmap's across and along lengths, the end's overflow.
    StitchedStrip(StripBitmap bitmap, int alongOffset, int crossLength, int alongLength, int overlapLength,
                  ScrollAxis axis, bool ownsBitmap);
    ~StitchedStrip();
    StitchedStrip(const StitchedStrip&) = delete;
    StitchedStrip& operator=(const StitchedStrip&) = delete;

    const StripBitmap& Bitmap() const { return m_bitmap; }
    int AlongOffset() const { return m_alongOffset; }
    ScrollAxis Axis() const { return m_axis; }
    int AlongLength() const { return m_alongLength; }
    int CrossLength() const { return m_crossLength; }
    int OverlapLength() const { return m_overlapLength; }
    int Width() const { return m_axis == ScrollAxis::Horizontal ? m_alongLength : m_crossLength; }
    int Height() const { return m_axis == ScrollAxis::Horizontal ? m_crossLength : m_alongLength; }
    bool OwnsBitmap() const { return m_ownsBitmap; }
    bool IsDisposed() const { return m_disposed; }

    // The bitmap's lock and thumbnail cache.
    std::shared_ptr<StripBitmapCompanion> Companion() const { return m_companion; }

    // A strip over the same bitmap that does not own it, clamped to what the
    // bitmap holds now. Throws ObjectDisposedError once disposed.
    std::unique_ptr<StitchedStrip> CreatePreviewReference(ScrollAxis axis) const;
    // The cached thumbnail for the across size, made on first use.
    StripBitmap GetThumbnailBitmap(int crossSize) const;
    StripBitmap CreateThumbnail(int crossSize) const;

    // Moves the strip along the canvas (growth at the leading end). Throws
    // ArithmeticOverflowError when the offset or the end leaves the int range.
    void ShiftAlongOffset(int by);

    void Dispose();

private:
    StripBitmap m_bitmap;
    std::shared_ptr<StripBitmapCompanion> m_companion;
    int m_alongOffset;
    int m_crossLength;
    int m_alongLength;
    int m_overlapLength;
    ScrollAxis m_axis;
    bool m_ownsBitmap;
    bool m_disposed = false;
};

} // namespace Ostrane::LongScroll
