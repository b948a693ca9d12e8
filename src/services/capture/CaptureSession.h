#pragma once

#include "core/capture/ScreenCapturer.h"
#include "core/capture/annotations/AnnotationShape.h"
#include "core/capture/ocr/OcrLineRecognizer.h"
#include "core/capture/selection/CaptureSelectionPath.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "longscroll/LongScrollOptions.h"
#include "services/capture/CaptureAnnotationTool.h"
#include "services/capture/CaptureCompletion.h"
#include "services/capture/CaptureOverlay.h"
#include "services/capture/CaptureSessionResult.h"
#include "services/capture/CaptureUndoSteps.h"

#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace Ostrane::Core {
class AppSettings;
namespace Capture {
class AutoDetectController;
class OcrTextRegionDetector;
class SelectionState;
namespace Annotations {
class AnnotationDocument;
class AnnotationHistory;
} // namespace Annotations
} // namespace Capture
} // namespace Ostrane::Core

namespace Ostrane::LongScroll {
class LongScrollResult;
}

namespace Ostrane::Platform {
class MouseActionGesture;
}

namespace Ostrane::Core {
class HotKeyManager;
}

namespace Ostrane::Services {

class CaptureCompletionSource;
class CaptureInteractionState;
class CaptureMagnifier;
class CaptureSessionHost;
struct CaptureOutputEffects;
struct TextLayerInfo;
struct TextLayerSnapshot;

// One capture from the request to its result, on the UI thread: the grab on
// the pool beside the overlay's preparation, the interaction until one
// handler settles the completion, then the result (file, clipboard, sticker,
// hand-off) and the overlay's teardown on every way out. One run per
// session. The shared text-recognition engine is kept for the whole process.
class CaptureSession
{
public:
    using Gesture = std::shared_ptr<Platform::MouseActionGesture>;
    using ImageHandler = std::function<void(const QImage& image, const QRect& screenRect)>;
    using TextWriter = std::function<void(const QString& text)>;
    using Clock = std::function<QDateTime()>;
    using Frame = std::shared_ptr<Core::Capture::CapturedFrame>;
    using Document = Core::Capture::Annotations::AnnotationDocument;
    using ShapeList = QList<Core::Capture::Annotations::AnnotationShapePtr>;
    using TextLayerList = std::vector<std::unique_ptr<TextLayerInfo>>;
    // The session's tool numbering, never the shared toolbar's.
    using AnnotationTool = CaptureAnnotationTool;
    struct CaptureSnapshot;
    class CaptureSnapshotHistory;

    // The two guards that keep a missed exit path from leaving the overlay up.
    struct WatchdogTimings
    {
        std::chrono::milliseconds HiddenPoll{1000};
        std::chrono::milliseconds HiddenLimit{5000};
        std::chrono::milliseconds TeardownLimit{20000};
    };

    static inline const QString RecordingRunsToast = QStringLiteral("录屏进行中，请先结束录制");
    static inline const QString WorkflowAction = QStringLiteral("Workflow");
    static inline const QString SaveAsTitle = QStringLiteral("截图另存为");
    static inline const QString DuplicateStickerReason = QStringLiteral("截图贴图");

    // A null settings object throws std::invalid_argument("settings"); with
    // no capturer the default screen capturer is made. Teardown writes the
    // tool defaults into settings and saves it.
    CaptureSession(std::shared_ptr<Core::AppSettings> settings, std::unique_ptr<Core::Capture::ScreenCapturer> capturer,
                   TextWriter textWriter, CaptureSessionHost& host);
    virtual ~CaptureSession();

    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Request fields, set between construction and RunAsync. ConfirmAction
    // says what confirming does ("Pin", "Save", WorkflowAction ...).
    std::optional<QString> ConfirmAction;
    Gesture MouseGesture;
    ImageHandler WorkflowCallback;
    // The result went to the workflow callback or a feature took it over.
    bool HandedOff = false;
    // The recording toggle of the shortcut group "record", read by the wiring.
    std::optional<Core::BuiltinShortcutsStore::BuiltinShortcut> RecordingToggleBinding;

    // The recording toggle key. It is held as a global hotkey only while the
    // Record tool is active or a recording started here runs, never while
    // the shell has suspended its hotkeys or the binding has no key.
    using ShortcutRegistration = std::unique_ptr<Core::HotKeyManager>;
    using ShortcutRegistrar =
        std::function<ShortcutRegistration(std::function<void()> callback, int modifiers, int key)>;
    static constexpr qint32 RecordingShortcutId = 22868;
    // RegisterRecordingShortcut unless a test puts another in.
    ShortcutRegistrar RecordingShortcutRegistrar;
    // Starts recording the selection; set by the wiring.
    std::function<void()> StartRecordingFromWindow;
    // Set by the record flows; read by the shell's keyboard path on other threads.
    std::atomic_bool RecordingRunning{false};
    std::atomic_bool RecordingStartPending{false};
    // Set by the shell's suspend and resume, which then update the registration.
    bool GlobalHotkeysSuspended = false;
    bool RecordToolActive() const { return m_recordToolActive.load(); }
    bool HasRecordingShortcutRegistration() const { return static_cast<bool>(m_recordingShortcutRegistration); }

    // The session is in its recording state and no toggle key is bound: the
    // shell's own recording action then goes to the session.
    bool CanHandleCaptureRecordingShortcut() const;
    void UpdateRecordingShortcutRegistration();
    // A HotKeyManager on its own message-only window, none when refused.
    static ShortcutRegistration RegisterRecordingShortcut(std::function<void()> callback, int modifiers, int key);
    // Any thread.
    bool CanHandleRecordingShortcutInWindow(quintptr handle) const;
    // Starts, finishes or swallows a recording; true when handled.
    bool TryHandleRecordingShortcut();
    // Follows the overlay's active tool.
    void SyncRecordShortcut();

    // None when cancelled, refused or handed off. Throws when the run
    // failed; the overlay is torn down first.
    virtual QCoro::Task<std::optional<CaptureSessionResult>> RunAsync();

    const std::shared_ptr<Core::AppSettings>& Settings() const { return m_settings; }
    // The overlay, the selection and the document of a running session.
    CaptureOverlay* Window() const { return m_window.get(); }
    Core::Capture::SelectionState* Selection() const { return m_selection.get(); }
    Document* AnnotationDocument() const { return m_document.get(); }
    bool IsSettled() const;
    // The selection interaction of a running session; null before wiring.
    CaptureInteractionState* Interaction() const { return m_interaction.get(); }
    // The magnifier beside the pointer, with the colour format the Shift tap
    // switches and the colour it read last.
    CaptureMagnifier& Magnifier() const { return *m_magnifier; }
    // Position in window DIPs; nothing without a window or frame.
    void UpdateMagnifier(const QPointF& position);
    void HideMagnifier();
    void ToggleMagnifierColorFormat();
    // The overlay's undo steps; null before wiring.
    CaptureSnapshotHistory* SnapshotHistory() const { return m_snapshotHistory.get(); }

    // Settling, as the overlay's handlers do. Nothing happens without a
    // rectangle, except that a cancel always settles.
    void ConfirmCurrentSelection();
    void CompleteCurrentSelection(CaptureCompletionAction action, std::optional<QString> value = std::nullopt,
                                  std::optional<QRect> rect = std::nullopt,
                                  std::optional<Core::MattingModelType> mattingModel = std::nullopt);
    void SettleSuccess(CaptureCompletion completion);
    void CancelCapture();
    void SaveCurrentSelection() { CompleteCurrentSelection(CaptureCompletionAction::Save); }
    void CreateStickerFromCurrentSelection() { CompleteCurrentSelection(CaptureCompletionAction::Sticker); }
    void TriggerMattingForSelection(std::optional<Core::MattingModelType> model);
    // Hands the rectangle to long-scroll capture, or says why not in a box
    // titled LongScrollTitle above the overlay.
    void StartLongScrollFromCurrentSelection(ScrollAxis axis);
    static inline const QString LongScrollTitle = QStringLiteral("长截图");
    static inline const QString LongScrollNeedsRectangle = QStringLiteral("长截图需要矩形选区，请先切换到矩形模式。");
    static inline const QString LongScrollNeedsSelection = QStringLiteral("请先框选截图区域后再启动长截图。");
    static inline const QString LongScrollOneMonitor =
        QStringLiteral("长截图暂不支持跨屏区域，请将选区限制在单显示器内。");
    // Features whose flows are not part of this build say so; the overlay stays.
    void ShowFeatureUnavailable(const QString& feature);
    static inline const QString FeatureUnavailableToast = QStringLiteral("该功能暂未开放");
    // The feature triggers of the overlay's buttons, keys and confirm
    // actions. Recognition, translation and AI vision hand the picture on
    // and close the overlay; a missing component is offered over it first.
    // mode: none, "Window" or "Toast".
    void TriggerOcrForSelection(const std::optional<QString>& mode);
    void TriggerTranslateForSelection();
    // askForPrompt false: the setting AiUseDefaultPrompt decides.
    void TriggerAiVisionForSelection(bool askForPrompt);
    void StartRecordFromCurrentSelection();
    static inline const QString RecordNeedsRectangle = QStringLiteral("录屏需要矩形选区，请先切换到矩形模式。");
    static inline const QString RecordNeedsSelection = QStringLiteral("请先框选一个屏幕区域");
    static inline const QString RecordOneMonitor = QStringLiteral("录屏暂不支持跨屏区域，请在单屏内框选");
    static inline const QString FfmpegDeclined = QStringLiteral("FFmpeg 录屏引擎未就绪，录制已取消");
    static inline const QString MattingDeclined = QStringLiteral("抠图模型未就绪，抠图已取消");
    static inline const QString OcrDeclined = QStringLiteral("OCR 识别引擎未就绪，识别已取消");
    static inline const QString TranslateOcrDeclined = QStringLiteral("OCR 识别引擎未就绪，翻译已取消");
    // The Record tool opens the record options on the selection; again closes them.
    void ToggleRecordTool();
    // Back from a recording start to the selection with the Record tool; a
    // message is shown in a box titled RecordTitle.
    void BackToSelectionUi(const std::optional<QString>& message = std::nullopt);
    // Hands region to the recording flow; the overlay hides meanwhile.
    void BeginRecording(const QRect& region);
    static inline const QString RecordTitle = QStringLiteral("录屏");
    // The info pill's effects on the selection, from the settings.
    void ApplyCaptureEffectPreview();
    // Asks for a path over the overlay, then settles SaveAs with it.
    QCoro::Task<void> SaveAsCurrentSelectionAsync();
    // The committed or drawn selection, else the clicked or hovered
    // detection, else none.
    std::optional<QRect> ResolveFinalRect() const;

    static void HideCaptureWindowForCompletion(CaptureOverlay* window, const Clock& utcNow = {});
    static void RestoreCaptureWindowForCompletion(CaptureOverlay* window);

    // Output. Every image is the caller's.
    // The text layers (none: no text) are drawn over the shapes.
    QImage CreateCroppedResultBitmap(const Core::Capture::CapturedFrame* frame, const QRect& region,
                                     const Document& document, const TextLayerList* texts, const QString& operation,
                                     const CaptureOutputEffects& effects) const;
    QCoro::Task<bool> CopyResultToClipboardAsync(Frame frame, QRect region, const Document& document);
    std::optional<CaptureSessionResult> CreateSticker(const Core::Capture::CapturedFrame* frame, const QRect& region,
                                                      const Document& document, bool matting,
                                                      std::optional<Core::MattingModelType> mattingModel);
    void ShowLongScrollSticker(LongScroll::LongScrollResult& result, const QPoint& screenPoint, double scale);
    // The written file, none when the crop gave nothing. Throws when the
    // file cannot be written.
    std::optional<QString> SaveResult(const Core::Capture::CapturedFrame* frame, const QRect& region,
                                      const Document& document, const std::optional<QString>& path);
    QCoro::Task<std::optional<QString>> PickSaveAsPathAsync(CaptureOverlay* owner);

    // The settings' name pattern with the time filled in, plus ".png".
    static QString ResolveFileName(const Core::AppSettings& settings);
    // A free path in the save folder, else in Pictures, else in the
    // temporary folder; an existing name gets "_1", "_2" ...
    static QString ResolveActionSavePath(const Core::AppSettings& settings, const QString& extension);
    // The folder exists and a file can be created in it.
    static bool IsDirectoryAccessible(const QString& path);
    // The document's shapes moved so that the region's corner lands at the offset.
    static ShapeList TranslateAnnotations(const Document& document, const QRect& region, float offsetX, float offsetY);
    // The text layers moved from the overlay's origin to the output image's,
    // in DIPs of the same scale.
    static QList<TextLayerSnapshot> TranslateTextSnapshots(const TextLayerList* texts, const QRect& region,
                                                           double dpiScale, const QRect& virtualScreen, double offsetX,
                                                           double offsetY);
    // The overlay's text layers; none without a window or text.
    const TextLayerList* TextLayers() const;

    // The long-scroll run of a LongScroll completion: the region and axis,
    // no fixed layers, and the capture overlay's cancel and confirm keys.
    static LongScroll::LongScrollOptions BuildLongScrollOptions(const CaptureCompletion& completion);
    // The key of a shortcut id, or an empty key when the map lacks it.
    static LongScroll::CompletionKey
    LongScrollKeyOf(const QMap<QString, Core::BuiltinShortcutsStore::BuiltinShortcut>& keys, const QString& id);
    // False when the theme cannot be read.
    static bool IsDarkThemeActive();

    // Waits for a downloadable component while the overlay stays open; shows
    // message over the overlay when it did not become ready. False on failure.
    virtual QCoro::Task<bool> EnsureDependencyOnCaptureWindowAsync(CaptureOverlay* window, QString componentId,
                                                                   QString message);

    // Finds the text lines for automatic mosaic; set before RunAsync. Without
    // one the build's own detector is used.
    void SetTextRegionDetector(std::shared_ptr<Core::Capture::OcrTextRegionDetector> detector)
    {
        m_textRegionDetector = std::move(detector);
    }
    // Where copied text goes (the colour key).
    const TextWriter& ClipboardTextWriter() const { return m_textWriter; }
    // The closed free-form path that completions cut along; none for a rectangle.
    void SetSelectionPath(std::optional<Core::Capture::CaptureSelectionPath> path)
    {
        m_selectionPath = std::move(path);
    }
    const std::optional<Core::Capture::CaptureSelectionPath>& SelectionPath() const { return m_selectionPath; }

    // For tests: shorter guards and another clock.
    void SetWatchdogTimings(WatchdogTimings timings) { m_timings = timings; }
    void SetClock(Clock utcNow) { m_utcNow = std::move(utcNow); }

    // The process-wide recognition engine, made on the first request and
    // released after a long idle time. Any thread. Never null: the request
    // offers the "ocr" component when it is missing, and the engine reports
    // it when it runs.
    static std::shared_ptr<Core::Capture::OcrLineRecognizer> GetSharedOcrService();
    // The time of the latest request; invalid after eviction or shutdown.
    static QDateTime LastOcrRequestUtc();
    // Whether a recognition would run now: the "ocr" component is ready, or
    // an engine was installed. Asks for nothing and offers nothing.
    static bool IsSharedOcrReady();
    // Releases the engine when nobody asked for it during idleSpan; true
    // when it released one. The disposal runs on the pool, which then logs
    // disposedLine (by default the ten idle minutes) and calls disposed.
    static bool TryEvictIdleOcr(std::chrono::seconds idleSpan, std::function<void()> disposed = {},
                                const QString& disposedLine = {});
    // Disposes the engine (program exit, component removed).
    static void ShutdownSharedOcr();
    // For tests: another engine (null: none held) and another clock.
    static void SetSharedOcrService(std::shared_ptr<Core::Capture::OcrLineRecognizer> engine);
    static void SetSharedOcrClock(Clock utcNow);

protected:
    CaptureSessionHost& Host() const { return m_host; }

private:
    struct GrabResult
    {
        Frame CapturedFrame;
        QImage Bitmap;
        // The grab's own failure: a future would only pass it on wrapped.
        std::exception_ptr Failure;
    };

    QCoro::Task<GrabResult> GrabAsync(QCoro::Task<void> warmup);
    void ConstructWindow();
    void PutFrameIntoWindow(const GrabResult& grabbed);
    void WireUpInteractions();
    CaptureUndoSteps AnnotationUndoSteps();
    QCoro::Task<std::optional<CaptureSessionResult>> ActAsync(CaptureCompletion completion);
    QCoro::Task<std::optional<CaptureSessionResult>> LongScrollAsync(const CaptureCompletion& completion);
    QCoro::Task<std::optional<CaptureSessionResult>> RecordAsync();
    void StartHiddenSessionWatchdog();
    void ArmTeardownWatchdog();
    void CloseWindowFromWatchdog();
    void Teardown();
    void DetachRecordingShortcut();
    void OnRecordingHotkey();
    CaptureOutputEffects CurrentEffects() const;
    void WriteArchive(const QString& historyId, const QRect& region, const QImage& baked, int effectMargin,
                      double contentRadiusPx, double strokeWidthPx, bool bakedShadow, const Document& document,
                      const TextLayerList* texts);
    void StartDetection();
    QCoro::Task<void> MattingForSelectionAsync(std::optional<Core::MattingModelType> model);
    QCoro::Task<void> OcrForSelectionAsync(std::optional<QString> mode);
    QCoro::Task<void> TranslateForSelectionAsync();
    QCoro::Task<void> StartRecordAsync();
    // The rectangle of a flow at its start: at least minSide on each side.
    std::optional<QRect> FeatureRect(int minSide) const;
    // After a component wait: none when the overlay went meanwhile, else the
    // committed selection or the rectangle from before, checked again.
    std::optional<QRect> FeatureRectAfterWait(const QRect& before, int minSide) const;
    // Waits for a missing component over the overlay, then takes the
    // rectangle again; none when it is not installed or the overlay went.
    QCoro::Task<std::optional<QRect>> RectAfterComponentWaitAsync(QRect before, QString componentId, QString declined);
    // Hides the overlay and cuts the picture without effects; a null picture
    // brings the overlay back.
    QImage TakeFeaturePicture(const QRect& rect, const QString& operation);
    // The flow took the capture over: remembered, handed off, closed.
    void HandOverCapture(const QRect& rect);
    // At least 2 x 2 on one monitor, else says why; showSelection brings the
    // selection and the Record tool back for a region across monitors.
    bool CheckRecordRect(const std::optional<QRect>& rect, bool showSelection);
    void ClearToolForCompletion();
    void OnWindowOpened();
    // The detector's snapshot and pointer feed that the opening asked for,
    // once the first frame is on the screen.
    void RefreshDetectionAfterOpen();
    void OnCaptureEffectChanged();
    void OnWatermarkRequested();
    void OnWatermarkChanged();
    double FrameDpiScale() const;
    QString At() const;

    std::shared_ptr<Core::AppSettings> m_settings;
    std::unique_ptr<Core::Capture::ScreenCapturer> m_capturer;
    TextWriter m_textWriter;
    CaptureSessionHost& m_host;
    WatchdogTimings m_timings;
    Clock m_utcNow;

    bool m_ran = false;
    bool m_settled = false;
    bool m_isGlobalMouseDrag = false;
    bool m_openedDetectionPending = false;
    qint64 m_startNs = 0;
    CaptureOverlayPtr m_window;
    // Watched by the guards: the window may be gone while they wait.
    QPointer<QObject> m_windowObject;
    Frame m_frame;
    std::unique_ptr<Core::Capture::SelectionState> m_selection;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<Core::Capture::Annotations::AnnotationHistory> m_history;
    std::unique_ptr<CaptureSnapshotHistory> m_snapshotHistory;
    std::unique_ptr<CaptureMagnifier> m_magnifier;
    std::unique_ptr<CaptureCompletionSource> m_completion;
    std::shared_ptr<Core::Capture::AutoDetectController> m_autoDetect;
    std::unique_ptr<CaptureInteractionState> m_interaction;
    std::optional<Core::Capture::CaptureSelectionPath> m_selectionPath;
    std::shared_ptr<Core::Capture::OcrTextRegionDetector> m_textRegionDetector;
    std::unique_ptr<QTimer> m_hiddenWatchdog;
    std::unique_ptr<QTimer> m_teardownWatchdog;

    ShortcutRegistration m_recordingShortcutRegistration;
    std::atomic<quintptr> m_captureWindowHandle{0};
    std::atomic_bool m_recordToolActive{false};
    // Posted hotkey presses check it: the session may be gone when they run.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Ostrane::Services
