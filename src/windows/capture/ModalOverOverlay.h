#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QFileDialog;
class QWidget;

namespace Ostrane::Windows {

class CaptureWindow;

// A dialog (save as, message box, colour picker) over the capture overlay.
// No window manager stacks a managed window over an unmanaged one: a managed
// dialog would stay invisible under the overlay and still take the keyboard.
// For as long as this object lives the dialog is transient for the overlay
// and modal over it, and it is shown unmanaged above the overlay with the
// keyboard of its own; the overlay stops re-raising itself and gives its
// keyboard up, and gets both back when the dialog closes. A null overlay
// leaves the dialog as it is. UI thread only.
class ModalOverOverlay final : public QObject
{
public:
    ModalOverOverlay(CaptureWindow* overlay, QDialog& dialog);
    ~ModalOverOverlay() override;

    ModalOverOverlay(const ModalOverOverlay&) = delete;
    ModalOverOverlay& operator=(const ModalOverOverlay&) = delete;

    // Opens the dialog modally over the overlay and returns; the scope lives
    // as long as the dialog, which a closing overlay takes along.
    static void Open(CaptureWindow* overlay, QDialog& dialog);
    // A window we can place: the toolkit's own file dialog, not a portal's.
    static void UseOwnFileDialog(QFileDialog& dialog);

    // The dialog holds its keyboard grab.
    bool DialogHasKeyboard() const { return m_keyboardTaken; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeKeyboard();
    void GiveBack();

    QPointer<CaptureWindow> m_overlay;
    // A widget, not a dialog: the dialog's destruction hides it when it is no
    // QDialog any more, and the filter still hears of that.
    QPointer<QWidget> m_dialog;
    // Compared by address: later in the destruction it is no widget either.
    const QObject* m_watched = nullptr;
    bool m_givenBack = false;
    bool m_keyboardTaken = false;
};

} // namespace Ostrane::Windows
