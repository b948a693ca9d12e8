#pragma once

class QPaintEvent;
class QWidget;

namespace Ostrane::Windows {

// The per-pixel alpha of the recording windows. Only a compositing manager
// shows it; without one the X server copies an alpha window's pixels as
// they are (transparent as black, the rest premultiplied) and first
// redirects the window into a pixmap of its own, which costs milliseconds
// at every show. There the windows take an ordinary surface painted black
// below their parts, which shows the very same pixels. UI thread only.
class RecordWindowAlpha
{
public:
    RecordWindowAlpha() = delete;

    // Before the native window exists; whether the window got alpha.
    static bool RequestWhereComposited(QWidget& window);
    // Whether the window paints with alpha that a compositing manager shows
    // now; otherwise only its shape can cut it out.
    static bool IsShownWithAlpha(const QWidget& window);
    // From the window's paint event: the black below its parts, where it
    // has no alpha, within its mask when it has one.
    static void PaintBackdrop(QWidget& window, const QPaintEvent& event);
};

} // namespace Ostrane::Windows
