#include "longscroll/windows/LongScrollPreviewWindow.h"

namespace Ostrane::LongScroll {

LongScrollPreviewWindow::LongScrollPreviewWindow(const QRect& region, ScrollAxis axis)
    : m_region(region)
    , m_axis(axis)
{}

LongScrollPreviewWindow::~LongScrollPreviewWindow()
{
    Close();
}

void LongScrollPreviewWindow::Show()
{
    if (!m_closed)
        m_visible = true;
}

void LongScrollPreviewWindow::Hide()
{
    m_visible = false;
}

void LongScrollPreviewWindow::SetTopmostEnforced(bool)
{}

void LongScrollPreviewWindow::BringToTop()
{}

void LongScrollPreviewWindow::ShutdownRendering()
{
    m_rendering = false;
}

void LongScrollPreviewWindow::Close()
{
    ShutdownRendering();
    m_visible = false;
    m_closed = true;
}

} // namespace Ostrane::LongScroll
