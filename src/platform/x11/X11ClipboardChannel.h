#pragma once

#include <QByteArray>
#include <QList>

#include <xcb/xcb.h>

#include <memory>
#include <mutex>
#include <optional>

namespace Ostrane::Platform::X11 {

class XcbConnection;

// The process's own lines to the CLIPBOARD selection, independent of the UI
// thread: one connection and window counts the selection's owner changes
// (XFixes), another converts the selection into bytes for reads from any
// thread. Two lines, so that counting, owner and atom queries never wait
// behind a read that waits for the owner (which may be this process's UI
// thread, asking one of those). Calls on one line are serialised; a broken connection is
// opened again on the next call.
class X11ClipboardChannel
{
public:
    static X11ClipboardChannel& Instance();

    // Owner changes of CLIPBOARD seen so far, starting at 1, up to date with
    // every change the server made before this call; 0 without a server or
    // without XFixes.
    quint32 SequenceNumber();

    // The selection's targets; empty optional when there is no owner, it
    // refused or did not answer within timeoutMs.
    std::optional<QList<xcb_atom_t>> Targets(int timeoutMs);
    // The selection converted to target (incremental transfers included);
    // empty optional on refusal, time-out or when maxBytes is passed (then
    // tooLarge is set). An incremental transfer times out only when one piece
    // takes longer than timeoutMs.
    std::optional<QByteArray> Read(xcb_atom_t target, qint64 maxBytes, int timeoutMs, bool* tooLarge = nullptr);
    bool HasOwner();
    // The window that owns the clipboard; XCB_WINDOW_NONE for none or on failure.
    xcb_window_t Owner();

    xcb_atom_t Atom(const QByteArray& name);
    QByteArray AtomName(xcb_atom_t atom);

private:
    // One connection with its window; used under its lock only.
    struct Line
    {
        std::mutex Lock;
        std::unique_ptr<XcbConnection> Connection;
        xcb_window_t Window = XCB_WINDOW_NONE;
        xcb_atom_t Clipboard = XCB_ATOM_NONE;
        xcb_atom_t Property = XCB_ATOM_NONE;
        xcb_atom_t Incr = XCB_ATOM_NONE;
        int XFixesFirstEvent = -1;
        quint32 Sequence = 1;

        bool EnsureOpen(bool watchOwner);
        void HandleEvent(const xcb_generic_event_t& event);
        void RoundTrip();
        // The next selection or property event, counting owner changes on the
        // way; null at the deadline or when the connection breaks.
        xcb_generic_event_t* WaitEvent(qint64 deadlineMs);
        std::optional<QByteArray> Convert(xcb_atom_t target, qint64 maxBytes, int timeoutMs, bool* tooLarge);
    };

    X11ClipboardChannel() = default;

    Line m_watch;
    Line m_reader;
};

} // namespace Ostrane::Platform::X11
