#pragma once

#include "platform/gestures/MouseHookEvent.h"

#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace Ostrane::Platform {

// A press of the left mouse button as the X server saw it, before any grab
// decided which client receives it.
struct RawLeftPress
{
    QPoint RootPoint;
    // The windows that contain the pointer, the root's child first, each one
    // the child of the one before (input shapes respected).
    QList<quint32> WindowStack;
};

// Watches XInput2 raw button presses on the root window over a connection of
// its own. Raw events reach every client that selected them, whoever holds
// a grab, so the monitor observes and never takes input from anyone. Opened
// on one thread, then used by one thread at a time; Interrupt from any.
class X11RawButtonMonitor
{
public:
    enum class Selection
    {
        // Left presses only (WaitForLeftPresses).
        LeftPresses,
        // Presses, releases and motion (WaitForMouseEvents).
        Mouse,
    };
    struct OpenResult
    {
        std::unique_ptr<X11RawButtonMonitor> Monitor;
        QString Error;
    };
    // Connects to $DISPLAY; needs XInput 2.1 or later.
    static OpenResult Open(Selection selection = Selection::LeftPresses);

    ~X11RawButtonMonitor();
    X11RawButtonMonitor(const X11RawButtonMonitor&) = delete;
    X11RawButtonMonitor& operator=(const X11RawButtonMonitor&) = delete;

    // Waits for input, up to timeout when one is given, and returns the left
    // presses read, in order; returns early, empty, after Interrupt. Empty
    // once the connection broke.
    QList<RawLeftPress> WaitForLeftPresses(std::optional<std::chrono::milliseconds> timeout);
    // Waits as WaitForLeftPresses and returns the mouse input read, in order,
    // in the form the input hooks judge: the wheel buttons 4 to 7 as
    // WmMouseWheel / WmMouseHWheel with +120 or -120 in the high word (away
    // from the user or to the right positive), the left, middle and right
    // buttons' presses and releases, and motion (a run of moves read together reported once). Each
    // carries the pointer's root position when it was read and FlagInjected
    // when an XTest device sent it. Needs Selection::Mouse.
    QList<MouseHookEvent> WaitForMouseEvents(std::optional<std::chrono::milliseconds> timeout);
    // Any thread: ends the current or next wait at once.
    void Interrupt();
    bool IsBroken() const;

private:
    struct Connection;
    explicit X11RawButtonMonitor(std::unique_ptr<Connection> connection);

    // Reads what waits or arrives within the timeout into handler; false
    // when the wait was interrupted or the connection broke.
    template<class Handler> bool ReadEvents(std::optional<std::chrono::milliseconds> timeout, Handler&& handler);
    bool IsLeftButton(quint32 physicalButton);
    // The logical button of a physical one under the current mapping.
    quint32 LogicalButton(quint32 physicalButton);
    RawLeftPress QueryPointer();
    QPoint QueryRootPoint();

    std::unique_ptr<Connection> m_connection;
};

} // namespace Ostrane::Platform
