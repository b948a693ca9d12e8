#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <functional>
#include <memory>

namespace Tamrix::Test {

// A client connection of the test's own, to look at windows as another
// program (or the window manager) sees them.
class XClient
{
public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    xcb_connection_t* Raw() const { return m_connection; }
    xcb_window_t Root() const { return m_root; }
    xcb_atom_t Atom(const QByteArray& name);
    QList<quint32> Property(xcb_window_t window, const QByteArray& name);
    bool HasState(xcb_window_t window, const QByteArray& state);
    // Mapped, with all its ancestors.
    bool IsViewable(xcb_window_t window);
    // Asks the window manager to add or remove a _NET_WM_STATE.
    void ChangeState(xcb_window_t window, bool add, const QByteArray& state);
    void Sync();
    // Waits for condition(changes), re-checking it whenever a property of
    // window changes; changes counts the changes of property seen so far.
    // False when it is still not met after timeoutMs.
    bool WaitForProperty(xcb_window_t window, const QByteArray& property, const std::function<bool(int)>& condition,
                         int timeoutMs);

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// A top-level widget shown at rect and managed: mapped, framed and listed
// by the window manager; null when that did not happen in time.
std::unique_ptr<QWidget> ShowManagedWindow(XClient& x, const QRect& rect);

} // namespace Tamrix::Test
