#pragma once

#include "../AppTestSupport.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// The real program's capture overlay driven from outside: xdotool input,
// xwininfo and xclip read-backs. Every wait ends on what the screen shows.
namespace Tamrix::Test::CaptureRoad {

constexpr int WaitMs = 20000;

// A page to capture: a window the window manager leaves where it is, drawn
// by the test's painter.
class StillPage final : public QWidget
{
public:
    using Painter = std::function<void(QPainter& painter, const QRect& area)>;

    StillPage(const QRect& geometry, Painter paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_paint;
};

// The program's standard output, empty when it did not end in time.
QByteArray Run(const QString& program, const QStringList& args);
void Xdotool(const QStringList& args);
// Visible top-level windows whose name matches the pattern.
QStringList VisibleWindows(const QString& namePattern);
// The name of the window that has the keyboard focus.
QString FocusedWindowName();
// The overlay over the whole screen; empty when none is shown.
QString OverlayId();
QStringList Files(const QString& folder);

// The capture hotkey until the overlay is up. A press while a slow start is
// still opening the overlay would toggle it again, so each press gets the
// time a loaded machine needs. beforeGrab runs first (repaint what the last
// overlay covered).
// Starts the program without arguments and waits until it listens.
void StartProgram(std::unique_ptr<TamrixProcess>& tamrix);
void OpenOverlay(TamrixProcess& tamrix, const std::function<void()>& beforeGrab = {});
void WaitOverlayGone();
// The overlay is up and has the keyboard focus.
bool WaitOverlayFocused();
// A selection drag from the area's top-left over via to just past its
// bottom-right, so the area is selected whole.
void DragAcross(const QRect& area, const QPoint& via);

void ClearClipboard();
// The clipboard's PNG once it offers one; null when none came.
QImage WaitClipboardPng();

} // namespace Tamrix::Test::CaptureRoad
