#include "longscroll/windows/NativeLongScrollOverlay.h"

namespace Ostrane::LongScroll {

NativeLongScrollOverlay::NativeLongScrollOverlay(const QRect& region, ScrollAxis axis)
    : m_region(region)
    , m_axis(axis)
{}

NativeLongScrollOverlay::~NativeLongScrollOverlay()
{
    Dispose();
}

void NativeLongScrollOverlay::Show()
{
    if (!m_disposed)
        m_shown = true;
}

void NativeLongScrollOverlay::BringToTop()
{}

void NativeLongScrollOverlay::Dispose()
{
    m_disposed = true;
    m_shown = false;
}

} // namespace Ostrane::LongScroll
