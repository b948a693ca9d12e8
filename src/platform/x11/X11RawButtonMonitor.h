#pragma once

#include <QList>
#include <QPoint>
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
// a grab. Opened on one thread, then used by one thread at a time;
// Interrupt from any.
class X11RawButtonMonitor
{
public:
    struct OpenResult
    {
        std::unique_ptr<X11RawButtonMonitor> Monitor;
        QString Error;
    };
    // Connects to $DISPLAY; needs XInput 2.1 or later.
    static OpenResult Open();

    ~X11RawButtonMonitor();
    X11RawButtonMonitor(const X11RawButtonMonitor&) = delete;
    X11RawButtonMonitor& operator=(const X11RawButtonMonitor&) = delete;

    // Waits for input, up to timeout when one is given, and returns the left
    // presses read, in order; returns early, empty, after Interrupt. Empty
    // once the connection broke.
    QList<RawLeftPress> WaitForLeftPresses(std::optional<std::chrono::milliseconds> timeout);
    // Any thread: ends the current or next wait at once.
    void Interrupt();
    bool IsBroken() const;

private:
    struct Connection;
    explicit X11RawButtonMonitor(std::unique_ptr<Connection> connection);

    bool IsLeftButton(quint32 physicalButton);
    RawLeftPress QueryPointer();

    std::unique_ptr<Connection> m_connection;
};

} // namespace Ostrane::Platform
