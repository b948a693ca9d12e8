#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QFileDialog;
class QWidget;

namespace Ostrane::Windows {

class CaptureWindow;

// A top-level window (save as, message box, colour picker, component card)
// over the capture overlay. No window manager stacks a managed window over an
// unmanaged one: a managed window would stay invisible under the overlay and
// still take the keyboard. For as long as this object lives the window is
// transient for the overlay (a dialog also modal over it), and it is shown
// unmanaged above the overlay with the keyboard of its own; the overlay stops
// re-raising itself and gives its keyboard up, and gets both back when the
// window hides or this object goes. A window already shown is shown again
// above the overlay, once the window manager has let it go. A null overlay leaves the window as it is. UI thread only.
class ModalOverOverlay final : public QObject
{
public:
    ModalOverOverlay(CaptureWindow* overlay, QWidget& window);
    ~ModalOverOverlay() override;

    ModalOverOverlay(const ModalOverOverlay&) = delete;
    ModalOverOverlay& operator=(const ModalOverOverlay&) = delete;

    // Opens the dialog modally over the overlay and returns; the scope lives
    // as long as the dialog, which a closing overlay takes along.
    static void Open(CaptureWindow* overlay, QDialog& dialog);
    // A window we can place: the toolkit's own file dialog, not a portal's.
    static void UseOwnFileDialog(QFileDialog& dialog);

    // The window holds its keyboard grab.
    bool HasKeyboard() const { return m_keyboardTaken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowOnceReleased();
    void ShowReleased();
    void StopWaitingForRelease();
    void TakeKeyboard();
    void GiveBack();

    QPointer<CaptureWindow> m_overlay;
    // A dialog's destruction hides it when it is no QDialog any more, and the
    // filter still hears of that.
    QPointer<QWidget> m_window;
    // Compared by address: later in the destruction it is no widget either.
    const QObject* m_watched = nullptr;
    bool m_givenBack = false;
    bool m_keyboardTaken = false;
    // Set while a shown window waits for the window manager to let it go.
    int m_releaseToken = 0;
};

} // namespace Ostrane::Windows
