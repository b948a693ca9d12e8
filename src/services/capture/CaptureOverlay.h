#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/selection/CaptureSelectionMode.h"
#include "core/capture/selection/WatermarkConfig.h"
#include "core/recording/RecordingOptions.h"
#include "services/annotation/AnnotationGestureSettings.h"
#include "services/capture/CaptureCompletion.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QObject;

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Core::Capture::Annotations {
class ArrowShape;
class CounterShape;
class RectangleShape;
class SpotlightShape;
} // namespace Ostrane::Core::Capture::Annotations

namespace Ostrane::Core::Capture {
class CapturePathEditModel;
}

namespace Ostrane::Services {

class CaptureAnnotationSurface;
class TextAnnotationController;

// One pointer event of the overlay, in window DIPs. Handled is set by the
// handler that acted; a later stage ignores a handled event.
struct OverlayPointerEvent
{
    QPointF Position;
    // The button that changed (NoButton for a move) and those held now.
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;
    int ClickCount = 1;
    // Over the overlay's own controls (bars, pills) rather than the canvas.
    bool OverOverlayUi = false;
    bool Handled = false;
};

struct OverlayWheelEvent
{
    QPointF Position;
    // Angle delta in eighths of a degree, 120 per notch.
    int Delta = 0;
    Qt::KeyboardModifiers Modifiers;
    bool OverOverlayUi = false;
    bool Handled = false;
};

// A key in the shortcut file's numbering, its modifiers without the keypad
// flag, and the toolkit key it came from.
struct OverlayKeyEvent
{
    int Key = 0;
    int Modifiers = 0;
    int QtKey = 0;
    bool AutoRepeat = false;
    bool Handled = false;
};

// The overlay's input, stage by stage: tunnel handlers before the window's
// own children, bubble handlers after them.
struct CaptureOverlayInput
{
    std::function<void(OverlayPointerEvent&)> PressTunnel;
    std::function<void(OverlayPointerEvent&)> PressBubble;
    std::function<void(OverlayPointerEvent&)> MoveTunnel;
    std::function<void(OverlayPointerEvent&)> MoveBubble;
    std::function<void(OverlayPointerEvent&)> ReleaseTunnel;
    std::function<void(OverlayPointerEvent&)> ReleaseBubble;
    std::function<void(OverlayWheelEvent&)> WheelTunnel;
    std::function<void(OverlayWheelEvent&)> WheelBubble;
    std::function<void(OverlayKeyEvent&)> KeyDown;
    std::function<void(OverlayKeyEvent&)> KeyUp;
};

// The overlay's long-scroll request; the overlay always asks for Vertical.
struct LongScrollRequestedEventArgs
{
    ScrollAxis Axis = ScrollAxis::Vertical;
};

// What the user asked of the overlay; the capture session installs these.
// An empty callback ignores the request. Every event is raised on the UI
// thread, synchronously, by the overlay's own buttons, option controls and
// pills.
struct CaptureOverlayEvents
{
    std::function<void()> Opened;
    std::function<void()> Closed;

    // Tool buttons.
    std::function<void()> BrushRequested;
    std::function<void()> ArrowRequested;
    std::function<void()> RectangleRequested;
    std::function<void()> TextRequested;
    std::function<void()> MosaicRequested;
    std::function<void()> SpotlightRequested;
    std::function<void()> CounterRequested;
    std::function<void()> EraserRequested;
    std::function<void()> UndoRequested;
    // No control raises it: redo reaches the session through its keys.
    std::function<void()> RedoRequested;
    std::function<void()> ClearAllAnnotationsRequested;
    std::function<void()> ClearCurrentToolRequested;

    // Feature buttons.
    std::function<void()> TranslateRequested;
    std::function<void()> MattingRequested;
    std::function<void()> OcrRequested;
    std::function<void()> AiVisionRequested;
    std::function<void()> StickerRequested;
    std::function<void()> RecordRequested;
    std::function<void()> RecordStartRequested;
    std::function<void()> WatermarkRequested;
    std::function<void()> WatermarkChanged;
    std::function<void(const LongScrollRequestedEventArgs&)> LongScrollRequested;

    // Completions. A quick-save click raises QuickSaveRequested, then
    // SaveRequested.
    std::function<void()> ConfirmRequested;
    std::function<void()> CancelRequested;
    std::function<void()> QuickSaveRequested;
    std::function<void()> SaveRequested;
    std::function<void()> SaveAsRequested;
    std::function<void()> FullScreenRequested;
    // The selection-mode bar switched between rectangle, pen and freehand.
    std::function<void(Core::Capture::CaptureSelectionMode)> SelectionModeChanged;

    // Option controls.
    std::function<void()> ManualMosaicRequested;
    std::function<void()> AutoMosaicRequested;
    std::function<void()> BlurSettingsChanged;
    std::function<void()> SpotlightSettingsChanged;
    std::function<void()> AnnotationColorChanged;
    std::function<void()> AnnotationThicknessChanged;
    std::function<void()> ShapeKindChanged;
    std::function<void()> ShapeLineStyleChanged;
    std::function<void()> ArrowStyleChanged;
    std::function<void()> ShapeRadiusChanged;
    std::function<void()> ShapeFillChanged;
    std::function<void()> CounterStyleChanged;
    std::function<void()> CounterTailHeadChanged;
    std::function<void()> CounterRadiusChanged;
    std::function<void(int)> CounterSerialChanged;
    std::function<void()> EraserSizeChanged;
    std::function<void()> EraserModeChanged;

    // The counter pill.
    std::function<void(int)> CounterNumberStepRequested;
    std::function<void(QString)> CounterNoteRequested;
    // 0..100.
    std::function<void(int)> CounterCapsuleCornerRequested;
    std::function<void()> CounterTailToggleRequested;
    std::function<void()> CounterDeleteRequested;

    // The text controller wants an undo snapshot before a text change.
    std::function<void()> TextSnapshotRequested;
    std::function<void()> CaptureEffectChanged;
    std::function<void()> CaptureEffectHoverChanged;
    // After every SetActiveTool, also when the key did not change.
    std::function<void()> ActiveToolChanged;
};

// The overlay buttons whose shortcut works exactly when the button is usable
// (visible and enabled).
enum class OverlayButton
{
    Record,
    Ocr,
    AiVision,
    Sticker,
    LongScroll,
    Watermark,
    Translate,
    Matting,
    Undo,
};

// The capture effects of the info pill.
struct CaptureEffectState
{
    int CornerRadius = 0;
    bool Shadow = false;
    int StrokeWidth = 0;
    QRgb StrokeColor = 0xFF4219F2;
};

// The capture effects as the selection layer previews them.
struct CaptureEffectPreview
{
    int RadiusPx = 0;
    int StrokePx = 0;
    QRgb StrokeArgb = 0xFF4219F2;
    bool Shadow = false;
    bool Visible = false;
};

// What the magnifier beside the pointer shows; positions in window DIPs.
struct CaptureMagnifierView
{
    QPointF TopLeft;
    // The patch around the pointer, one pixel per texel, shown enlarged
    // without smoothing.
    QImage Patch;
    QString CoordText;
    QString ColorText;
    QRgb Color = 0xFF000000;
    // None keeps the cross lines in the layout's own colour.
    std::optional<QRgb> CrossLineColor;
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

// What the overlay allows for as long as this object lives.
class OverlayScope
{
public:
    virtual ~OverlayScope() = default;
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

    // Selection side. Rectangles in physical screen pixels unless named DIP.
    virtual void SetInput(CaptureOverlayInput input) { (void)input; }
    virtual QRectF ScreenRectToWindowDip(const QRect& rect) const { return QRectF(rect); }
    virtual QPoint WindowDipToScreenPoint(const QPointF& point) const { return point.toPoint(); }
    virtual void SetSelectionRegion(const QRectF& dip) { (void)dip; }
    virtual void SetAutoHoverRegion(const QRectF& dip) { (void)dip; }
    // Bars and pills for a selection, or none when hasSelection is false.
    virtual void UpdateOverlay(const QRectF& dip, const QRect& rect, bool hasSelection, bool showBars)
    {
        (void)dip, (void)rect, (void)hasSelection, (void)showBars;
    }
    // Bars hidden while a selection is dragged; the size pill follows it.
    virtual void BeginSelectionTransform(bool keepInfoPill) { (void)keepInfoPill; }
    virtual void ShowDragInfoPill(const QRectF& dip, const QRect& rect) { (void)dip, (void)rect; }
    // Runs once on the next rendered frame.
    virtual void RequestAnimationFrame(std::function<void()> callback) { (void)callback; }
    virtual void CapturePointer() {}
    virtual void ReleasePointerCapture() {}
    // None restores the overlay's own cursor.
    virtual void SetOverlayCursor(std::optional<Qt::CursorShape> shape) { (void)shape; }
    virtual void SetGlobalMousePointerPosition(const QPoint& screenPoint) { (void)screenPoint; }
    virtual void SetGlobalMouseDriven(bool driven) { (void)driven; }
    // While the scope lives, a component card (open or opening) comes above
    // the overlay with the keyboard; the overlay gets both back after it.
    // None when no card can come above.
    virtual std::unique_ptr<OverlayScope> LetComponentCardsAbove() { return nullptr; }
    // An information box above the overlay; returns once it is up.
    virtual void ShowInformation(const QString& title, const QString& text) { (void)title, (void)text; }
    // Aiming aids, drawn by the selection layer in window DIPs. Segment
    // classes: 0 light, 1 dark, 2 mid-grey background, one per 32 DIPs.
    virtual void SetGuidelines(const QVector<double>& verticals, const QVector<double>& horizontals)
    {
        (void)verticals, (void)horizontals;
    }
    virtual void SetCrosshair(const std::optional<QPointF>& centre) { (void)centre; }
    virtual void SetCrosshairSegmentsV(const std::optional<QByteArray>& segments) { (void)segments; }
    virtual void SetCrosshairSegmentsH(const std::optional<QByteArray>& segments) { (void)segments; }
    virtual void SetAimCursor(const std::optional<QPointF>& centre) { (void)centre; }
    // The shape last set with SetOverlayCursor, none for the overlay's own.
    virtual std::optional<Qt::CursorShape> OverlayCursor() const { return std::nullopt; }
    // The window's size in DIPs and its top-left corner in screen pixels.
    virtual QSizeF DipSize() const { return {}; }
    virtual QPoint ScreenOrigin() const { return {}; }
    // The brush or eraser circle; diameter in screen pixels, none hides it.
    virtual void SetPointerFootprint(const std::optional<QPointF>& centre, double diameter)
    {
        (void)centre, (void)diameter;
    }
    // Over a visible control of the overlay (bars, pills), in window DIPs.
    virtual bool IsOverlayPoint(const QPointF& position) const
    {
        (void)position;
        return false;
    }
    virtual void ShowMagnifier(const CaptureMagnifierView& view) { (void)view; }
    virtual void HideMagnifier() {}
    virtual bool IsMagnifierVisible() const { return false; }
    // The text layers of the overlay; null while it has none.
    virtual TextAnnotationController* Text() const { return nullptr; }
    // The monitor the selection-mode bar stands on, clipped to the window.
    virtual std::optional<QRect> ModeBarMonitorRect() const { return std::nullopt; }
    // Adds the free-form selection editor to the overlay, and the
    // selection-mode bar at the top of the monitor under the cursor when
    // asked; PathEditModel then gives the editor's model.
    virtual void InitializeSelectionModes(bool showModeBar) { (void)showModeBar; }
    // Selects a mode on the bar, which raises SelectionModeChanged; false without a bar.
    virtual bool SelectModeBarMode(Core::Capture::CaptureSelectionMode mode)
    {
        (void)mode;
        return false;
    }
    virtual void HideModeBar() {}
    // The free-form path on the selection layer, in window DIPs: its outline
    // and the dimming around it; none for both leaves the rectangle look.
    virtual void SetPathPreview(std::optional<QPainterPath> outline, std::optional<QPainterPath> mask)
    {
        (void)outline, (void)mask;
    }

    // Tools. Keys: "Brush", "Arrow", "Rectangle", "Text", "Mosaic",
    // "Spotlight", "Counter", "Eraser", "Record", "Watermark"; none for no
    // tool. Raises ActiveToolChanged on every call.
    virtual void SetActiveTool(const std::optional<QString>& key) { (void)key; }
    virtual std::optional<QString> ActiveTool() const { return std::nullopt; }
    virtual bool HasToolOptions(const std::optional<QString>& key) const
    {
        (void)key;
        return false;
    }
    // Raises the button's event only when the button is usable.
    virtual bool FireIfUsable(OverlayButton button)
    {
        (void)button;
        return false;
    }
    virtual bool RequestWatermark() { return false; }
    virtual bool RequestLongScroll() { return false; }
    virtual bool TryStartRecordByKeyboard() { return false; }
    virtual bool TryCancelRecordByKeyboard() { return false; }
    // The record panel's options; its defaults are applied before the first.
    virtual Core::RecordingOptions BuildRecordOptions() { return {}; }
    virtual void PrepareForLongScrollTransition() {}
    virtual void SetUndoEnabled(bool enabled) { (void)enabled; }

    // The current tool style, for a new shape.
    virtual AnnotationGestureSettings GetAnnotationGestureSettings(float arrowScale) const
    {
        return AnnotationGestureSettings::Fallback(arrowScale, 1);
    }
    virtual QRgb AnnotationColor() const { return 0xFF3388FF; }
    virtual float SelectedStrokeThickness() const { return 15; }
    virtual int SelectedBlurUiLevel() const { return 10; }
    virtual float SelectedSpotlightDarkness() const { return 0.55f; }
    virtual float SelectedSpotlightStrokeThickness() const { return 3; }
    virtual float SelectedSpotlightCornerRadius() const { return 0; }
    virtual float SelectedShapeCornerRadius() const { return 0; }
    virtual float SelectedCounterRadius() const { return 16; }
    virtual Core::Capture::Annotations::BlurMode SelectedBlurMode() const
    {
        return Core::Capture::Annotations::BlurMode::Blur;
    }
    virtual bool IsAutoMosaic() const { return false; }
    // 0 rectangle eraser, 1 brush eraser, and the brush eraser's diameter.
    virtual int EraserMode() const { return 0; }
    virtual double EraserSize() const { return 28; }
    virtual void SetEraserMode(int mode) { (void)mode; }
    virtual void SetAutoMosaicBusy(bool busy) { (void)busy; }
    // Without a window of its own the state is only kept.
    virtual CaptureEffectState CaptureEffects() const { return m_captureEffects; }
    virtual bool IsCaptureEffectHovered() const { return false; }
    virtual void SyncCaptureEffectState(const CaptureEffectState& state) { m_captureEffects = state; }
    // The selection layer's effect preview, in screen pixels.
    virtual void SetCaptureEffectPreview(const CaptureEffectPreview& preview) { (void)preview; }
    // The selection layer's border: style name, colour, thickness in DIPs.
    virtual void SetSelectionBorder(const QString& style, qint32 argb, int thickness)
    {
        (void)style, (void)argb, (void)thickness;
    }
    virtual bool IsWatermarkOn() const { return false; }
    // The watermark options' values into the settings (saving is the caller's).
    virtual void CaptureWatermarkDefaults(Core::AppSettings& settings) { (void)settings; }
    // The annotation layer shows the watermark over the selection.
    virtual void ApplyWatermarkPreview() {}

    // A selected shape's style into the option controls, raising no event.
    virtual void SyncShapeToolState(const Core::Capture::Annotations::RectangleShape& shape) { (void)shape; }
    virtual void SyncArrowToolState(const Core::Capture::Annotations::ArrowShape& shape) { (void)shape; }
    virtual void SyncCounterToolState(const Core::Capture::Annotations::CounterShape& shape) { (void)shape; }
    virtual void SyncSpotlightToolState(const Core::Capture::Annotations::SpotlightShape& shape) { (void)shape; }
    virtual void SyncBlurToolState(Core::Capture::Annotations::BlurMode mode, int level) { (void)mode, (void)level; }
    virtual void SyncCounterRadiusSlider(double radius) { (void)radius; }
    virtual void SetSpotlightDarknessPercent(double percent, bool raise) { (void)percent, (void)raise; }
    // The pills over a selected spotlight, rectangle or counter.
    virtual void RefreshSpotlightRadiusPill() {}
    virtual void RefreshCounterPill() {}
    // Whether a text layer, the counter note or an option text is edited.
    virtual bool HasActiveTextEditing() const { return false; }

    // The annotation layer and the path editor the session's tools drive;
    // none lets the session keep headless ones.
    virtual CaptureAnnotationSurface* AnnotationSurface() { return nullptr; }
    virtual Core::Capture::CapturePathEditModel* PathEditModel() { return nullptr; }

    // Set while a completion or feature flow has hidden the overlay.
    bool HiddenForCompletion = false;
    QDateTime HiddenForCompletionAtUtc;

protected:
    virtual void Dispose() = 0;

private:
    CaptureEffectState m_captureEffects;
};

using CaptureOverlayPtr = std::unique_ptr<CaptureOverlay, CaptureOverlay::Disposer>;

} // namespace Ostrane::Services
