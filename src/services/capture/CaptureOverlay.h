#pragma once

#include "core/capture/selection/WatermarkConfig.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Services {

// What the user asked of the overlay; the capture session installs these.
// An empty callback ignores the request.
struct CaptureOverlayEvents
{
    std::function<void()> Opened;
    std::function<void()> Closed;
    std::function<void()> ConfirmRequested;
    std::function<void()> CancelRequested;
    std::function<void()> StickerRequested;
    std::function<void()> QuickSaveRequested;
    std::function<void()> SaveRequested;
    std::function<void()> SaveAsRequested;
    std::function<void()> FullScreenRequested;
};

// A save-file dialog the overlay shows above itself.
struct SaveFileRequest
{
    QString Title;
    QString SuggestedFileName;
    QString DefaultSuffix;
    // Display name and patterns, in the order offered.
    QList<std::pair<QString, QStringList>> FileTypes;
    bool OverwritePrompt = true;
};

// What a capture session needs of its full-screen overlay window. The window
// itself lives with the other windows; the session only sees this. UI thread.
class CaptureOverlay
{
public:
    static inline const QString NoFrozenImageError = QStringLiteral("截图冻结图不可用，取消显示遮罩");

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

    // Start-up warm-up. Once per window.
    virtual void InitTextToolControls() = 0;
    // The window keeps the (cleared) screen image for its first capture.
    virtual QCoro::Task<void> PrepareForFirstCaptureAsync(QImage bitmap) = 0;
    virtual void FlushConstructionDiagnostics(const QString& label) = 0;
    // Both may throw; the caller then builds a new window.
    virtual void RefreshPreparedCaptureSettings() = 0;
    virtual void FinishFirstCapturePreparation(const QString& label) = 0;

    // Tool parameters: read when a capture begins (may throw), written back
    // into the given settings object when it ends (saving is the caller's).
    virtual void ApplyAnnotationDefaults(const Core::AppSettings& settings) = 0;
    virtual void CaptureAnnotationDefaults(Core::AppSettings& settings) = 0;

    virtual void BeginCaptureDiagnostics(qint64 startStamp, bool globalMouseDrag) = 0;
    virtual void FlushOpenedDiagnostics() = 0;

    // The frame's virtual-screen rectangle (physical pixels) and DPI scale.
    virtual void PreLayoutVirtualScreen(const QRect& virtualScreen, double dpiScale) = 0;
    virtual void SetFrozenScreenImage(QImage image) = 0;
    virtual void SetEvents(CaptureOverlayEvents events) = 0;
    // Shows the overlay; ends once its first frame is on screen. Fails with
    // std::runtime_error(NoFrozenImageError) without a frozen image, leaving
    // the window hidden.
    virtual QCoro::Task<void> ShowCaptureAsync() = 0;

    virtual bool IsOverlayVisible() const = 0;
    // As the pin button does: the selection becomes a sticker.
    virtual void RaiseStickerRequested() = 0;
    virtual void HideOverlay() = 0;
    virtual void ShowOverlay() = 0;
    // The closing overlay lets every click through to the windows below.
    virtual void SetClickThrough() = 0;
    // The window object, for guards that must notice it was deleted.
    virtual QObject* LifetimeObject() = 0;
    virtual quintptr NativeHandle() const = 0;
    virtual double RenderScaling() const = 0;
    // None unless the watermark is on and has content.
    virtual std::optional<Core::Capture::WatermarkConfig> CurrentWatermark() const = 0;
    // The chosen local path, none when cancelled. May throw when no dialog
    // can be shown.
    virtual QCoro::Task<std::optional<QString>> PickSaveFileAsync(SaveFileRequest request) = 0;

    // Set while a completion or feature flow has hidden the overlay.
    bool HiddenForCompletion = false;
    QDateTime HiddenForCompletionAtUtc;

protected:
    virtual void Dispose() = 0;
};

using CaptureOverlayPtr = std::unique_ptr<CaptureOverlay, CaptureOverlay::Disposer>;

} // namespace Ostrane::Services
