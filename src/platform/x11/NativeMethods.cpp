#include "platform/native/NativeMethods.h"

#include "base/util/Numeric.h"
#include "platform/input/VirtualKeys.h"
#include "platform/native/NativeError.h"
#include "platform/x11/ToolkitConnection.h"
#include "platform/x11/X11Keymap.h"
#include "platform/x11/X11WheelClicks.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"
#include "platform/x11/XftDpi.h"

#include <QDeadlineTimer>

#include <xcb/randr.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace Ostrane::Platform {
namespace {

thread_local std::unique_ptr<X11::XcbConnection> t_connection;
thread_local quint32 t_lastError = NativeError::Success;

// Keeps the caller's last error across a call that must not touch it.
class LastErrorKeeper
{
public:
    LastErrorKeeper()
        : m_saved(t_lastError)
    {}
    ~LastErrorKeeper() { t_lastError = m_saved; }
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

private:
    quint32 m_saved;
};

// Clears the slot and hands out the thread's connection; null (slot set) when
// there is none.
X11::XcbConnection* BeginCall()
{
    t_lastError = NativeError::Success;
    return NativeMethods::ThreadConnection();
}

// Takes the error of a checked request or a reply into the slot.
bool Succeeded(X11::XcbConnection& connection, xcb_generic_error_t* error)
{
    const X11::XcbReply<xcb_generic_error_t> owned(error);
    if (owned) {
        t_lastError = owned->error_code;
        return false;
    }
    if (const quint32 broken = connection.ConnectionError()) {
        t_lastError = broken;
        return false;
    }
    return true;
}

// Null when the property is missing or the call failed.
X11::XcbReply<xcb_get_property_reply_t> ReadProperty(xcb_window_t window, const QByteArray& name, xcb_atom_t type)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return nullptr;
    const xcb_atom_t atom = connection->Atom(name);
    if (atom == XCB_ATOM_NONE) {
        t_lastError = NativeError::NoReply;
        return nullptr;
    }
    xcb_generic_error_t* error = nullptr;
    X11::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection->Raw(),
        xcb_get_property(connection->Raw(), 0, window, atom, type, 0, std::numeric_limits<uint32_t>::max() / 4),
        &error));
    if (!Succeeded(*connection, error) || !reply || reply->type == XCB_ATOM_NONE)
        return nullptr;
    return reply;
}

QList<quint32> ValuesOf(const xcb_get_property_reply_t& reply)
{
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(&reply));
    const int count = xcb_get_property_value_length(&reply) / 4;
    QList<quint32> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i)
        result.append(values[i]);
    return result;
}

// A root property of cardinals asked for now and read later, so that several
// questions wait for the server once. Nothing asked when the atom is unknown.
std::optional<xcb_get_property_cookie_t> AskRootCardinals(X11::XcbConnection& connection, const QByteArray& name)
{
    const xcb_atom_t atom = connection.Atom(name);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    return xcb_get_property(connection.Raw(), 0, connection.Root(), atom, XCB_ATOM_CARDINAL, 0,
                            std::numeric_limits<uint32_t>::max() / 4);
}

std::optional<QList<quint32>> RootCardinals(X11::XcbConnection& connection,
                                            const std::optional<xcb_get_property_cookie_t>& asked)
{
    if (!asked)
        return std::nullopt;
    const X11::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection.Raw(), *asked, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return std::nullopt;
    return ValuesOf(*reply);
}

struct WorkAreaQuestion
{
    std::optional<xcb_get_property_cookie_t> Area;
    std::optional<xcb_get_property_cookie_t> Desktop;
};

WorkAreaQuestion AskWorkArea(X11::XcbConnection& connection)
{
    return {AskRootCardinals(connection, QByteArrayLiteral("_NET_WORKAREA")),
            AskRootCardinals(connection, QByteArrayLiteral("_NET_CURRENT_DESKTOP"))};
}

std::optional<QRect> CurrentWorkArea(X11::XcbConnection& connection, const WorkAreaQuestion& asked)
{
    // Both answers are read, so that none stays queued.
    const auto area = RootCardinals(connection, asked.Area);
    const auto desktop = RootCardinals(connection, asked.Desktop);
    if (!area || area->size() < 4)
        return std::nullopt;
    qsizetype index = desktop && !desktop->isEmpty() ? static_cast<qsizetype>(desktop->first()) : 0;
    if ((index + 1) * 4 > area->size())
        index = 0;
    const auto value = [&](qsizetype field) { return static_cast<qint32>(area->at(index * 4 + field)); };
    return QRect(value(0), value(1), value(2), value(3));
}

QRect WorkAreaOf(const QRect& monitor, const std::optional<QRect>& workArea)
{
    return workArea ? monitor.intersected(*workArea) : monitor;
}

QString AtomName(X11::XcbConnection& connection, xcb_get_atom_name_cookie_t cookie)
{
    const X11::XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection.Raw(), cookie, nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

std::optional<double> ModeRate(const xcb_randr_mode_info_t& mode)
{
    double verticalTotal = mode.vtotal;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)
        verticalTotal *= 2;
    if (mode.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE)
        verticalTotal /= 2;
    if (mode.dot_clock == 0 || mode.htotal == 0 || verticalTotal <= 0)
        return std::nullopt;
    return static_cast<double>(mode.dot_clock) / (static_cast<double>(mode.htotal) * verticalTotal);
}

// Whether a key is down, from the key map of this thread's connection.
bool IsKeyDownInKeymap(int virtualKey)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection || virtualKey <= 0)
        return false;
    const X11::X11Keymap& keymap = X11::X11Keymap::OfThread(*connection);
    const auto keycodesOf = [&](int key) {
        return keymap.KeycodesOf(VirtualKeys::KeysymOf(static_cast<quint32>(key)));
    };
    const QList<xcb_keycode_t> keycodes = keycodesOf(virtualKey);
    if (keycodes.isEmpty())
        return false;
    xcb_generic_error_t* error = nullptr;
    const X11::XcbReply<xcb_query_keymap_reply_t> keys(
        xcb_query_keymap_reply(connection->Raw(), xcb_query_keymap(connection->Raw()), &error));
    if (!Succeeded(*connection, error) || !keys)
        return false;
    return std::any_of(keycodes.cbegin(), keycodes.cend(),
                       [&](xcb_keycode_t k) { return (keys->keys[k / 8] & (1 << (k % 8))) != 0; });
}

} // namespace

quint32 NativeMethods::GetLastError()
{
    return t_lastError;
}

void NativeMethods::SetLastError(quint32 code)
{
    t_lastError = code;
}

QString NativeMethods::FailureText(QStringView call, quint32 code)
{
    return call.toString() + u" 失败，错误码：" + QString::number(code);
}

X11::XcbConnection* NativeMethods::ThreadConnection()
{
    if (!t_connection) {
        quint32 error = NativeError::Success;
        t_connection = X11::XcbConnection::Open(error);
        if (!t_connection) {
            t_lastError = error;
            return nullptr;
        }
    }
    if (const quint32 broken = t_connection->ConnectionError()) {
        t_lastError = broken;
        return nullptr;
    }
    return t_connection.get();
}

void NativeMethods::CloseThreadConnection()
{
    t_connection.reset();
}

bool NativeMethods::HasExtension(X11::XcbExtension extension)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return false;
    if (!connection->HasExtension(extension)) {
        t_lastError = NativeError::ExtensionMissing;
        return false;
    }
    return true;
}

bool NativeMethods::Flush()
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return false;
    if (xcb_flush(connection->Raw()) <= 0) {
        t_lastError = connection->ConnectionError();
        return false;
    }
    return true;
}

xcb_atom_t NativeMethods::InternAtom(const QByteArray& name)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = connection->Atom(name);
    if (atom == XCB_ATOM_NONE)
        t_lastError = connection->ConnectionError() ? connection->ConnectionError() : NativeError::NoReply;
    return atom;
}

std::optional<QList<quint32>> NativeMethods::GetPropertyCardinals(xcb_window_t window, const QByteArray& property)
{
    const auto reply = ReadProperty(window, property, XCB_ATOM_CARDINAL);
    if (!reply)
        return std::nullopt;
    if (reply->format != 32) {
        t_lastError = NativeError::NoReply;
        return std::nullopt;
    }
    return ValuesOf(*reply);
}

std::optional<QByteArray> NativeMethods::GetPropertyText(xcb_window_t window, const QByteArray& property)
{
    const auto reply = ReadProperty(window, property, XCB_ATOM_ANY);
    if (!reply)
        return std::nullopt;
    if (reply->format != 8) {
        t_lastError = NativeError::NoReply;
        return std::nullopt;
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

NativeHandle NativeMethods::CreateMessageWindow(const QString& className)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return 0;
    xcb_connection_t* raw = connection->Raw();
    const xcb_window_t window = xcb_generate_id(raw);
    if (window == static_cast<xcb_window_t>(-1)) {
        t_lastError = connection->ConnectionError() ? connection->ConnectionError() : NativeError::NoReply;
        return 0;
    }
    // Never mapped and never managed: it exists only as a receiver.
    const uint32_t overrideRedirect = 1;
    const xcb_void_cookie_t created = xcb_create_window_checked(
        raw, XCB_COPY_FROM_PARENT, window, connection->Root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
        XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    if (!Succeeded(*connection, xcb_request_check(raw, created)))
        return 0;
    // WM_CLASS holds instance and class name, each ended by a NUL.
    const QByteArray name = className.toUtf8();
    const QByteArray wmClass = name + '\0' + name + '\0';
    xcb_change_property(raw, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.constData());
    xcb_flush(raw);
    return window;
}

bool NativeMethods::DestroyWindow(NativeHandle window)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return false;
    if (window == 0) {
        t_lastError = NativeError::InvalidArgument;
        return false;
    }
    return Succeeded(*connection,
                     xcb_request_check(connection->Raw(), xcb_destroy_window_checked(
                                                              connection->Raw(), static_cast<xcb_window_t>(window))));
}

bool NativeMethods::GetWindowRect(NativeHandle window, QRect& rect)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return false;
    if (window == 0) {
        t_lastError = NativeError::InvalidArgument;
        return false;
    }
    X11::ToolkitConnection::Sync();
    const QRect bounds = X11::X11WindowOps::RootGeometry(*connection, static_cast<xcb_window_t>(window));
    if (bounds.isEmpty()) {
        t_lastError = NativeError::NoReply;
        return false;
    }
    rect = bounds;
    return true;
}

bool NativeMethods::SetWindowPos(NativeHandle window, NativeHandle, int x, int y, int width, int height, quint32 flags)
{
    QRect current;
    if (!GetWindowRect(window, current))
        return false;
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return false;
    const bool move = (flags & SwpNoMove) == 0;
    const bool size = (flags & SwpNoSize) == 0;
    const QRect target(move ? x : current.x(), move ? y : current.y(), size ? std::max(1, width) : current.width(),
                       size ? std::max(1, height) : current.height());
    if (target == current)
        return true;

    xcb_connection_t* raw = connection->Raw();
    const auto id = static_cast<xcb_window_t>(window);
    // Our own connection hears of the placement: its event mask is ours alone.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(raw, id, XCB_CW_EVENT_MASK, &mask);
    // Notifications of earlier changes (read in by the rectangle's round
    // trip) must not pass for the answer to this one.
    while (const X11::XcbReply<xcb_generic_event_t> stale{xcb_poll_for_event(raw)}) {
    }
    quint16 valueMask = 0;
    QList<quint32> values;
    if (target.topLeft() != current.topLeft()) {
        valueMask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values << static_cast<quint32>(target.x()) << static_cast<quint32>(target.y());
    }
    if (target.size() != current.size()) {
        valueMask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values << static_cast<quint32>(target.width()) << static_cast<quint32>(target.height());
    }
    if (!Succeeded(*connection,
                   xcb_request_check(raw, xcb_configure_window_checked(raw, id, valueMask, values.data()))))
        return false;

    // A window manager answers the request with a ConfigureNotify (real or
    // synthetic); without one the server moves the window at once.
    const QDeadlineTimer deadline(SetWindowPosWaitMs);
    for (;;) {
        while (const X11::XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) {
            if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
            if (notify->window == id)
                return true;
        }
        if (const quint32 broken = connection->ConnectionError()) {
            t_lastError = broken;
            return false;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return true;
        pollfd descriptor{connection->FileDescriptor(), POLLIN, 0};
        ::poll(&descriptor, 1, static_cast<int>(left));
    }
}

NativeHandle NativeMethods::GetForegroundWindow()
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return 0;
    // Of type WINDOW, not CARDINAL.
    const QList<quint32> active =
        X11::X11WindowOps::Property32(*connection, connection->Root(), QByteArrayLiteral("_NET_ACTIVE_WINDOW"));
    return active.isEmpty() ? 0 : static_cast<NativeHandle>(active.first());
}

bool NativeMethods::SetForegroundWindow(NativeHandle window)
{
    X11::XcbConnection* connection = window ? BeginCall() : nullptr;
    if (!connection)
        return false;
    X11::ToolkitConnection::Sync();
    const auto id = static_cast<xcb_window_t>(window);
    if (!X11::X11WindowOps::ClientListStacking(*connection)) {
        X11::X11WindowOps::Raise(*connection, id);
        return Succeeded(*connection,
                         xcb_request_check(connection->Raw(),
                                           xcb_set_input_focus_checked(connection->Raw(), XCB_INPUT_FOCUS_POINTER_ROOT,
                                                                       id, XCB_CURRENT_TIME)));
    }
    // Source 2: the request stands for the user, so focus-stealing
    // prevention lets it through.
    constexpr quint32 SourcePager = 2;
    return X11::X11WindowOps::SendRootMessage(*connection, id, QByteArrayLiteral("_NET_ACTIVE_WINDOW"),
                                              {SourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

quint32 NativeMethods::GetWindowThreadProcessId(NativeHandle window)
{
    if (window == 0)
        return 0;
    const auto pid = GetPropertyCardinals(static_cast<xcb_window_t>(window), QByteArrayLiteral("_NET_WM_PID"));
    return pid && !pid->isEmpty() ? pid->first() : 0;
}

bool NativeMethods::GetCursorPos(QPoint& point)
{
    return CursorPosQuery().Take(point);
}

NativeMethods::CursorPosQuery::CursorPosQuery()
    : m_connection(BeginCall())
{
    if (!m_connection) {
        m_failure = t_lastError;
        return;
    }
    m_cookie = xcb_query_pointer(m_connection->Raw(), m_connection->Root());
    xcb_flush(m_connection->Raw());
}

NativeMethods::CursorPosQuery::~CursorPosQuery()
{
    if (m_connection)
        xcb_discard_reply(m_connection->Raw(), m_cookie.sequence);
}

bool NativeMethods::CursorPosQuery::Take(QPoint& point)
{
    X11::XcbConnection* const connection = std::exchange(m_connection, nullptr);
    t_lastError = std::exchange(m_failure, NativeError::NoReply);
    if (!connection)
        return false;
    xcb_generic_error_t* error = nullptr;
    const X11::XcbReply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(connection->Raw(), m_cookie, &error));
    if (!Succeeded(*connection, error) || !reply)
        return false;
    point = QPoint(reply->root_x, reply->root_y);
    return true;
}

quint16 NativeMethods::GetAsyncKeyState(int virtualKey)
{
    quint16 mask = 0;
    switch (virtualKey) {
    case VkLeftButton:
        mask = XCB_KEY_BUT_MASK_BUTTON_1;
        break;
    case VkShift:
        mask = XCB_KEY_BUT_MASK_SHIFT;
        break;
    case VkControl:
        mask = XCB_KEY_BUT_MASK_CONTROL;
        break;
    case VkMenu:
        mask = XCB_KEY_BUT_MASK_MOD_1;
        break;
    default:
        return IsKeyDownInKeymap(virtualKey) ? KeyDownBit : 0;
    }
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return 0;
    xcb_generic_error_t* error = nullptr;
    const X11::XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection->Raw(), xcb_query_pointer(connection->Raw(), connection->Root()), &error));
    if (!Succeeded(*connection, error) || !reply)
        return 0;
    return (reply->mask & mask) ? KeyDownBit : 0;
}

NativeHandle NativeMethods::WindowFromPoint(const QPoint& point)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return 0;
    const xcb_window_t root = connection->Root();
    xcb_window_t current = root;
    // Each step names the child of the current window that holds the point,
    // the input region included; a window without such a child is the answer.
    for (int depth = 0; depth < 64; ++depth) {
        xcb_generic_error_t* error = nullptr;
        const X11::XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
            connection->Raw(),
            xcb_translate_coordinates(connection->Raw(), root, current, static_cast<int16_t>(point.x()),
                                      static_cast<int16_t>(point.y())),
            &error));
        if (!Succeeded(*connection, error) || !reply)
            return 0;
        if (reply->child == XCB_WINDOW_NONE)
            return current;
        current = reply->child;
    }
    return current;
}

bool NativeMethods::SetCursorPos(const QPoint& point)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return false;
    const xcb_void_cookie_t cookie =
        xcb_warp_pointer_checked(connection->Raw(), XCB_NONE, connection->Root(), 0, 0, 0, 0,
                                 static_cast<int16_t>(point.x()), static_cast<int16_t>(point.y()));
    return Succeeded(*connection, xcb_request_check(connection->Raw(), cookie));
}

bool NativeMethods::mouse_event(quint32 flags, int /*dx*/, int /*dy*/, int data, quintptr /*extraInfo*/)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return false;
    const bool vertical = (flags & MouseEventfWheel) != 0;
    const bool horizontal = (flags & MouseEventfHWheel) != 0;
    if (vertical == horizontal) {
        t_lastError = NativeError::InvalidArgument;
        return false;
    }
    if (!connection->HasExtension(X11::XcbExtension::XTest)) {
        t_lastError = NativeError::ExtensionMissing;
        return false;
    }
    const X11::WheelClicks clicks = X11::WheelClicksFor(horizontal, data);
    xcb_connection_t* raw = connection->Raw();
    xcb_void_cookie_t last{};
    for (int i = 0; i < clicks.Count; ++i) {
        xcb_test_fake_input(raw, XCB_BUTTON_PRESS, clicks.Button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        last = xcb_test_fake_input_checked(raw, XCB_BUTTON_RELEASE, clicks.Button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    if (clicks.Count == 0)
        return Flush();
    return Succeeded(*connection, xcb_request_check(raw, last));
}

int NativeMethods::GetSystemMetrics(int index)
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return 0;
    switch (index) {
    case SmXVirtualScreen:
    case SmYVirtualScreen:
        return 0; // the root window starts at the origin
    case SmCxVirtualScreen:
        return connection->Screen()->width_in_pixels;
    case SmCyVirtualScreen:
        return connection->Screen()->height_in_pixels;
    default:
        t_lastError = NativeError::InvalidArgument;
        return 0;
    }
}

quint32 NativeMethods::GetDpiForSystem()
{
    const LastErrorKeeper keeper;
    constexpr quint32 defaultDpi = 96;
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return defaultDpi;
    const auto resources = GetPropertyText(connection->Root(), QByteArrayLiteral("RESOURCE_MANAGER"));
    if (!resources)
        return defaultDpi;
    const std::optional<double> dpi = X11::XftDpi::Parse(*resources);
    const int rounded = dpi ? Core::SaturatingRoundToInt(*dpi) : 0;
    return rounded > 0 ? static_cast<quint32>(rounded) : defaultDpi;
}

std::optional<QList<MonitorInfoEx>> NativeMethods::GetMonitors()
{
    X11::XcbConnection* connection = BeginCall();
    if (!connection)
        return std::nullopt;
    xcb_connection_t* raw = connection->Raw();
    // All asked before any answer is awaited: one wait instead of three, and
    // the overlay places its bars from this before its first frame.
    const WorkAreaQuestion workAreaAsked = AskWorkArea(*connection);
    const std::optional<xcb_randr_get_monitors_cookie_t> monitorsAsked =
        connection->RandrVersion() < 105 ? std::nullopt
                                         : std::optional(xcb_randr_get_monitors(raw, connection->Root(), 1));
    const std::optional<QRect> workArea = CurrentWorkArea(*connection, workAreaAsked);
    t_lastError = NativeError::Success;

    QList<MonitorInfoEx> monitors;
    if (!monitorsAsked) {
        MonitorInfoEx screen;
        screen.Monitor = QRect(0, 0, connection->Screen()->width_in_pixels, connection->Screen()->height_in_pixels);
        screen.Work = WorkAreaOf(screen.Monitor, workArea);
        screen.Flags = MonitorInfoFlagPrimary;
        monitors.append(screen);
        return monitors;
    }

    xcb_generic_error_t* error = nullptr;
    const X11::XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(raw, *monitorsAsked, &error));
    if (!Succeeded(*connection, error))
        return std::nullopt;
    if (!reply) {
        t_lastError = NativeError::NoReply;
        return std::nullopt;
    }

    QList<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        MonitorInfoEx monitor;
        monitor.Monitor = QRect(info.x, info.y, info.width, info.height);
        monitor.Work = WorkAreaOf(monitor.Monitor, workArea);
        monitor.Flags = info.primary ? MonitorInfoFlagPrimary : 0;
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(it.data);
        for (int i = 0; i < xcb_randr_monitor_info_outputs_length(it.data); ++i)
            monitor.Outputs.append(outputs[i]);
        monitors.append(monitor);
        names.append(xcb_get_atom_name(raw, info.name));
    }
    for (qsizetype i = 0; i < monitors.size(); ++i)
        monitors[i].DeviceName = AtomName(*connection, names.at(i));
    // X allows a desktop without a primary output; then the first monitor is
    // primary, as for Qt.
    const bool anyPrimary = std::any_of(monitors.cbegin(), monitors.cend(), [](const MonitorInfoEx& monitor) {
        return (monitor.Flags & MonitorInfoFlagPrimary) != 0;
    });
    if (!anyPrimary && !monitors.isEmpty())
        monitors.first().Flags |= MonitorInfoFlagPrimary;
    return monitors;
}

std::optional<int> NativeMethods::GetDisplayFrequency(const MonitorInfoEx& monitor)
{
    const LastErrorKeeper keeper;
    X11::XcbConnection* connection = BeginCall();
    if (!connection || monitor.Outputs.isEmpty() || connection->RandrVersion() < 103)
        return std::nullopt;
    xcb_connection_t* raw = connection->Raw();
    const X11::XcbReply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(
            raw, xcb_randr_get_screen_resources_current(raw, connection->Root()), nullptr));
    if (!resources)
        return std::nullopt;
    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());

    for (const quint32 output : monitor.Outputs) {
        const X11::XcbReply<xcb_randr_get_output_info_reply_t> outputInfo(xcb_randr_get_output_info_reply(
            raw, xcb_randr_get_output_info(raw, output, resources->config_timestamp), nullptr));
        if (!outputInfo || outputInfo->crtc == XCB_NONE)
            continue;
        const X11::XcbReply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
            raw, xcb_randr_get_crtc_info(raw, outputInfo->crtc, resources->config_timestamp), nullptr));
        if (!crtc || crtc->mode == XCB_NONE)
            continue;
        for (int i = 0; i < modeCount; ++i) {
            if (modes[i].id != crtc->mode)
                continue;
            if (const auto rate = ModeRate(modes[i]))
                return Core::SaturatingRoundToInt(*rate);
        }
    }
    return std::nullopt;
}

} // namespace Ostrane::Platform
