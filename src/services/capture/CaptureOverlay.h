#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <memory>

namespace Ostrane::Services {

// What a capture session needs of its full-screen overlay window. The window
// itself lives with the other windows; the session only sees this.
class CaptureOverlay
{
public:
    // Closes the window and lets it go once the event in flight has ended:
    // the session often lets go from inside the window's own key handler.
    struct Disposer
    {
        void operator()(CaptureOverlay* overlay) const
        {
            if (overlay)
                overlay->Dispose();
        }
    };

    virtual ~CaptureOverlay() = default;

    // Once per window.
    virtual void InitTextToolControls() = 0;
    // The window keeps the (cleared) screen image for its first capture.
    virtual QCoro::Task<void> PrepareForFirstCaptureAsync(QImage bitmap) = 0;
    virtual void FlushConstructionDiagnostics(const QString& label) = 0;
    // Both may throw; the caller then builds a new window.
    virtual void RefreshPreparedCaptureSettings() = 0;
    virtual void FinishFirstCapturePreparation(const QString& label) = 0;

    // Shows the grabbed screen full-screen until the user ends: true when the
    // user took the whole screen (Enter), false when cancelled (Escape, right click).
    virtual QCoro::Task<bool> InteractAsync(QImage frame) = 0;
    virtual bool IsOverlayVisible() const = 0;
    // As the pin button: the selection becomes a sticker.
    virtual void RaiseStickerRequested() = 0;

protected:
    virtual void Dispose() = 0;
};

using CaptureOverlayPtr = std::unique_ptr<CaptureOverlay, CaptureOverlay::Disposer>;

} // namespace Ostrane::Services
