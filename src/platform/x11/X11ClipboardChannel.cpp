#include "platform/x11/X11ClipboardChannel.h"

#include "base/logging/AppLogger.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

#include <QElapsedTimer>

#include <xcb/xfixes.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace Ostrane::Platform::X11 {
namespace {

qint64 NowMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

std::atomic<bool> g_warnedNoXFixes{false};

} // namespace

X11ClipboardChannel& X11ClipboardChannel::Instance()
{
    static X11ClipboardChannel instance;
    return instance;
}

bool X11ClipboardChannel::Line::EnsureOpen(bool watchOwner)
{
    if (Connection && Connection->ConnectionError() == 0)
        return true;
    const bool reopening = Connection != nullptr;
    Connection.reset();
    quint32 error = 0;
    Connection = XcbConnection::Open(error);
    if (!Connection)
        return false;
    xcb_connection_t* raw = Connection->Raw();
    Window = xcb_generate_id(raw);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(raw, XCB_COPY_FROM_PARENT, Window, Connection->Root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    Clipboard = Connection->Atom("CLIPBOARD");
    Property = Connection->Atom("OSTRANE_CLIPBOARD_DATA");
    Incr = Connection->Atom("INCR");

    XFixesFirstEvent = -1;
    if (watchOwner) {
        if (Connection->HasExtension(XcbExtension::XFixes)) {
            // The server speaks XFixes to a client only after it asked for a version.
            const XcbReply<xcb_xfixes_query_version_reply_t> version(
                xcb_xfixes_query_version_reply(raw, xcb_xfixes_query_version(raw, 5, 0), nullptr));
            if (version) {
                xcb_xfixes_select_selection_input(raw, Window, Clipboard,
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                      XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
                XFixesFirstEvent = xcb_get_extension_data(raw, &xcb_xfixes_id)->first_event;
            }
        }
        if (XFixesFirstEvent < 0 && !g_warnedNoXFixes.exchange(true))
            Core::AppLogger::Warn(QStringLiteral("X11ClipboardChannel: X 服务器不支持 XFixes，剪贴板序号不可用"));
        // Changes while the line was down are unknown: count them as one.
        if (reopening)
            ++Sequence;
    }
    RoundTrip();
    return Connection->ConnectionError() == 0;
}

void X11ClipboardChannel::Line::HandleEvent(const xcb_generic_event_t& event)
{
    if (XFixesFirstEvent >= 0 && (event.response_type & 0x7f) == XFixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY)
        ++Sequence;
}

void X11ClipboardChannel::Line::RoundTrip()
{
    // Every event the server sent before this reply is read by the time it comes.
    xcb_connection_t* raw = Connection->Raw();
    const XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(raw)})
        HandleEvent(*event);
}

xcb_generic_event_t* X11ClipboardChannel::Line::WaitEvent(qint64 deadlineMs)
{
    xcb_connection_t* raw = Connection->Raw();
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(raw)) {
            const quint8 type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_NOTIFY || type == XCB_PROPERTY_NOTIFY)
                return event;
            HandleEvent(*event);
            std::free(event);
        }
        if (Connection->ConnectionError() != 0)
            return nullptr;
        const qint64 left = deadlineMs - NowMs();
        if (left <= 0)
            return nullptr;
        pollfd descriptor{Connection->FileDescriptor(), POLLIN, 0};
        if (::poll(&descriptor, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return nullptr;
    }
}

std::optional<QByteArray> X11ClipboardChannel::Line::Convert(xcb_atom_t target, qint64 maxBytes, int timeoutMs,
                                                             bool* tooLarge)
{
    const auto overLimit = [tooLarge]() -> std::optional<QByteArray> {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    };
    xcb_connection_t* raw = Connection->Raw();
    const qint64 patienceMs = std::max(timeoutMs, 0);
    qint64 deadline = NowMs() + patienceMs;
    // Leftovers of a conversion that timed out earlier must not answer this one.
    xcb_delete_property(raw, Window, Property);
    RoundTrip();
    xcb_convert_selection(raw, Window, Clipboard, target, Property, XCB_CURRENT_TIME);
    xcb_flush(raw);

    for (;;) {
        const XcbReply<xcb_generic_event_t> event(WaitEvent(deadline));
        if (!event)
            return std::nullopt;
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notify->requestor != Window || notify->selection != Clipboard || notify->target != target)
            continue;
        if (notify->property == XCB_ATOM_NONE)
            return std::nullopt;
        break;
    }

    XcbReply<xcb_get_property_reply_t> reply;
    const auto fetch = [&] {
        const auto words = static_cast<uint32_t>(std::min<qint64>(maxBytes / 4 + 1, UINT32_MAX / 4));
        reply.reset(xcb_get_property_reply(
            raw, xcb_get_property(raw, 1, Window, Property, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr));
        return reply != nullptr;
    };
    const auto value = [&] {
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    };
    if (!fetch())
        return std::nullopt;
    if (reply->bytes_after != 0 || xcb_get_property_value_length(reply.get()) > maxBytes)
        return overLimit();
    if (reply->type != Incr)
        return value();

    // Incremental transfer: deleting the property asks for the next piece, an
    // empty piece ends it. The owner gets the time-out per piece, so a large
    // transfer from a busy owner ends only when it stalls; maxBytes bounds the whole.
    QByteArray data;
    deadline = NowMs() + patienceMs;
    for (;;) {
        const XcbReply<xcb_generic_event_t> event(WaitEvent(deadline));
        if (!event)
            return std::nullopt;
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->window != Window || change->atom != Property || change->state != XCB_PROPERTY_NEW_VALUE)
            continue;
        if (!fetch())
            return std::nullopt;
        if (reply->bytes_after != 0)
            return overLimit();
        const qint64 length = xcb_get_property_value_length(reply.get());
        if (length == 0)
            return data;
        if (data.size() + length > maxBytes)
            return overLimit();
        data.append(value());
        deadline = NowMs() + patienceMs;
    }
}

quint32 X11ClipboardChannel::SequenceNumber()
{
    const std::lock_guard guard(m_watch.Lock);
    if (!m_watch.EnsureOpen(true) || m_watch.XFixesFirstEvent < 0)
        return 0;
    m_watch.RoundTrip();
    return m_watch.Sequence;
}

bool X11ClipboardChannel::HasOwner()
{
    return Owner() != XCB_WINDOW_NONE;
}

xcb_window_t X11ClipboardChannel::Owner()
{
    const std::lock_guard guard(m_watch.Lock);
    if (!m_watch.EnsureOpen(true))
        return XCB_WINDOW_NONE;
    xcb_connection_t* raw = m_watch.Connection->Raw();
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(raw, xcb_get_selection_owner(raw, m_watch.Clipboard), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t X11ClipboardChannel::Atom(const QByteArray& name)
{
    const std::lock_guard guard(m_watch.Lock);
    return m_watch.EnsureOpen(true) ? m_watch.Connection->Atom(name) : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray X11ClipboardChannel::AtomName(xcb_atom_t atom)
{
    const std::lock_guard guard(m_watch.Lock);
    if (atom == XCB_ATOM_NONE || !m_watch.EnsureOpen(true))
        return {};
    xcb_connection_t* raw = m_watch.Connection->Raw();
    const XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(raw, xcb_get_atom_name(raw, atom), nullptr));
    if (!reply)
        return {};
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

std::optional<QByteArray> X11ClipboardChannel::Read(xcb_atom_t target, qint64 maxBytes, int timeoutMs, bool* tooLarge)
{
    const std::lock_guard guard(m_reader.Lock);
    if (target == XCB_ATOM_NONE || !m_reader.EnsureOpen(false))
        return std::nullopt;
    return m_reader.Convert(target, maxBytes, timeoutMs, tooLarge);
}

std::optional<QList<xcb_atom_t>> X11ClipboardChannel::Targets(int timeoutMs)
{
    const std::lock_guard guard(m_reader.Lock);
    if (!m_reader.EnsureOpen(false))
        return std::nullopt;
    const std::optional<QByteArray> bytes =
        m_reader.Convert(m_reader.Connection->Atom("TARGETS"), 1 << 20, timeoutMs, nullptr);
    if (!bytes)
        return std::nullopt;
    QList<xcb_atom_t> atoms;
    for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= bytes->size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom = XCB_ATOM_NONE;
        std::memcpy(&atom, bytes->constData() + at, sizeof atom);
        if (atom != XCB_ATOM_NONE)
            atoms.append(atom);
    }
    return atoms;
}

} // namespace Ostrane::Platform::X11
