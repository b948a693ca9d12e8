#pragma once

#include <QPoint>

#include <optional>

class QEvent;
class QWidget;

namespace Ostrane::Controls {

// Moves a frameless window when its drag handle is dragged with the left
// button. The window manager's move starts only once the pointer has left
// the press point by the drag distance: a move begun on the press itself can
// reach the window manager after a quick click's release, and the move then
// swallows the next click, so a double click never arrives.
class SystemMoveGesture
{
public:
    // Feed the handle's press, move and release events. True when the event
    // belonged to the gesture (a left press, or the move that started the
    // window manager's move); a double click is never taken.
    bool Filter(QWidget* handle, QEvent* event);

    // Whether a move was handed to the window manager since the last press.
    bool Started() const { return m_started; }

private:
    std::optional<QPoint> m_pressedAt;
    bool m_started = false;
};

} // namespace Ostrane::Controls
