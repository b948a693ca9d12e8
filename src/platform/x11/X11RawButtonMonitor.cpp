#include "platform/x11/X11RawButtonMonitor.h"

#include "base/util/UniqueFd.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Ostrane::Platform {
namespace {

using Core::UniqueFd;
using X11::XcbReply;

// Enough for any real stacking of frames and client windows.
constexpr int MaxWindowDepth = 32;

} // namespace

struct X11RawButtonMonitor::Connection
{
    X11::XcbConnectionHandle Xcb;
    xcb_window_t Root = XCB_NONE;
    quint8 XInputOpcode = 0;
    UniqueFd Wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    // The slave devices of XTest: their input is injected.
    QSet<quint16> XTestDevices;
};

X11RawButtonMonitor::OpenResult X11RawButtonMonitor::Open(Selection selection)
{
    auto connection = std::make_unique<Connection>();
    if (!connection->Wake)
        return {nullptr, QStringLiteral("无法创建唤醒事件")};
    connection->Xcb.reset(xcb_connect(nullptr, nullptr));
    xcb_connection_t* c = connection->Xcb.get();
    if (xcb_connection_has_error(c))
        return {nullptr, QStringLiteral("无法连接 X 服务器")};

    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present)
        return {nullptr, QStringLiteral("X 服务器没有 XInput 扩展")};
    connection->XInputOpcode = extension->major_opcode;

    // Since 2.1 raw events are delivered to every selecting client, also while
    // another client holds a grab.
    const XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || (version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1)))
        return {nullptr, QStringLiteral("XInput 版本低于 2.1")};

    connection->Root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (selection == Selection::Mouse) {
        const XcbReply<xcb_input_xi_query_device_reply_t> devices(
            xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr));
        if (devices) {
            for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem > 0;
                 xcb_input_xi_device_info_next(&it)) {
                const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                      xcb_input_xi_device_info_name_length(it.data));
                if (name.contains("XTEST"))
                    connection->XTestDevices.insert(it.data->deviceid);
            }
        }
    }
    struct
    {
        xcb_input_event_mask_t Head;
        quint32 Bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           selection == Selection::Mouse
               ? quint32(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                         XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)
               : quint32(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS)};
    const xcb_void_cookie_t select = xcb_input_xi_select_events_checked(c, connection->Root, 1, &mask.Head);
    if (const XcbReply<xcb_generic_error_t> error{xcb_request_check(c, select)})
        return {nullptr,
                QStringLiteral("无法订阅 XInput2 原始按键事件，错误码：") + QString::number(error->error_code)};

    return {std::unique_ptr<X11RawButtonMonitor>(new X11RawButtonMonitor(std::move(connection))), {}};
}

X11RawButtonMonitor::X11RawButtonMonitor(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{}

X11RawButtonMonitor::~X11RawButtonMonitor() = default;

bool X11RawButtonMonitor::IsBroken() const
{
    return xcb_connection_has_error(m_connection->Xcb.get()) != 0;
}

void X11RawButtonMonitor::Interrupt()
{
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_connection->Wake.Get(), &one, sizeof one);
}

template<class Handler>
bool X11RawButtonMonitor::ReadEvents(std::optional<std::chrono::milliseconds> timeout, Handler&& handler)
{
    xcb_connection_t* c = m_connection->Xcb.get();
    if (xcb_connection_has_error(c))
        return false;

    // Events may already sit in xcb's queue; poll() would not see them.
    XcbReply<xcb_generic_event_t> event(xcb_poll_for_queued_event(c));
    if (!event) {
        std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(c), POLLIN, 0}, {m_connection->Wake.Get(), POLLIN, 0}}};
        const int wait = timeout ? static_cast<int>(std::max<qint64>(timeout->count(), 0)) : -1;
        int ready = -1;
        do {
            ready = ::poll(fds.data(), fds.size(), wait);
        } while (ready < 0 && errno == EINTR);
        if (fds[1].revents & POLLIN) {
            quint64 count = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_connection->Wake.Get(), &count, sizeof count);
            return false;
        }
        event.reset(xcb_poll_for_event(c));
    }

    for (; event; event.reset(xcb_poll_for_event(c))) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        if (generic->extension == m_connection->XInputOpcode)
            handler(*generic);
    }
    return !xcb_connection_has_error(c);
}

QList<RawLeftPress> X11RawButtonMonitor::WaitForLeftPresses(std::optional<std::chrono::milliseconds> timeout)
{
    QList<RawLeftPress> presses;
    ReadEvents(timeout, [&](const xcb_ge_generic_event_t& generic) {
        if (generic.event_type != XCB_INPUT_RAW_BUTTON_PRESS)
            return;
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(generic);
        if (IsLeftButton(raw.detail))
            presses.append(QueryPointer());
    });
    return presses;
}

QList<MouseHookEvent> X11RawButtonMonitor::WaitForMouseEvents(std::optional<std::chrono::milliseconds> timeout)
{
    QList<MouseHookEvent> events;
    ReadEvents(timeout, [&](const xcb_ge_generic_event_t& generic) {
        // Press, release and motion share the raw event's layout.
        const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(generic);
        MouseHookEvent event;
        event.Time = raw.time;
        event.Flags = m_connection->XTestDevices.contains(raw.sourceid) ? MouseHookEvent::FlagInjected : 0u;
        if (generic.event_type == XCB_INPUT_RAW_MOTION) {
            event.Message = MouseHookEvent::WmMouseMove;
            if (!events.isEmpty() && events.last().Message == MouseHookEvent::WmMouseMove)
                events.removeLast();
        } else if (generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS ||
                   generic.event_type == XCB_INPUT_RAW_BUTTON_RELEASE) {
            const bool press = generic.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
            constexpr int Notch = 120;
            const quint32 button = LogicalButton(raw.detail);
            switch (button) {
            case 1:
                event.Message = press ? MouseHookEvent::WmLButtonDown : MouseHookEvent::WmLButtonUp;
                break;
            case 2:
                event.Message = press ? MouseHookEvent::WmMButtonDown : MouseHookEvent::WmMButtonUp;
                break;
            case 3:
                event.Message = press ? MouseHookEvent::WmRButtonDown : MouseHookEvent::WmRButtonUp;
                break;
            case 4:
            case 5:
                if (!press)
                    return;
                event.Message = MouseHookEvent::WmMouseWheel;
                event.MouseData = quint32(quint16(qint16(button == 4 ? Notch : -Notch))) << 16;
                break;
            case 6:
            case 7:
                if (!press)
                    return;
                event.Message = MouseHookEvent::WmMouseHWheel;
                event.MouseData = quint32(quint16(qint16(button == 7 ? Notch : -Notch))) << 16;
                break;
            default:
                return;
            }
        } else {
            return;
        }
        event.Point = QueryRootPoint();
        events.append(event);
    });
    return events;
}

bool X11RawButtonMonitor::IsLeftButton(quint32 physicalButton)
{
    return LogicalButton(physicalButton) == 1;
}

quint32 X11RawButtonMonitor::LogicalButton(quint32 physicalButton)
{
    // Raw events carry the physical button; a left-handed mapping moves the
    // logical left button elsewhere.
    xcb_connection_t* c = m_connection->Xcb.get();
    const XcbReply<xcb_get_pointer_mapping_reply_t> mapping(
        xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr));
    if (!mapping)
        return physicalButton;
    const int length = xcb_get_pointer_mapping_map_length(mapping.get());
    const quint8* map = xcb_get_pointer_mapping_map(mapping.get());
    if (physicalButton == 0 || static_cast<int>(physicalButton) > length)
        return physicalButton;
    return map[physicalButton - 1];
}

QPoint X11RawButtonMonitor::QueryRootPoint()
{
    xcb_connection_t* c = m_connection->Xcb.get();
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_connection->Root), nullptr));
    return pointer ? QPoint(pointer->root_x, pointer->root_y) : QPoint();
}

RawLeftPress X11RawButtonMonitor::QueryPointer()
{
    RawLeftPress press;
    xcb_connection_t* c = m_connection->Xcb.get();
    xcb_window_t window = m_connection->Root;
    for (int depth = 0; depth < MaxWindowDepth; ++depth) {
        const XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr));
        if (!pointer)
            break; // the window went away meanwhile
        if (depth == 0)
            press.RootPoint = QPoint(pointer->root_x, pointer->root_y);
        if (pointer->child == XCB_NONE)
            break;
        window = pointer->child;
        press.WindowStack.append(window);
    }
    return press;
}

} // namespace Ostrane::Platform
