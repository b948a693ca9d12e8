#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "services/annotation/IAnnotationEditHost.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Controls {
class AnnotationLayer;
class AnnotationLayerBinding;
class AnnotationToolbar;
class ContinuousBorder;
class CounterPill;
class SpotlightRadiusPill;
class StyledPath;
class TextBlock;
class TextLayerView;
} // namespace Ostrane::Controls

namespace Ostrane::Services {
class AnnotationEditHistory;
class AnnotationEditSession;
} // namespace Ostrane::Services

namespace Ostrane::Windows {

class RecordControlBarWindow;
class RecordCountdownNumber;
class RecordKeyCapEffect;
class RecordMouseEffects;
class RecordDot;

// The transparent window over the whole virtual screen while a region is
// recorded: the frame just outside the region, the countdown, the REC badge,
// degrade notices and the control bar; annotations drawn inside the region
// while a tool is active; after the recording, the dim mask round the
// preview. Clicks pass through to the windows below except inside the
// region (and on the two pills) while a tool is active. Everything outside
// the region stays out of the video only because it is drawn outside it.
// UI thread only.
class RecordOverlayWindow final : public QWidget, public Services::IAnnotationEditHost
{
    Q_OBJECT

public:
    static const QString Title;
    static constexpr int CountdownTickMs = 50;
    static constexpr int ToastHideMs = 2500;
    static constexpr int NumberSettleMs = 16;
    static constexpr int PreviewOrderMs = 500;

    // Runs the callback after the delay unless the window is gone; tests
    // replace it to run the delayed steps themselves.
    using Scheduler = std::function<void(int delayMs, std::function<void()> callback)>;
    using SettingsLoader = std::function<std::shared_ptr<Core::AppSettings>()>;
    // Reads the screen's pixels of a rectangle in physical pixels; a null
    // picture or a throw when it cannot.
    using ScreenReader = std::function<QImage(const QRect& rect)>;

    RecordOverlayWindow();
    ~RecordOverlayWindow() override;

    void SetScheduler(Scheduler scheduler);
    // Milliseconds of a steady clock for the effects; tests give their own.
    void SetEffectsClock(std::function<qint64()> clock);
    void SetSettingsLoader(SettingsLoader loader) { m_settingsLoader = std::move(loader); }
    void SetScreenReader(ScreenReader reader) { m_screenReader = std::move(reader); }

    void Setup(const QRect& selection, const QRect& virtualScreen, double scale);
    void StartCountdown(int seconds);
    void RequestCountdownCancel();
    // The countdown timer's step, public so that a test can drive it.
    void OnCountdownTick();
    void EnterRecording(bool showBadge, bool keycapOn, bool rippleOn);
    void EnsureControlBarCreated();
    void SetPaused(bool paused);
    void SetElapsed(std::chrono::milliseconds elapsed);
    void NotifyDegrade(const QString& text);
    void PrepareForRestart();
    void CloseControlBar();
    void CloseOverlay();
    void EnterPreviewMask(QWidget* card, QWidget* plate, double cornerRadius);
    void SetPreviewMaskVisible(bool visible);
    // What the recording flow's mouse hook saw, in screen pixels; button 0
    // left, 1 right, 2 middle.
    void TriggerMouseDown(const QPoint& screen, int button);
    void TriggerMouseUp(const QPoint& screen, int button);
    void TriggerMouseMove(const QPoint& screen);
    void TriggerMouseWheel(const QPoint& screen, bool up);
    RecordMouseEffects* MouseEffects() const { return m_mouseFx.get(); }
    // These drop whatever the effects layer shows.
    void ClearMouseEffects();
    void ClearKeyEffects();
    // Shows the text as the key cap, replacing the one shown.
    void ShowKeycap(const QString& text);
    RecordKeyCapEffect* KeyCap() const { return m_keyCap.get(); }

    static QString FormatElapsed(std::chrono::milliseconds elapsed);

    // Annotation while recording.
    void RequestAnnotationTool(const QString& key);
    void ApplyAnnotationTool(const std::optional<QString>& key);
    void UndoAnnotation();
    void RedoAnnotation();
    void ClearCurrentToolAnnotations();
    bool IsTypingText() const;
    void PublishTypingState(std::optional<bool> forced = std::nullopt);
    void ForceAnnotationToolForText();

    // Physical screen pixels; right and bottom edges exclusive.
    bool IsPointInteractive(int screenX, int screenY) const;
    // The part of the window, in its own pixels, that takes the mouse.
    QRegion InputRegion() const;
    QRectF SelDip() const;

    QRect Selection() const { return m_selection; }
    QRect VirtualScreen() const { return m_virtualScreen; }
    double Scale() const { return m_scale; }
    std::optional<QString> ActiveToolKey() const { return m_activeToolKey; }
    int ActiveMode() const { return m_activeMode; }
    bool IsPaused() const { return m_isPaused; }
    bool IsClosed() const { return m_isClosed; }
    bool MaskGate() const { return m_maskGate; }
    int CountdownLeftMs() const { return m_countdownLeftMs; }
    int CountdownTotalMs() const { return m_countdownTotalMs; }
    std::optional<QString> LastCountdownText() const { return m_lastCountdownText; }
    int LastBadgeLength() const { return m_lastBadgeLength; }
    QString SelectionBrushKey() const { return m_frameBrushKey; }
    RecordControlBarWindow* ControlBar() const;
    Services::AnnotationEditSession* Edit() const { return m_edit.get(); }
    Controls::AnnotationLayer* AnnotationLayerWidget() const { return m_annotationLayer; }
    QTimer* CountdownTimer() const { return m_countdownTimer; }
    QTimer* BlinkTimer() const { return m_blinkTimer; }
    QTimer* PreviewOrderTimer() const { return m_previewTimer; }
    RecordCountdownNumber* CountdownNumber() const { return m_txtCountdown; }
    std::optional<QPointF> FootprintPoint() const { return m_footprintPoint; }

    // IAnnotationHost
    Core::Capture::Annotations::AnnotationDocument* AnnotationDocument() override;
    QList<QUuid> AnnotationTextIds() const override;
    std::optional<Core::Capture::Annotations::FloatPoint> TryGetAnnotationPoint(QPointF hostPoint) const override;
    void InvalidateAnnotationPreview() override;
    // IAnnotationEditHost
    Services::AnnotationEditHistory* History() override;
    void CommitAnnotationChange() override;
    void CommitTextHistory() override;
    Services::IAnnotationToolbar* Toolbar() override;
    Services::IAnnotationLayer* Layer() override;
    Services::ISpotlightRadiusPill* RadiusPill() override;
    Services::ICounterPill* CounterPill() override;
    QWidget* TextCanvas() override;
    QRectF GetTextValidRect() const override;
    int CurrentTool() const override { return m_activeMode; }
    float AnnotationHitTolerance() const override;
    Services::AnnotationGestureSettings CreateGestureSettings(float arrowScale) override;
    void ForceAnnotationToolForShape(Core::Capture::Annotations::AnnotationShapeKind kind) override;
    void ForceToolForText() override { ForceAnnotationToolForText(); }
    void CapturePointer() override;
    void ReleasePointer() override;
    void SetMoveCursor(bool on) override;
    void PostRenderFrame(std::function<void()> callback) override;
    Core::Capture::Annotations::FloatPoint ToContentPoint(QPointF hostPoint) const override;
    std::optional<QRect> SpotlightContentBounds() const override { return m_selection; }
    QRectF PillClampBounds() const override;
    QRectF ErasureToTextCanvasRect(const Core::Capture::Annotations::FloatRect& rect) const override;
    void WriteAnnotationLog(const QString& text) override;

signals:
    void CountdownFinished();
    void CountdownCancelRequested();
    void PauseToggleRequested();
    void CompleteRequested();
    void RestartRequested();
    void FxChanged(bool keycapOn, bool rippleOn);
    void AnnotationModeChanged();
    void AnnotationHistoryChanged();
    void AnnotationTypingChanged(bool typing);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildTree();
    void BuildCountdownPill();
    void BuildBadge();
    void BuildToast();
    void BuildAnnotation();
    void OnOpened();
    void LayOutAnnotation();
    void RecolorFrame();
    void DrawCountdown();
    void PositionBadge();
    void ShowToast(const QString& text);
    void Schedule(int delayMs, std::function<void()> callback);
    void WireControlBar(RecordControlBarWindow& bar);
    Controls::AnnotationToolbar* BarToolbar() const;
    void RefreshInputRegion();
    void UpdateBoundingRegion();
    void SetForegroundWindow();
    // A failing window-system call is logged; the overlay goes on without it.
    void TryNative(const QString& what, const std::function<void()>& call);

    void SetAnnotationToolState(const std::optional<QString>& key);
    void ApplyModeCursor();
    void TakeMosaicSource();
    void UpdateAnnotationPointerFootprint(std::optional<QPointF> point = std::nullopt);
    bool OnAnnotationPointerPressed(QMouseEvent& event);
    bool OnAnnotationPointerMoved(QMouseEvent& event);
    bool OnAnnotationPointerReleased(QMouseEvent& event);
    bool OnAnnotationKeyDown(QKeyEvent& event);
    void SyncBarUndo();
    // Runs an editing step; a failure is logged and ends only that step.
    bool Guarded(const std::function<void()>& action);

    void BuildPreviewMask();
    void PlaceBelowPreviewCard();
    void ForgetPreviewCard();
    QPoint WindowPosition() const { return m_virtualScreen.topLeft(); }

    Scheduler m_scheduler;
    SettingsLoader m_settingsLoader;
    ScreenReader m_screenReader;

    QRect m_selection;
    QRect m_virtualScreen;
    double m_scale = 1.0;
    bool m_opened = false;
    bool m_hitTestInstalled = false;
    bool m_isPaused = false;
    bool m_isClosed = false;
    int m_countdownTotalMs = 0;
    int m_countdownLeftMs = 0;
    std::optional<QString> m_lastCountdownText;
    int m_lastBadgeLength = -1;
    QString m_frameBrushKey;

    Controls::StyledPath* m_selectionMask = nullptr;
    Controls::AnnotationLayer* m_annotationLayer = nullptr;
    std::unique_ptr<Controls::AnnotationLayerBinding> m_layerBinding;
    Controls::TextLayerView* m_textHost = nullptr;
    Controls::ContinuousBorder* m_selectionBorder = nullptr;
    QWidget* m_effectsLayer = nullptr;
    std::unique_ptr<RecordKeyCapEffect> m_keyCap;
    std::unique_ptr<RecordMouseEffects> m_mouseFx;
    bool m_previewMode = false;
    QWidget* m_countdownPill = nullptr;
    Controls::StyledPath* m_countdownArc = nullptr;
    RecordCountdownNumber* m_txtCountdown = nullptr;
    Controls::ContinuousBorder* m_badgePanel = nullptr;
    RecordDot* m_badgeDot = nullptr;
    Controls::TextBlock* m_txtBadgeTime = nullptr;
    Controls::TextBlock* m_txtBadgePaused = nullptr;
    Controls::StyledPath* m_badgeWarn = nullptr;
    Controls::ContinuousBorder* m_degradeToast = nullptr;
    Controls::TextBlock* m_txtDegradeToast = nullptr;
    Controls::SpotlightRadiusPill* m_radiusPill = nullptr;
    Controls::CounterPill* m_counterPill = nullptr;

    QTimer* m_countdownTimer = nullptr;
    QTimer* m_blinkTimer = nullptr;
    QTimer* m_previewTimer = nullptr;
    QPointer<RecordControlBarWindow> m_controlBar;

    std::unique_ptr<Services::AnnotationEditHistory> m_history;
    std::unique_ptr<Services::AnnotationEditSession> m_edit;
    std::optional<QString> m_activeToolKey;
    int m_activeMode = 0;
    std::optional<QPointF> m_footprintPoint;
    bool m_lastTyping = false;
    bool m_gesture = false;
    bool m_shapeEditing = false;

    QPointer<QWidget> m_previewCard;
    QPointer<QWidget> m_previewPlate;
    double m_previewRadius = 0;
    quintptr m_previewCardHandle = 0;
    bool m_maskGate = false;

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Ostrane::Windows
