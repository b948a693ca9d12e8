#pragma once

#include "longscroll/ScrollAxis.h"

#include <QRect>

namespace Ostrane::LongScroll {

// The live preview of the stitched image beside the region; shows nothing
// until it renders.
class LongScrollPreviewWindow
{
public:
    LongScrollPreviewWindow(const QRect& region, ScrollAxis axis);
    ~LongScrollPreviewWindow();
    LongScrollPreviewWindow(const LongScrollPreviewWindow&) = delete;
    LongScrollPreviewWindow& operator=(const LongScrollPreviewWindow&) = delete;

    void Show();
    void Hide();
    bool IsVisible() const { return m_visible; }
    void SetTopmostEnforced(bool enforced);
    void BringToTop();
    void ShutdownRendering();
    void Close();

private:
    QRect m_region;
    ScrollAxis m_axis;
    bool m_visible = false;
    bool m_rendering = true;
    bool m_closed = false;
};

} // namespace Ostrane::LongScroll
