#include "longscroll/windows/NativeLongScrollOverlay.h"

#include "base/logging/AppLogger.h"
#include "platform/messaging/MessageOnlyWindow.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/native/NativeMethods.h"
#include "platform/native/TimeoutError.h"
#include "platform/x11/X11LayeredWindow.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbPendingChecks.h"

#include <QUuid>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace Ostrane::LongScroll {

namespace {

using Core::AppLogger;
using Platform::X11::X11LayeredWindow;
using Platform::X11::X11WindowOps;
using Platform::X11::XcbConnection;

QByteArray FreshClassName(const char* prefix)
{
    return QByteArray(prefix) + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
}

bool Contains(const QRect& rect, const QPoint& point)
{
    return rect.x() <= point.x() && point.x() < rect.x() + rect.width() && rect.y() <= point.y() &&
           point.y() < rect.y() + rect.height();
}

QRect AtLeastOnePixel(const QRect& rect)
{
    return QRect(rect.x(), rect.y(), std::max(1, rect.width()), std::max(1, rect.height()));
}

// The frame: a plain window of the server's visual in the frame colour,
// cut to its outline by the bounding region. Its requests go out without
// waiting; Confirm takes their answers.
class FrameWindow
{
public:
    FrameWindow(XcbConnection& connection, const QByteArray& wmClass, const QRect& rect)
        : m_connection(connection)
        , m_window(xcb_generate_id(connection.Raw()))
        , m_pending(connection.Raw())
    {
        const quint32 values[] = {NativeLongScrollOverlay::FrameColor, 0, 1};
        const quint32 mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT;
        m_pending.Add(xcb_create_window_checked(connection.Raw(), XCB_COPY_FROM_PARENT, m_window, connection.Root(),
                                                int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                                                uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                                connection.Screen()->root_visual, mask, values));
        X11WindowOps::QueuePassiveSetup(connection, m_window, wmClass, m_pending);
    }
    ~FrameWindow()
    {
        xcb_destroy_window(m_connection.Raw(), m_window);
        xcb_flush(m_connection.Raw());
    }
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    xcb_window_t Id() const { return m_window; }
    // Its outline, sent with the window's other requests; false without
    // the Shape extension.
    bool QueueOutline(const QRegion& region)
    {
        return X11WindowOps::QueueBoundingRegion(m_connection, m_window, region, m_pending);
    }
    bool Confirm() { return m_pending.CheckAll(); }

private:
    XcbConnection& m_connection;
    xcb_window_t m_window;
    Platform::X11::XcbPendingChecks m_pending;
};

} // namespace

struct NativeLongScrollOverlay::Windows
{
    XcbConnection* Connection = nullptr;
    std::array<std::unique_ptr<X11LayeredWindow>, 4> Masks;
    std::unique_ptr<FrameWindow> Frame;
    QSize AppliedSize;
    FrameStyle AppliedStyle = FrameStyle::Dashed;
};

// ---- geometry

QRect NativeLongScrollOverlay::NormalizeRegion(const QRect& region)
{
    if (region.width() <= 0 || region.height() <= 0)
        return QRect(100, 100, 320, 240);
    return region;
}

QRect NativeLongScrollOverlay::ChooseMonitor(const QRect& region, const QList<QRect>& monitors,
                                             const QRect& virtualScreen)
{
    const QPoint centre(region.x() + region.width() / 2, region.y() + region.height() / 2);
    for (const QRect& monitor : monitors) {
        if (Contains(monitor, centre))
            return monitor;
    }
    for (const QRect& monitor : monitors) {
        if (monitor.intersects(region))
            return monitor;
    }
    return virtualScreen;
}

std::array<QRect, 4> NativeLongScrollOverlay::ComputeMaskRects(const QRect& m, const QRect& r)
{
    std::array<QRect, 4> masks;
    masks[Top] = QRect(m.x(), m.y(), m.width(), std::max(0, r.y() - m.y()));
    masks[Bottom] = QRect(m.x(), r.y() + r.height(), m.width(), std::max(0, m.y() + m.height() - r.y() - r.height()));
    masks[Left] = QRect(m.x(), r.y(), std::max(0, r.x() - m.x()), r.height());
    masks[Right] = QRect(r.x() + r.width(), r.y(), std::max(0, m.x() + m.width() - r.x() - r.width()), r.height());
    return masks;
}

NativeLongScrollOverlay::ShiftBounds
NativeLongScrollOverlay::ComputeShiftBounds(ScrollAxis axis, int direction, const QRect& region, const QRect& monitor)
{
    const bool vertical = axis == ScrollAxis::Vertical;
    const int length = vertical ? region.height() : region.width();
    const int keep = std::clamp(length, 1, 32);
    const int nearEnd = vertical ? region.y() : region.x();
    const int farEnd = nearEnd + length;
    const int monitorNear = vertical ? monitor.y() : monitor.x();
    const int monitorFar = monitorNear + (vertical ? monitor.height() : monitor.width());
    if (direction >= 0)
        return {keep - length, monitorFar - farEnd};
    return {monitorNear - nearEnd, length - keep};
}

int NativeLongScrollOverlay::ClampShift(ScrollAxis axis, int direction, const QRect& region, const QRect& monitor,
                                        int shift)
{
    const ShiftBounds bounds = ComputeShiftBounds(axis, direction, region, monitor);
    // A region partly off its monitor can cross the bounds: no shift then.
    if (bounds.Lower > bounds.Upper)
        return 0;
    return std::max(bounds.Lower, std::min(shift, bounds.Upper));
}

QRect NativeLongScrollOverlay::ShiftedFrame(const QRect& frame, ScrollAxis axis, int direction, int shift)
{
    QRect shifted = frame;
    if (axis == ScrollAxis::Vertical) {
        if (direction >= 0) {
            shifted.setHeight(std::max(1, frame.height() + shift));
        } else {
            shifted.moveTop(frame.y() + shift);
            shifted.setHeight(std::max(1, frame.height() - shift));
        }
    } else if (direction >= 0) {
        shifted.setWidth(std::max(1, frame.width() + shift));
    } else {
        shifted.moveLeft(frame.x() + shift);
        shifted.setWidth(std::max(1, frame.width() - shift));
    }
    return shifted;
}

QRegion NativeLongScrollOverlay::BuildFrameRegion(const QSize& size, FrameStyle style, int t)
{
    const int w = size.width();
    const int h = size.height();
    // Rectangles as left, top, right, bottom.
    const auto add = [](QRegion& region, int left, int top, int right, int bottom) {
        if (right > left && bottom > top)
            region += QRect(left, top, right - left, bottom - top);
    };
    QRegion region;
    if (style == FrameStyle::Dashed) {
        // Each edge on its own, its dashes in order, then the four joined: a
        // region grows cheaply only at its end, and a frame has hundreds.
        std::array<QRegion, 4> edges;
        for (int o = 0; o < w; o += 6) {
            const int e = o + std::min(4, w - o);
            add(edges[0], o, 0, e, t);
            add(edges[1], o, std::max(0, h - t), e, h);
        }
        for (int o = 0; o < h; o += 6) {
            const int e = o + std::min(4, h - o);
            add(edges[2], 0, o, t, e);
            add(edges[3], std::max(0, w - t), o, w, e);
        }
        return edges[0] + edges[1] + edges[2] + edges[3];
    }
    if (w <= 0 || h <= 0 || t <= 0)
        return region;
    region = QRegion(0, 0, w, h);
    const int left = std::min(w, t);
    const int top = std::min(h, t);
    const QRect inner(left, top, std::max(left, w - t) - left, std::max(top, h - t) - top);
    if (!inner.isEmpty())
        region -= inner;
    return region;
}

// ---- life

NativeLongScrollOverlay::NativeLongScrollOverlay(const QRect& region, ScrollAxis axis)
    : m_maskClassName(FreshClassName("OZT_LongScrollMask_"))
    , m_frameClassName(FreshClassName("OZT_LongScrollFrame_"))
    , m_region(NormalizeRegion(region))
    , m_axis(axis)
{
    m_monitor = ChooseMonitor(m_region, Platform::MonitorHelper::GetMonitorRects(),
                              Platform::MonitorHelper::GetVirtualScreenRect());
    m_masks = ComputeMaskRects(m_monitor, m_region);
    m_frame = m_region.adjusted(-FrameInflate, -FrameInflate, FrameInflate, FrameInflate);
    m_finishedFuture = m_finished.get_future();
    m_thread = std::thread([this] { PumpThreadMain(); });
}

NativeLongScrollOverlay::~NativeLongScrollOverlay()
{
    Dispose();
}

bool NativeLongScrollOverlay::OnOverlayThread() const
{
    return m_threadIdKnown.load() && std::this_thread::get_id() == m_threadId;
}

void NativeLongScrollOverlay::PumpThreadMain()
{
    // The kernel keeps 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), ThreadName().left(15).constData());
    m_threadId = std::this_thread::get_id();
    m_threadIdKnown = true;
    XcbConnection* connection = nullptr;
    try {
        connection = Platform::NativeMethods::ThreadConnection();
        const int wakeUp = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (connection && wakeUp >= 0) {
            const std::lock_guard guard(m_queueLock);
            m_wakeUp = wakeUp;
            m_pumpAlive = true;
        } else if (wakeUp >= 0) {
            ::close(wakeUp);
        }
        if (!connection) {
            AppLogger::Warn(QStringLiteral("NativeLongScrollOverlay: 无法连接 X 服务器"));
        } else {
            // Show's look-ups, kept by the connection, are made while the
            // thread starts rather than while the windows appear.
            (void)connection->HasExtension(Platform::X11::XcbExtension::Shape);
            (void)X11WindowOps::HasCompositor(*connection);
        }
    } catch (...) {
    }
    {
        const std::lock_guard guard(m_readyLock);
        m_ready = true;
    }
    m_readyChanged.notify_all();

    bool quit = !m_pumpAlive;
    while (!quit) {
        {
            // A dispose may come before the pump could take its message.
            const std::lock_guard guard(m_queueLock);
            if (m_quitRequested)
                break;
        }
        pollfd fds[2] = {{m_wakeUp, POLLIN, 0}, {connection->FileDescriptor(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            eventfd_t value = 0;
            (void)eventfd_read(m_wakeUp, &value);
        }
        // The windows select no events; whatever arrives is dropped.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection->Raw()))
            free(event);
        if (connection->ConnectionError() != 0)
            break;
        for (;;) {
            Message message;
            {
                const std::lock_guard guard(m_queueLock);
                if (m_messages.empty())
                    break;
                message = m_messages.front();
                m_messages.pop_front();
            }
            try {
                if (message == Message::Invoke) {
                    DrainQueue();
                } else if (message == Message::Redraw) {
                    m_redrawPending = 0;
                    ApplySelectionShift();
                } else {
                    quit = true;
                    break;
                }
            } catch (...) {
                // One message's failure leaves the pump running.
            }
        }
    }
    {
        const std::lock_guard guard(m_queueLock);
        m_pumpAlive = false;
        m_actions.clear();
        if (m_wakeUp >= 0)
            ::close(m_wakeUp);
        m_wakeUp = -1;
    }
    m_windows.reset();
    Platform::NativeMethods::CloseThreadConnection();
    m_finished.set_value();
}

bool NativeLongScrollOverlay::PostToThread(Message message)
{
    const std::lock_guard guard(m_queueLock);
    if (!m_pumpAlive || m_wakeUp < 0)
        return false;
    m_messages.push_back(message);
    return eventfd_write(m_wakeUp, 1) == 0;
}

void NativeLongScrollOverlay::DrainQueue()
{
    for (;;) {
        std::function<void()> action;
        {
            const std::lock_guard guard(m_queueLock);
            if (m_actions.empty())
                return;
            action = std::move(m_actions.front());
            m_actions.pop_front();
        }
        // An error of an unwaited action ends this drain; the rest run at
        // the next invoke message.
        action();
    }
}

void NativeLongScrollOverlay::RunOnOverlayThread(std::function<void()> action, bool wait, int timeoutMs,
                                                 bool evenWhileClosing)
{
    if (!action || m_windowsDestroyed.load() || (m_disposeStarted.load() && !evenWhileClosing))
        return;
    if (OnOverlayThread()) {
        action();
        return;
    }
    if (!wait) {
        {
            const std::lock_guard guard(m_queueLock);
            m_actions.push_back(std::move(action));
        }
        (void)PostToThread(Message::Invoke);
        return;
    }
    auto item = std::make_shared<Platform::Detail::InvokeItemOf<void>>(std::move(action));
    {
        const std::lock_guard guard(m_queueLock);
        m_actions.push_back([item] { item->Run(); });
    }
    if (!PostToThread(Message::Invoke))
        throw Platform::InvalidOperationError(QStringLiteral("NativeLongScrollOverlay 无法投递线程消息。"));
    if (!item->WaitDone(timeoutMs))
        throw Platform::TimeoutError(QStringLiteral("NativeLongScrollOverlay 调用超时。"));
    item->RethrowError();
}

void NativeLongScrollOverlay::Show()
{
    if (IsUnavailable())
        return;
    if (!WaitUntilReady(ReadyTimeoutMs))
        throw Platform::TimeoutError(QStringLiteral("NativeLongScrollOverlay 消息泵未就绪。"));
    RunOnOverlayThread([this] { CreateWindows(); }, true);
}

bool NativeLongScrollOverlay::WaitUntilReady(int timeoutMs)
{
    std::unique_lock lock(m_readyLock);
    return m_readyChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_ready; });
}

void NativeLongScrollOverlay::BringToTop(const QList<Platform::NativeHandle>& stayBelow)
{
    if (IsUnavailable())
        return;
    {
        const std::lock_guard lock(m_readyLock);
        if (!m_ready)
            return;
    }
    RunOnOverlayThread([this, stayBelow] { RaiseWindows(stayBelow); }, true);
}

int NativeLongScrollOverlay::ShiftSelection(ScrollAxis axis, int shift)
{
    if (IsUnavailable() || !m_threadIdKnown.load())
        return 0;
    m_axis = axis;
    int clamped = 0;
    {
        const std::lock_guard guard(m_geometryLock);
        clamped = ClampShift(axis, m_shiftDirection.load(), m_region, m_monitor, shift);
        m_shift = clamped;
    }
    RequestRedraw();
    return clamped;
}

int NativeLongScrollOverlay::GetSelectionShift(ScrollAxis axis) const
{
    return axis == m_axis.load() ? m_shift.load() : 0;
}

void NativeLongScrollOverlay::ResetSelection(ScrollAxis axis)
{
    ShiftSelection(axis, 0);
}

void NativeLongScrollOverlay::CommitCrop(ScrollAxis axis, int a, int b)
{
    if (IsUnavailable() || !m_threadIdKnown.load())
        return;
    if (a == 0 && b == 0) {
        ShiftSelection(axis, 0);
        return;
    }
    m_axis = axis;
    {
        const std::lock_guard guard(m_geometryLock);
        if (axis == ScrollAxis::Vertical) {
            m_region.adjust(0, a, 0, -b);
            m_frame.adjust(0, a, 0, -b);
            m_masks[Top].setHeight(m_masks[Top].height() + a);
            m_masks[Bottom].adjust(0, -b, 0, 0);
            m_masks[Left].adjust(0, a, 0, -b);
            m_masks[Right].adjust(0, a, 0, -b);
        } else {
            m_region.adjust(a, 0, -b, 0);
            m_frame.adjust(a, 0, -b, 0);
            m_masks[Left].setWidth(m_masks[Left].width() + a);
            m_masks[Right].adjust(-b, 0, 0, 0);
        }
        m_shift = 0;
    }
    RequestRedraw();
}

void NativeLongScrollOverlay::RequestRedraw()
{
    if (m_redrawPending.exchange(1) == 0 && !PostToThread(Message::Redraw))
        m_redrawPending = 0;
}

QRect NativeLongScrollOverlay::Region() const
{
    const std::lock_guard guard(m_geometryLock);
    return m_region;
}

std::array<QRect, 4> NativeLongScrollOverlay::MaskRects() const
{
    const std::lock_guard guard(m_geometryLock);
    return m_masks;
}

QRect NativeLongScrollOverlay::FrameRect() const
{
    const std::lock_guard guard(m_geometryLock);
    return m_frame;
}

QList<Platform::NativeHandle> NativeLongScrollOverlay::WindowIds()
{
    QList<Platform::NativeHandle> ids;
    RunOnOverlayThread(
        [this, &ids] {
            if (!m_windows)
                return;
            for (const auto& mask : m_windows->Masks) {
                if (mask)
                    ids.append(mask->Id());
            }
            if (m_windows->Frame)
                ids.append(m_windows->Frame->Id());
        },
        true);
    return ids;
}

Platform::NativeHandle NativeLongScrollOverlay::FrameWindowId()
{
    Platform::NativeHandle id = 0;
    RunOnOverlayThread(
        [this, &id] {
            if (m_windows && m_windows->Frame)
                id = m_windows->Frame->Id();
        },
        true);
    return id;
}

// ---- overlay thread

void NativeLongScrollOverlay::CreateWindows()
{
    if (m_windowsCreated.load())
        return;
    XcbConnection* connection = Platform::NativeMethods::ThreadConnection();
    if (!connection)
        throw Platform::InvalidOperationError(QStringLiteral("NativeLongScrollOverlay: 无 X 连接"));
    auto windows = std::make_unique<Windows>();
    windows->Connection = connection;
    const std::array<QRect, 4> masks = MaskRects();
    const QRect frame = FrameRect();

    // Every window's requests go out at once; the raise's round trip
    // answers them all before they are confirmed.
    if (X11LayeredWindow::CompositorRunning()) {
        for (int i = 0; i < 4; ++i) {
            const QRect& rect = masks[i];
            if (rect.width() <= 0 || rect.height() <= 0)
                continue;
            QString error;
            std::unique_ptr<X11LayeredWindow> mask = X11LayeredWindow::Begin(m_maskClassName, rect, error);
            if (!mask) {
                WarnMaskFailed(error);
                continue;
            }
            // Black at alpha 86, premultiplied.
            mask->SetSolidColor(quint32(MaskAlpha) << 24);
            mask->Show();
            windows->Masks[i] = std::move(mask);
        }
    } else {
        AppLogger::Info(QStringLiteral("NativeLongScrollOverlay: 没有合成器，不显示遮罩，只显示边框。"));
    }

    bool outlineSent = false;
    if (frame.width() > 0 && frame.height() > 0) {
        windows->Frame = std::make_unique<FrameWindow>(*connection, m_frameClassName, frame);
        outlineSent = windows->Frame->QueueOutline(BuildFrameRegion(frame.size(), FrameStyle::Dashed));
        xcb_map_window(connection->Raw(), windows->Frame->Id());
    }
    m_windows = std::move(windows);
    RaiseWindows();

    for (auto& mask : m_windows->Masks) {
        QString error;
        if (mask && !mask->Confirm(error)) {
            WarnMaskFailed(error);
            mask.reset();
        }
    }
    // A refused frame is not reported: the masks and the run go on, and
    // the next redraw sends its outline again.
    if (m_windows->Frame && m_windows->Frame->Confirm() && outlineSent)
        RecordFrameRegion(frame.size(), FrameStyle::Dashed);
    m_windowsCreated = true;
}

void NativeLongScrollOverlay::WarnMaskFailed(const QString& error)
{
    AppLogger::Warn(QStringLiteral("NativeLongScrollOverlay: 遮罩窗口创建失败 ") + error);
}

void NativeLongScrollOverlay::ApplyFrameRegion(const QSize& size, FrameStyle style)
{
    if (!m_windows || !m_windows->Frame || size.width() <= 0 || size.height() <= 0)
        return;
    if (size == m_windows->AppliedSize && style == m_windows->AppliedStyle)
        return;
    if (X11WindowOps::SetBoundingRegion(*m_windows->Connection, m_windows->Frame->Id(), BuildFrameRegion(size, style)))
        RecordFrameRegion(size, style);
}

void NativeLongScrollOverlay::RecordFrameRegion(const QSize& size, FrameStyle style)
{
    m_windows->AppliedSize = size;
    m_windows->AppliedStyle = style;
    m_appliedStyle = style;
}

void NativeLongScrollOverlay::ApplySelectionShift()
{
    QRect frame;
    int shift = 0;
    const ScrollAxis axis = m_axis.load();
    const int direction = m_shiftDirection.load();
    {
        // Under the lock with the frame: a crop or shift made meanwhile is
        // never overwritten by this older value.
        const std::lock_guard guard(m_geometryLock);
        shift = ClampShift(axis, direction, m_region, m_monitor, m_shift.load());
        m_shift = shift;
        frame = m_frame;
    }
    if (m_windows)
        MoveWindowsTogether(AtLeastOnePixel(ShiftedFrame(frame, axis, direction, shift)),
                            shift == 0 ? FrameStyle::Dashed : FrameStyle::Solid);
    m_lastAppliedShift = shift;
    ++m_appliedRedraws;
}

void NativeLongScrollOverlay::MoveWindowsTogether(const QRect& frame, FrameStyle style)
{
    xcb_connection_t* raw = m_windows->Connection->Raw();
    const std::array<QRect, 4> masks = MaskRects();
    const auto configure = [raw](xcb_window_t window, const QRect& rect) {
        const quint32 values[] = {quint32(rect.x()), quint32(rect.y()), quint32(rect.width()), quint32(rect.height())};
        xcb_configure_window(
            raw, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
            values);
    };
    // The outline first: a compositor that reads the frame's shape when it
    // sees the window resized then reads the new one.
    ApplyFrameRegion(frame.size(), style);
    if (m_windows->Frame)
        configure(m_windows->Frame->Id(), frame);
    for (int i = 0; i < 4; ++i) {
        if (const auto& mask = m_windows->Masks[i])
            configure(xcb_window_t(mask->Id()), AtLeastOnePixel(masks[i]));
    }
    xcb_flush(raw);
}

void NativeLongScrollOverlay::RaiseWindows(const QList<Platform::NativeHandle>& stayBelow)
{
    if (!m_windows)
        return;
    XcbConnection& connection = *m_windows->Connection;
    xcb_connection_t* raw = connection.Raw();
    QList<xcb_window_t> windows;
    for (const auto& mask : m_windows->Masks) {
        if (mask)
            windows.append(xcb_window_t(mask->Id()));
    }
    if (m_windows->Frame)
        windows.append(m_windows->Frame->Id());
    xcb_window_t lowest = XCB_NONE;
    if (!stayBelow.isEmpty()) {
        const QList<xcb_window_t> children = X11WindowOps::RootChildren(connection);
        qsizetype lowestIndex = children.size();
        for (const Platform::NativeHandle handle : stayBelow) {
            const xcb_window_t top = handle ? X11WindowOps::RootChildAncestor(connection, xcb_window_t(handle)) : 0;
            const qsizetype index = top ? children.indexOf(top) : -1;
            if (index >= 0 && index < lowestIndex) {
                lowestIndex = index;
                lowest = top;
            }
        }
    }
    const quint32 above[] = {XCB_STACK_MODE_ABOVE};
    for (const xcb_window_t window : windows) {
        if (lowest != XCB_NONE) {
            const quint32 below[] = {lowest, XCB_STACK_MODE_BELOW};
            xcb_configure_window(raw, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, below);
        } else {
            xcb_configure_window(raw, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        }
    }
    // The answer makes sure the server has restacked before the caller
    // raises its own windows over these.
    free(xcb_get_input_focus_reply(raw, xcb_get_input_focus(raw), nullptr));
}

void NativeLongScrollOverlay::DestroyWindows()
{
    if (!m_windows)
        return;
    // In reverse order of making: the frame, then the masks.
    m_windows->Frame.reset();
    for (int i = 3; i >= 0; --i)
        m_windows->Masks[i].reset();
    m_windows.reset();
}

void NativeLongScrollOverlay::Dispose()
{
    if (m_disposeStarted.exchange(1) != 0)
        return;
    bool ready = false;
    {
        const std::lock_guard lock(m_readyLock);
        ready = m_ready;
    }
    try {
        if (ready)
            RunOnOverlayThread([this] { DestroyWindows(); }, true, InvokeTimeoutMs, true);
    } catch (...) {
    }
    try {
        {
            const std::lock_guard guard(m_queueLock);
            m_quitRequested = true;
        }
        (void)PostToThread(Message::Quit);
    } catch (...) {
    }
    if (m_thread.joinable()) {
        if (m_finishedFuture.wait_for(std::chrono::milliseconds(JoinTimeoutMs)) != std::future_status::ready)
            AppLogger::Warn(QStringLiteral("NativeLongScrollOverlay: 覆盖层线程未按时结束"));
        // Joined even late: the thread still reads this object.
        m_thread.join();
    }
    m_windowsDestroyed = true;
    m_windowsCreated = false;
}

} // namespace Ostrane::LongScroll
