#pragma once

#include "platform/native/NativeHandle.h"
#include "services/annotation/ITextAnnotationHost.h"
#include "services/capture/CaptureOverlay.h"
#include "windows/capture/OverlayClock.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace Ostrane::Controls {
class AnnotationLayer;
class CapturePathEditor;
class SelectionLayer;
class TextLayerView;
} // namespace Ostrane::Controls

namespace Ostrane::Services {
class TextAnnotationController;
}

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ostrane::Windows {

class CaptureMagnifierHost;
class CaptureOverlayChrome;
class CaptureWindowAnnotationSurface;
class FrozenScreenImage;
class OverlayCompletion;

// The full-screen overlay of one capture: an opaque, unmanaged
// (override-redirect) top-level over every monitor that shows the frozen
// screen and the layers above it. The shell warms one up off-screen before a
// capture needs it; a capture lays it out over the virtual screen, shows it
// and waits for its first frame. Geometry is kept in physical pixels: one
// scale s for the whole virtual screen and the stored physical origin.
// UI thread only.
class CaptureWindow final : public QWidget, public Services::CaptureOverlay, public Services::ITextAnnotationHost
{
    Q_OBJECT

public:
    static constexpr int PreparationFallbackMs = 1000;
    static constexpr int FirstFrameLimitMs = 1000;
    static constexpr int TopmostAgainDelayMs = 50;
    // The warm-up places the window this far right of the virtual screen.
    static constexpr int OffScreenGap = 64;

    static inline const QString NoFrozenImageMessage = QStringLiteral("截图冻结图不可用，取消显示遮罩");
    static inline const QString NoCompositorMessage = QStringLiteral("截图合成器不可用");
    static inline const QString FirstFrameTimeoutMessage = QStringLiteral("截图首帧绘制超时");
    static inline const QString UncloakFailedMessage = QStringLiteral("启动窗口无法解除原生隐匿");

    explicit CaptureWindow(std::shared_ptr<OverlayClock> clock = {});
    ~CaptureWindow() override;

    // CaptureOverlay
    void InitTextToolControls() override;
    QCoro::Task<void> PrepareForFirstCaptureAsync(QImage bitmap) override;
    void FlushConstructionDiagnostics(const QString& label) override;
    void RefreshPreparedCaptureSettings() override;
    void FinishFirstCapturePreparation(const QString& reason) override;
    void ApplyAnnotationDefaults(const Core::AppSettings& settings) override;
    void CaptureAnnotationDefaults(Core::AppSettings& settings) override;
    void BeginCaptureDiagnostics(qint64 startTicks, bool enteredByGlobalMouse) override;
    void FlushOpenedDiagnostics() override;
    // Places the window over rect (physical pixels) before it is shown; a
    // scale that is not positive means SafeScaling().
    void PreLayoutVirtualScreen(const QRect& rect, double scale) override;
    void SetFrozenScreenImage(QImage image) override;
    void SetEvents(Services::CaptureOverlayEvents events) override { m_events = std::move(events); }
    // Shows the window and ends once its first frame is painted, flushed and
    // has reached the server; the window ends hidden when it fails.
    QCoro::Task<void> ShowCaptureAsync() override;
    bool IsOverlayVisible() const override { return isVisible(); }
    void RaiseStickerRequested() override { Raise(m_events.StickerRequested); }
    void HideOverlay() override;
    void ShowOverlay() override;
    void SetClickThrough() override { SetHitTestVisible(false); }
    QObject* LifetimeObject() override { return this; }
    quintptr NativeHandle() const override { return static_cast<quintptr>(GetWindowHwnd()); }
    double RenderScaling() const override { return SafeScaling(); }
    std::optional<Core::Capture::WatermarkConfig> CurrentWatermark() const override;
    // Qt's own file dialog, shown above the overlay (ModalOverOverlay).
    QCoro::Task<std::optional<QString>> PickSaveFileAsync(Services::SaveFileRequest request) override;
    void SetInput(Services::CaptureOverlayInput input) override { m_input = std::move(input); }
    void SetSelectionRegion(const QRectF& dip) override;
    void SetAutoHoverRegion(const QRectF& dip) override;
    void UpdateOverlay(const QRectF& dip, const QRect& rect, bool hasSelection, bool showBars) override;
    void BeginSelectionTransform(bool keepInfoPill) override;
    void ShowDragInfoPill(const QRectF& dip, const QRect& rect) override;
    void RequestAnimationFrame(std::function<void()> callback) override;
    void CapturePointer() override;
    void ReleasePointerCapture() override;
    void SetOverlayCursor(std::optional<Qt::CursorShape> shape) override;
    void ShowInformation(const QString& title, const QString& text) override;

    // Tools, options and pills (the chrome over the layers).
    void SetActiveTool(const std::optional<QString>& key) override;
    std::optional<QString> ActiveTool() const override;
    bool HasToolOptions(const std::optional<QString>& key) const override;
    bool FireIfUsable(Services::OverlayButton button) override;
    bool RequestWatermark() override;
    bool RequestLongScroll() override;
    bool TryStartRecordByKeyboard() override;
    bool TryCancelRecordByKeyboard() override;
    Core::RecordingOptions BuildRecordOptions() override;
    void PrepareForLongScrollTransition() override;
    void SetUndoEnabled(bool enabled) override;
    bool IsUndoEnabled() const;
    Services::AnnotationGestureSettings GetAnnotationGestureSettings(float arrowScale) const override;
    QRgb AnnotationColor() const override;
    float SelectedStrokeThickness() const override;
    int SelectedBlurUiLevel() const override;
    float SelectedSpotlightDarkness() const override;
    float SelectedSpotlightStrokeThickness() const override;
    float SelectedSpotlightCornerRadius() const override;
    float SelectedShapeCornerRadius() const override;
    float SelectedCounterRadius() const override;
    Core::Capture::Annotations::BlurMode SelectedBlurMode() const override;
    bool IsAutoMosaic() const override;
    int EraserMode() const override;
    double EraserSize() const override;
    void SetEraserMode(int mode) override;
    void SetAutoMosaicBusy(bool busy) override;
    Services::CaptureEffectState CaptureEffects() const override;
    bool IsCaptureEffectHovered() const override;
    void SyncCaptureEffectState(const Services::CaptureEffectState& state) override;
    void SetCaptureEffectPreview(const Services::CaptureEffectPreview& preview) override;
    void SetSelectionBorder(const QString& style, qint32 argb, int thickness) override;
    bool IsWatermarkOn() const override;
    void CaptureWatermarkDefaults(Core::AppSettings& settings) override;
    void ApplyWatermarkPreview() override;
    void SyncShapeToolState(const Core::Capture::Annotations::RectangleShape& shape) override;
    void SyncArrowToolState(const Core::Capture::Annotations::ArrowShape& shape) override;
    void SyncCounterToolState(const Core::Capture::Annotations::CounterShape& shape) override;
    void SyncSpotlightToolState(const Core::Capture::Annotations::SpotlightShape& shape) override;
    void SyncBlurToolState(Core::Capture::Annotations::BlurMode mode, int level) override;
    void SyncCounterRadiusSlider(double radius) override;
    void SetSpotlightDarknessPercent(double percent, bool raise) override;
    bool HasActiveTextEditing() const override;
    Services::CaptureAnnotationSurface* AnnotationSurface() override;
    void RefreshSpotlightRadiusPill() override;
    void InitializeSelectionModes(bool showModeBar) override;
    Core::Capture::CapturePathEditModel* PathEditModel() override;
    bool SelectModeBarMode(Core::Capture::CaptureSelectionMode mode) override;
    void HideModeBar() override;
    void SetPathPreview(std::optional<QPainterPath> outline, std::optional<QPainterPath> mask) override;
    std::optional<QRect> ModeBarMonitorRect() const override;
    Controls::CapturePathEditor* PathEditor() const { return m_pathEditor; }
    // Sizes the path editor and places the selection-mode bar.
    void PlaceToolbar();
    void RefreshCounterPill() override;

    // The text annotation controller, made on first use; its layers' view
    // joins the canvas (at its bottom) with the first text layer.
    Services::TextAnnotationController* Text() const override;
    Controls::TextLayerView* TextLayerViewElement() const { return m_textView; }
    // ITextAnnotationHost
    QRgb SharedAnnotationColor() const override;
    void SetSharedAnnotationColor(QRgb color) override;
    QWidget* FindTextPanelControl(const QString& name) override;
    void RequestTextSnapshot() override;
    QRectF ErasureToTextCanvasRect(const Core::Capture::Annotations::FloatRect& rect) const override;
    QRectF GetTextValidRect() const override;
    QWidget* TextCanvas() override;
    bool IsTextToolCurrent() const override;

    // Rebuilds the toolbar from the ToolbarLayout setting.
    void ApplyToolbarLayout();
    CaptureOverlayChrome& Chrome() const { return *m_chrome; }
    // The application's way to the settings window's toolbar page.
    static void SetToolbarSettingsOpener(std::function<void()> opener);
    // The application's component cards, brought above an overlay.
    using ComponentCardHost = std::function<std::unique_ptr<Services::OverlayScope>(CaptureWindow& overlay)>;
    static void SetComponentCardHost(ComponentCardHost host);
    std::unique_ptr<Services::OverlayScope> LetComponentCardsAbove() override;
    // The size readout of the selection, e.g. "200 × 150".
    static QString SizeText(const QSize& size);
    // Over a visible control of the overlay (bars, pills), in window DIPs.
    bool IsOverlayPoint(const QPointF& position) const override;
    // Aiming aids and the magnifier.
    void SetGuidelines(const QVector<double>& verticals, const QVector<double>& horizontals) override;
    void SetCrosshair(const std::optional<QPointF>& centre) override;
    void SetCrosshairSegmentsV(const std::optional<QByteArray>& segments) override;
    void SetCrosshairSegmentsH(const std::optional<QByteArray>& segments) override;
    void SetAimCursor(const std::optional<QPointF>& centre) override;
    std::optional<Qt::CursorShape> OverlayCursor() const override { return m_overlayCursor; }
    QSizeF DipSize() const override { return QSizeF(size()); }
    QPoint ScreenOrigin() const override { return m_physicalBounds.topLeft(); }
    void SetPointerFootprint(const std::optional<QPointF>& centre, double diameter) override;
    void ShowMagnifier(const Services::CaptureMagnifierView& view) override;
    void HideMagnifier() override;
    bool IsMagnifierVisible() const override;
    CaptureMagnifierHost* MagnifierHostElement() const { return m_magnifierHost; }

    // A failure of the finish fails the preparation task instead.
    void CompleteFirstCapturePreparationSafely(const QString& reason);
    const QImage& FrozenImage() const;
    const QImage& Frame() const { return FrozenImage(); }
    // The scale with 0, negative or not-a-number as 1.
    static double SafeScale(double scaling);
    // ((x - origin.x) / s, (y - origin.y) / s, w / s, h / s).
    static QRectF ScreenRectToDip(const QPoint& origin, double scale, const QRect& rect);
    // origin + point * s, halves to even, saturated into int.
    static QPoint DipToScreenPoint(const QPoint& origin, double scale, const QPointF& point);

    double SafeScaling() const;
    // The window's top-left corner and size in physical pixels.
    QRect PhysicalBounds() const { return m_physicalBounds; }
    QRectF ScreenRectToWindowDip(const QRect& rect) const override;
    QPoint WindowDipToScreenPoint(const QPointF& point) const override;
    void UpdateAnnotationTransform();

    // The window of the capture in progress while it is visible, enabled,
    // topmost and not warming up; 0 otherwise.
    static Platform::NativeHandle ActiveOverlayHwnd();
    Platform::NativeHandle GetWindowHwnd() const;

    void ForceTopmostSafely(const QString& reason);
    QCoro::Task<void> ForceTopmostAgainAsync();

    void FinishCaptureDiagnostics();
    bool HasPendingConstructionLine() const { return !m_pendingConstructionLine.isEmpty(); }
    const QString& PendingOpenedLine() const { return m_pendingOpenedLine; }

    void SetGlobalMousePointerPosition(const QPoint& screenPoint) override;
    QPointF PointerPosition() const { return m_pointerPosition; }
    bool IsGlobalMouseDriven() const { return m_globalMouseDriven; }
    void SetGlobalMouseDriven(bool driven) override { m_globalMouseDriven = driven; }

    // Window state that never touches the window flags.
    bool ShowActivated() const { return m_showActivated; }
    bool Topmost() const { return m_topmost; }
    bool IsHitTestVisible() const { return m_hitTestVisible; }
    void SetShowActivated(bool value);
    void SetTopmost(bool value);
    void SetHitTestVisible(bool value);

    bool IsPreparingFirstCapture() const { return m_preparingFirstCapture; }
    bool IsPreparationCloaked() const { return m_preparationCloaked; }
    bool TextToolControlsReady() const { return m_textToolsReady; }

    // While a dialog is shown above the overlay: no re-raising, no keyboard
    // grab. Restoring gives both back when the window is still open.
    void LowerStayOnTop();
    void RestoreStayOnTop();
    bool IsStayOnTopLowered() const { return m_stayOnTopLowered; }
    // The window holds the keyboard grab it takes when it opens.
    bool HasKeyboard() const { return m_keyboardTaken; }

    // Frames painted since construction, for waits on the next one.
    quint64 FramesPainted() const { return m_framesPainted; }

    // Named layers; those not built into the overlay yet stay null.
    FrozenScreenImage* FrozenScreenImageElement() const { return m_frozenScreenImage; }
    QWidget* OverlayCanvasElement() const { return m_overlayCanvas; }
    Controls::SelectionLayer* SelectionLayerElement() const { return m_selectionLayer; }
    Controls::AnnotationLayer* AnnotationLayerElement() const { return m_annotationLayer; }
    QWidget* InfoPillElement() const;
    QWidget* ShortcutHintPillElement() const;

signals:
    // The pointer moved over the canvas, in window DIPs.
    void OverlayPointerMoved(QPointF position);
    void OverlayPointerReleased(QPointF position);

protected:
    void Dispose() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void BuildChrome();
    void WireTextPanel();
    void WarmUpInteraction(const QRect& screen);
    // The free-form path editor and its wiring to the mode bar, made once.
    void EnsurePathEditor();
    static std::function<void()>& ToolbarSettingsOpener();
    static ComponentCardHost& ComponentCards();
    // The colour picker above the overlay; picked runs with the chosen colour.
    void PickColorOverOverlay(QRgb initial, QWidget* anchor, std::function<void(QRgb)> picked);
    QCoro::Task<void> PickColorAsync(QRgb initial, QPointer<QWidget> anchor, std::function<void(QRgb)> picked);
    void WireInput();
    struct HeapMarks
    {
        std::size_t Start = 0;
        std::size_t AfterXaml = 0;
        std::size_t BeforeToolbar = 0;
        std::size_t AfterToolbar = 0;
        std::size_t End = 0;
    };
    void LayOutLayers();
    void TouchBackingStore();
    void BuildConstructionLine(qint64 bodyNs, const std::vector<std::pair<const char*, qint64>>& phases,
                               const HeapMarks& heap);
    // Moves and sizes the native window exactly; false without one.
    bool ApplyPhysicalBounds(const QRect& bounds, double scale);
    void OnFramePainted();
    void RunFrameCallbacks();
    // The input router: the tunnel stage runs once per event, from the
    // filter over the overlay tree, before any child sees it; the bubble
    // stage from the window's own handlers after the children.
    Services::OverlayPointerEvent PointerEventOf(const QMouseEvent& event) const;
    bool TunnelOnce(QEvent* event);
    void BubblePointer(QMouseEvent* event);
    void OnWindowOpened();
    void OnClosed();
    void ReleaseFirstCapturePreparationBitmap();
    void EndPreparationRedirect();
    void OnOverlayCanvasPointerMoved(const QPointF& position);
    void OnOverlayCanvasPointerReleased(const QPointF& position);
    void DropShowRepaints();
    void TakeKeyboard();
    void GiveKeyboardBack();
    // Asked above the overlay; true to replace the file.
    QCoro::Task<bool> ConfirmOverwriteAsync(const QString& path);
    // By value: a handler may end the capture and clear the events it runs from.
    static void Raise(std::function<void()> event);
    void RequireUiThread(const char* operation) const;

    static QPointer<CaptureWindow> s_activeOverlay;

    std::shared_ptr<OverlayClock> m_clock;

    // Layers (back to front) and the named elements reached through them.
    FrozenScreenImage* m_frozenScreenImage = nullptr;
    Controls::SelectionLayer* m_selectionLayer = nullptr;
    Controls::AnnotationLayer* m_annotationLayer = nullptr;
    QWidget* m_overlayCanvas = nullptr;
    CaptureOverlayChrome* m_chrome = nullptr;
    mutable std::unique_ptr<Services::TextAnnotationController> m_text;
    std::unique_ptr<CaptureWindowAnnotationSurface> m_annotationSurface;
    Controls::CapturePathEditor* m_pathEditor = nullptr;
    Controls::TextLayerView* m_textView = nullptr;
    CaptureMagnifierHost* m_magnifierHost = nullptr;
    std::optional<Qt::CursorShape> m_overlayCursor;

    bool m_showActivated = true;
    bool m_topmost = true;
    bool m_hitTestVisible = true;
    bool m_stayOnTopLowered = false;
    bool m_keyboardTaken = false;

    bool m_preparingFirstCapture = false;
    bool m_preparationCloaked = false;
    // The native window drawn into a pixmap of its own while prepared; 0: none.
    Platform::NativeHandle m_preparationRedirected = 0;
    std::unique_ptr<OverlayCompletion> m_preparationCompletion;
    std::unique_ptr<QObject> m_preparationTimer;
    QImage m_preparationBitmap;
    QString m_preparedToolbarLayout;

    QRect m_physicalBounds;
    double m_layoutScale = 0;
    bool m_preLaidOut = false;
    Platform::NativeHandle m_overlayHwnd = 0;

    std::weak_ptr<OverlayCompletion> m_firstFrameWait;
    std::vector<std::function<void()>> m_frameCallbacks;
    quint64 m_framesPainted = 0;
    // The frame whose paint queued the pending dispatch.
    quint64 m_frameOfDispatch = 0;
    bool m_frameDispatchQueued = false;

    bool m_diagnosticsEnabled = false;
    bool m_firstPaintLogged = false;
    QString m_diagnosticsEntry;
    QString m_pendingOpenedLine;
    QString m_pendingConstructionLine;
    int m_rawMoveCallbacks = 0;
    int m_rawMoveBypasses = 0;

    QPointF m_pointerPosition{-9999, -9999};
    bool m_globalMouseDriven = false;

    Services::CaptureOverlayEvents m_events;
    Services::CaptureOverlayInput m_input;
    // The event the tunnel stage last ran for: a child's ignored event comes
    // to the window again on its way up.
    struct EventStamp
    {
        int Type = 0;
        quint64 Timestamp = 0;
        QPointF Global;
        int Buttons = 0;
        bool operator==(const EventStamp&) const = default;
    } m_tunnelled;
    bool m_tunnelHandled = false;
    bool m_openedRaised = false;
    bool m_textToolsReady = false;
    bool m_closed = false;
    bool m_disposed = false;
};

} // namespace Ostrane::Windows
