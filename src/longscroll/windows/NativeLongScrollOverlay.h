#pragma once

#include "longscroll/ScrollAxis.h"

#include <QRect>

namespace Ostrane::LongScroll {

// The mask around the capture region and its frame. Until the mask is
// drawn it shows nothing, so nothing can lie over the region the run grabs.
class NativeLongScrollOverlay
{
public:
    NativeLongScrollOverlay(const QRect& region, ScrollAxis axis);
    ~NativeLongScrollOverlay();
    NativeLongScrollOverlay(const NativeLongScrollOverlay&) = delete;
    NativeLongScrollOverlay& operator=(const NativeLongScrollOverlay&) = delete;

    void Show();
    void BringToTop();
    void Dispose();

    const QRect& Region() const { return m_region; }
    bool IsShown() const { return m_shown; }

private:
    QRect m_region;
    ScrollAxis m_axis;
    bool m_shown = false;
    bool m_disposed = false;
};

} // namespace Ostrane::LongScroll
