#pragma once

#include "platform/native/NativeHandle.h"

#include <QObject>
#include <QRect>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace Ostrane::Platform::X11 {

class XcbConnection;

// A change of one of the root's children (top-level frames, unmanaged
// windows) as the server reports it.
struct RootChildEvent
{
    enum class Kind
    {
        Configure,
        Map,
        Unmap,
        // The window became a child of the root: a window manager let it go.
        Reparent,
    };
    Kind Type = Kind::Configure;
    NativeHandle Window = 0;
    // Configure: the sibling directly below the window, 0 at the bottom.
    NativeHandle Below = 0;
    QRect Rect;
};

// Watches the root's children for moves, restacks, maps and unmaps on a
// connection of its own, read on the UI thread's event loop. The window
// manager restacks whenever it likes; this is how a window kept directly
// below another hears of it.
class X11RootStackingWatch final : public QObject
{
    Q_OBJECT

public:
    using Listener = std::function<void(const RootChildEvent&)>;

    // The process's watch, made on first use; null without a display.
    static X11RootStackingWatch* Instance();

    int Subscribe(Listener listener);
    void Unsubscribe(int token);

    ~X11RootStackingWatch() override;

private:
    explicit X11RootStackingWatch(std::unique_ptr<XcbConnection> connection);
    void Drain();

    std::unique_ptr<XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    std::map<int, Listener> m_listeners;
    int m_nextToken = 1;
};

} // namespace Ostrane::Platform::X11
