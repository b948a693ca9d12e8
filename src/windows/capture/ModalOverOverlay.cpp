#include "windows/capture/ModalOverOverlay.h"

#include "windows/capture/CaptureWindow.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QWindow>

namespace Ostrane::Windows {

ModalOverOverlay::ModalOverOverlay(CaptureWindow* overlay, QDialog& dialog)
    : m_overlay(overlay)
    , m_dialog(&dialog)
    , m_watched(&dialog)
{
    if (!overlay) {
        m_givenBack = true;
        return;
    }
    const Qt::WindowFlags unmanaged = Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
    if ((dialog.windowFlags() & unmanaged) != unmanaged)
        dialog.setWindowFlags(dialog.windowFlags() | unmanaged);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.winId();
    if (QWindow* window = dialog.windowHandle())
        window->setTransientParent(overlay->windowHandle());
    overlay->LowerStayOnTop();
    dialog.installEventFilter(this);
}

ModalOverOverlay::~ModalOverOverlay()
{
    if (m_dialog)
        m_dialog->removeEventFilter(this);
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
        } else if (event->type() == QEvent::Hide) {
            GiveBack();
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalOverOverlay::TakeKeyboard()
{
    if (!m_dialog || !m_dialog->isVisible() || m_givenBack)
        return;
    m_dialog->raise();
    m_dialog->activateWindow();
    // The native grab: keys still go to the dialog's focused control.
    if (QWindow* window = m_dialog->windowHandle())
        m_keyboardTaken = window->setKeyboardGrabEnabled(true);
}

void ModalOverOverlay::GiveBack()
{
    if (m_givenBack)
        return;
    m_givenBack = true;
    if (m_keyboardTaken && m_dialog && m_dialog->windowHandle())
        m_dialog->windowHandle()->setKeyboardGrabEnabled(false);
    m_keyboardTaken = false;
    if (m_overlay)
        m_overlay->RestoreStayOnTop();
}

} // namespace Ostrane::Windows
