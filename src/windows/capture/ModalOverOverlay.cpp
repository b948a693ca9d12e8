#include "windows/capture/ModalOverOverlay.h"

#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11RootStackingWatch.h"
#include "windows/capture/CaptureWindow.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QTimer>
#include <QWindow>

namespace Ostrane::Windows {

using Platform::NativeHandle;
using Platform::WindowHelper;
using Platform::X11::RootChildEvent;
using Platform::X11::X11RootStackingWatch;

namespace {

// A window manager that never reparents the hidden window does not keep it
// hidden longer than this.
constexpr int ReleaseWaitMs = 1000;

} // namespace

ModalOverOverlay::ModalOverOverlay(CaptureWindow* overlay, QWidget& window)
    : m_overlay(overlay)
    , m_window(&window)
    , m_watched(&window)
{
    if (!overlay) {
        m_givenBack = true;
        return;
    }
    // New flags unmap a shown window; it comes back once it is placed.
    const bool shown = window.isVisible();
    const Qt::WindowFlags unmanaged = Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
    bool framed = false;
    if ((window.windowFlags() & unmanaged) != unmanaged) {
        // Asked before the new flags hide it: only then is it still framed.
        framed = shown && WindowHelper::IsFramedByWindowManager(NativeHandle(window.winId()));
        window.setWindowFlags(window.windowFlags() | unmanaged);
    }
    // Only a dialog blocks the overlay: a card may outlive this scope.
    if (qobject_cast<QDialog*>(&window)) {
        if (shown)
            window.hide();
        window.setWindowModality(Qt::WindowModal);
    }
    window.winId();
    if (QWindow* handle = window.windowHandle())
        handle->setTransientParent(overlay->windowHandle());
    overlay->LowerStayOnTop();
    window.installEventFilter(this);
    if (framed)
        ShowOnceReleased();
    else if (shown)
        window.show();
}

void ModalOverOverlay::ShowOnceReleased()
{
    // Shown again while the manager still holds it, the window would be
    // mapped inside the manager's hidden frame, which then takes it along:
    // not viewable, so it gets neither the keyboard nor the focus.
    X11RootStackingWatch* watch = X11RootStackingWatch::Instance();
    if (!watch) {
        m_window->show();
        return;
    }
    const NativeHandle handle = NativeHandle(m_window->winId());
    m_releaseToken = watch->Subscribe([this, handle](const RootChildEvent& event) {
        if (event.Type == RootChildEvent::Kind::Reparent && event.Window == handle)
            ShowReleased();
    });
    QTimer::singleShot(ReleaseWaitMs, this, [this] { ShowReleased(); });
}

void ModalOverOverlay::ShowReleased()
{
    if (!m_releaseToken)
        return;
    StopWaitingForRelease();
    if (m_window && !m_givenBack)
        m_window->show();
}

void ModalOverOverlay::StopWaitingForRelease()
{
    if (X11RootStackingWatch* watch = m_releaseToken ? X11RootStackingWatch::Instance() : nullptr)
        watch->Unsubscribe(m_releaseToken);
    m_releaseToken = 0;
}

ModalOverOverlay::~ModalOverOverlay()
{
    StopWaitingForRelease();
    if (m_window)
        m_window->removeEventFilter(this);
    GiveBack();
}

void ModalOverOverlay::Open(CaptureWindow* overlay, QDialog& dialog)
{
    auto* scope = new ModalOverOverlay(overlay, dialog);
    scope->setParent(&dialog);
    connect(&dialog, &QDialog::finished, scope, &QObject::deleteLater);
    dialog.open();
}

void ModalOverOverlay::UseOwnFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
}

bool ModalOverOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched) {
        if (event->type() == QEvent::Show) {
            // The keyboard can only be grabbed once the window is mapped:
            // right after show() has returned.
            QMetaObject::invokeMethod(
                this, [this] { TakeKeyboard(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Close) {
            // The focus moves on before the window unmaps: an unmapped focus
            // window would drop it to the root, where the window manager
            // hands it to a window of its own.
            if (m_overlay && !m_givenBack)
                m_overlay->activateWindow();
        } else if (event->type() == QEvent::Hide) {
            GiveBack();
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalOverOverlay::TakeKeyboard()
{
    if (!m_window || !m_window->isVisible() || m_givenBack)
        return;
    m_window->raise();
    m_window->activateWindow();
    // The native grab: keys still go to the window's focused control.
    if (QWindow* window = m_window->windowHandle())
        m_keyboardTaken = window->setKeyboardGrabEnabled(true);
}

void ModalOverOverlay::GiveBack()
{
    if (m_givenBack)
        return;
    m_givenBack = true;
    if (m_keyboardTaken && m_window && m_window->windowHandle())
        m_window->windowHandle()->setKeyboardGrabEnabled(false);
    m_keyboardTaken = false;
    if (m_overlay)
        m_overlay->RestoreStayOnTop();
}

} // namespace Ostrane::Windows
