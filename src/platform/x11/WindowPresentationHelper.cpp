#include "platform/windows/WindowPresentationHelper.h"

#include "base/logging/AppLogger.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/ToolkitConnection.h"
#include "platform/x11/X11WindowOps.h"
#include "platform/x11/XcbConnection.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <limits>
#include <memory>

namespace Ostrane::Services {

using Core::AppLogger;
using Platform::NativeHandle;
using Platform::NativeMethods;
using Platform::X11::X11WindowOps;

namespace {

const QByteArray OpacityProperty = QByteArrayLiteral("_NET_WM_WINDOW_OPACITY");
constexpr quint32 IconicState = 3;
constexpr quint32 SourcePager = 2;

Platform::X11::XcbConnection* Connection()
{
    Platform::X11::ToolkitConnection::Sync();
    return NativeMethods::ThreadConnection();
}

void RunGuarded(const WindowPresentationHelper::Action& action)
{
    if (!action)
        return;
    try {
        action();
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("WindowPresentationHelper: 回调异常。"), error);
    }
}

// Counts the window's update requests: the first asks for a second frame,
// the second reveals. The frames only pace the reveal: a widget window
// repaints all of itself on each update request, though its first exposure
// has painted it already, so the two requests stop here. A request that
// comes before the window manager has mapped the window is no frame, as
// nothing has drawn yet: the count starts again with the exposure.
class FrameWatcher final : public QObject
{
public:
    FrameWatcher(QWindow* window, std::function<void()> onSecondFrame)
        : QObject(window)
        , m_onSecondFrame(std::move(onSecondFrame))
    {
        window->installEventFilter(this);
        window->requestUpdate();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && m_awaitingExposure && window->isExposed()) {
            m_awaitingExposure = false;
            window->requestUpdate();
        } else if (event->type() == QEvent::UpdateRequest && m_frames < 2) {
            if (!window->isExposed()) {
                m_awaitingExposure = true;
            } else if (++m_frames == 1) {
                window->requestUpdate();
            } else {
                // Once this frame is over.
                QTimer::singleShot(0, this, [this] {
                    m_onSecondFrame();
                    deleteLater();
                });
            }
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_onSecondFrame;
    int m_frames = 0;
    bool m_awaitingExposure = false;
};

} // namespace

bool WindowPresentationHelper::TrySetCloaked(QWidget* window, bool cloaked)
{
    if (!window || window->internalWinId() == 0)
        return false;
    Platform::X11::XcbConnection* connection = Connection();
    if (!connection || !Platform::WindowHelper::HasCompositor())
        return false;
    const auto id = static_cast<xcb_window_t>(window->internalWinId());
    if (cloaked)
        return X11WindowOps::SetCardinalProperty(*connection, id, OpacityProperty, {0});
    // Back to the opacity the widget asks for.
    const qreal opacity = window->windowOpacity();
    if (opacity >= 1.0)
        return X11WindowOps::DeleteProperty(*connection, id, OpacityProperty);
    const auto value = static_cast<quint32>(std::floor(opacity * std::numeric_limits<quint32>::max()));
    return X11WindowOps::SetCardinalProperty(*connection, id, OpacityProperty, {value});
}

void WindowPresentationHelper::ShowSmoothly(QWidget* window, Action afterReveal, Action beforeReveal, bool activate,
                                            RevealGate revealGate, int fallbackMs)
{
    if (!window)
        return;
    if (window->isVisible()) {
        RunGuarded(beforeReveal);
        BringToForeground(window);
        RunGuarded(afterReveal);
        return;
    }

    // Cloaked before the first map, so not even the empty window shows.
    const NativeHandle hwnd = window->winId();
    if (hwnd == 0) {
        window->show();
        RunGuarded(beforeReveal);
        if (activate)
            window->activateWindow();
        RunGuarded(afterReveal);
        return;
    }
    TrySetCloaked(window, true);
    window->show();

    QPointer<QWidget> target(window);
    auto revealed = std::make_shared<bool>(false);
    const Action reveal = [target, revealed, activate, hwnd, beforeReveal = std::move(beforeReveal),
                           afterReveal = std::move(afterReveal)] {
        if (*revealed || !target)
            return;
        *revealed = true;
        RunGuarded(beforeReveal);
        TrySetCloaked(target, false);
        // A menu opened on the window before its first frame came is the
        // user's already: raising the window now would bury it.
        if (activate && QApplication::activePopupWidget() == nullptr) {
            target->activateWindow();
            BringNativeToForeground(hwnd);
        }
        RunGuarded(afterReveal);
    };

    if (revealGate) {
        QTimer::singleShot(fallbackMs, window, [reveal, revealed, fallbackMs] {
            if (*revealed)
                return;
            AppLogger::Warn(u"WindowPresentationHelper: 门控揭开超时，走 " + QString::number(fallbackMs) +
                            u"ms 保险揭开");
            reveal();
        });
        try {
            revealGate(reveal);
        } catch (const std::exception& error) {
            AppLogger::Error(QStringLiteral("WindowPresentationHelper: 回调异常。"), error);
        }
        return;
    }

    QWindow* handle = window->windowHandle();
    if (!handle) {
        reveal();
        return;
    }
    new FrameWatcher(handle, reveal);
    QTimer::singleShot(FrameFallbackMs, window, reveal);
}

void WindowPresentationHelper::BringToForeground(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->activateWindow();
    BringNativeToForeground(window->winId());
}

bool WindowPresentationHelper::BringNativeToForeground(NativeHandle hwnd)
{
    Platform::X11::XcbConnection* connection = hwnd ? Connection() : nullptr;
    if (!connection)
        return false;
    const auto id = static_cast<xcb_window_t>(hwnd);
    const QList<quint32> state = X11WindowOps::Property32(*connection, id, QByteArrayLiteral("WM_STATE"));
    if (!state.isEmpty() && state.first() == IconicState)
        xcb_map_window(connection->Raw(), id);
    if (!X11WindowOps::ClientListStacking(*connection)) {
        // No window manager: raise and focus it ourselves.
        X11WindowOps::Raise(*connection, id);
        xcb_set_input_focus(connection->Raw(), XCB_INPUT_FOCUS_POINTER_ROOT, id, XCB_CURRENT_TIME);
        return X11WindowOps::Exists(*connection, id);
    }
    return X11WindowOps::SendRootMessage(*connection, id, QByteArrayLiteral("_NET_ACTIVE_WINDOW"),
                                         {SourcePager, XCB_CURRENT_TIME, 0, 0, 0});
}

} // namespace Ostrane::Services
