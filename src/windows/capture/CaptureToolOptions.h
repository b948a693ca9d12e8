#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/BrushProfile.h"
#include "core/recording/RecordingOptions.h"
#include "services/capture/CaptureOverlay.h"

#include <QObject>
#include <QPointer>
#include <QRgb>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Controls {
class ArrowHeadStyleMenu;
class CounterOptionsControl;
class Slider;
class WatermarkOptionsControl;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

struct CaptureOverlayElements;
class OverlayClock;
class RecordOptionsControl;

// The overlay's tool options: which panels the active tool shows, the
// parameters of every tool with the getters the session reads, the sync
// operations that load a selected shape without raising events, the value
// labels and tooltips, the brush drop-downs, the mosaic modes with their
// scan animation and the eraser mode. The events go to the session through
// the window's event set. UI thread only.
class CaptureToolOptions final : public QObject
{
    Q_OBJECT

public:
    using Events = Services::CaptureOverlayEvents;

    static constexpr int ScanTickMs = 16;
    static constexpr int ScanSweepMs = 800;
    static constexpr int ScanFadeMs = 200;

    // What the options need of their window.
    struct Host
    {
        std::function<const Events&()> CurrentEvents;
        std::function<bool()> ActionBarVisible;
        std::function<std::optional<QString>()> ActiveTool;
        std::function<void(bool relayout)> CollapseToolbarGroup;
        std::function<void()> LayoutOverlayStack;
        std::function<void()> ApplyWatermarkPreview;
        // The settings last given to the defaults, for controls made later.
        std::function<const Core::AppSettings*()> RememberedSettings;
        // The shape kind the annotation layer has selected, none without one.
        std::function<std::optional<Core::Capture::Annotations::AnnotationShapeKind>()> SelectedShapeKind;
        // The text controller's own colour target: the colour, or none when
        // it has none; and whether it took an applied colour.
        std::function<std::optional<QRgb>()> TextTargetColor;
        std::function<bool(QRgb)> TryApplyTextColor;
        std::function<void()> PrepareTextTool;
        std::function<void()> TextPanelShown;
        std::function<void()> CloseTextPopups;
        // Opens the colour picker above the overlay; calls back with the pick.
        std::function<void(QRgb initial, QWidget* anchor, std::function<void(QRgb)> picked)> PickColor;
    };

    CaptureToolOptions(CaptureOverlayElements& elements, Host host, std::shared_ptr<OverlayClock> clock,
                       QObject* parent = nullptr);
    ~CaptureToolOptions() override;

    static bool HasToolOptions(const std::optional<QString>& key);

    void ShowToolOptions(const std::optional<QString>& key);

    // Getters the session reads.
    QRgb AnnotationColor() const { return m_color; }
    void SetAnnotationColor(QRgb color) { m_color = color; }
    float SelectedStrokeThickness() const;
    int SelectedBlurUiLevel() const;
    float SelectedSpotlightDarkness() const;
    float SelectedSpotlightStrokeThickness() const;
    float SelectedSpotlightCornerRadius() const;
    float SelectedShapeCornerRadius() const;
    float SelectedCounterRadius();
    QRgb GetCurrentTargetColor() const;

    Core::Capture::Annotations::AnnotationLineStyle BrushLineStyle() const { return m_brushLineStyle; }
    Core::Capture::Annotations::ArrowAnnotationStyle ArrowStyle() const { return m_arrowStyle; }
    Core::Capture::Annotations::ShapeAnnotationKind ShapeKind() const { return m_shapeKind; }
    Core::Capture::Annotations::AnnotationLineStyle ShapeLineStyle() const { return m_shapeLineStyle; }
    Core::Capture::Annotations::BlurMode BlurMode() const { return m_blurMode; }
    Core::Capture::Annotations::SpotlightShapeKind SpotlightKind() const { return m_spotlightKind; }
    bool IsAutoMosaic() const { return m_autoMosaic; }
    int EraserMode() const { return m_eraserMode; }
    double EraserSize() const;
    const Core::Capture::Annotations::BrushProfile& Profile() const { return m_profile; }

    // Plain setters for loading defaults (no events).
    void SetBrushLineStyle(Core::Capture::Annotations::AnnotationLineStyle style) { m_brushLineStyle = style; }
    void SetArrowStyle(Core::Capture::Annotations::ArrowAnnotationStyle style) { m_arrowStyle = style; }
    void SetShapeKind(Core::Capture::Annotations::ShapeAnnotationKind kind) { m_shapeKind = kind; }
    void SetShapeLineStyle(Core::Capture::Annotations::AnnotationLineStyle style) { m_shapeLineStyle = style; }
    void SetBlurMode(Core::Capture::Annotations::BlurMode mode);
    void SetSpotlightCornerRadius(double radius);
    void SetShapeCornerRadius(double radius);

    // Sync operations: load a shape's style, raising nothing.
    void SyncShapeToolState(const Core::Capture::Annotations::RectangleShape& shape);
    void SyncArrowToolState(const Core::Capture::Annotations::ArrowShape& shape);
    void SyncCounterToolState(const Core::Capture::Annotations::CounterShape& shape);
    void SyncSpotlightToolState(const Core::Capture::Annotations::SpotlightShape& shape);
    void SyncBlurToolState(Core::Capture::Annotations::BlurMode mode, int level);
    void SyncCounterRadiusSlider(double radius);
    void SetSpotlightDarknessPercent(double percent, bool raise);
    // The value rounded half to even, within the slider's range.
    static double ClampSliderValue(const Controls::Slider& slider, double value);

    void UpdateToolOptionLabels();
    void UpdateStyleOptionVisuals();
    void RebuildBrushProfile();
    void UpdateMosaicModeVisuals();
    void SetAutoMosaicBusy(bool busy);
    void SetEraserMode(int mode);
    void ApplyColorToCurrentTarget(QRgb color);
    // The spotlight-radius pill moved: the selected rectangle's radius, else
    // the spotlight's.
    void OnSpotlightRadiusChanged(double radius);

    // Created on first use into their hosts.
    Controls::CounterOptionsControl* CounterOptions();
    Controls::WatermarkOptionsControl* WatermarkOptions();
    RecordOptionsControl* RecordOptions();
    Controls::CounterOptionsControl* ExistingCounterOptions() const;
    Controls::WatermarkOptionsControl* ExistingWatermarkOptions() const;
    RecordOptionsControl* ExistingRecordOptions() const;
    // The record options' defaults are applied once, before their first use.
    Core::RecordingOptions BuildRecordOptions();
    bool RecordOptionsInitialized() const { return m_recordOptionsInitialized; }
    Controls::ArrowHeadStyleMenu* ArrowStyleMenu() const { return m_arrowMenu.get(); }

    // Brush drop-downs.
    void ToggleMenuNearButton(QWidget* menu, QWidget* button);
    bool IsBrushMenuOrToggle(const QWidget* source) const;
    void OnBrushMenusDismissPressed(const QWidget* source);
    void HideBrushMenus();
    void CloseArrowStyleMenu();

    // The scan over the selection while text regions are searched.
    void ShowScan(const QRectF& selection);
    void HideScan(bool immediate);
    bool IsScanRunning() const { return m_scanRunning; }
    double ScanTranslation() const { return m_scanTranslation; }
    void SetSelection(const QRectF& selection, bool hasSelection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // While a brush menu is open, presses anywhere are seen first.
    void WatchPressesWhileMenusOpen();
    template<class... Args, class... Pass> void Raise(std::function<void(Args...)> Events::*event, Pass&&... args) const
    {
        if (!m_host.CurrentEvents)
            return;
        // By value: a handler may replace the events it runs from.
        const std::function<void(Args...)> handler = m_host.CurrentEvents().*event;
        if (handler)
            handler(std::forward<Pass>(args)...);
    }

    void Wire();
    void OnScanTick();
    void OnFadeTick();
    void OnShapeKindClick();
    void OnShapeLineStyleClick();
    void OnBrushLineStyleItem(Core::Capture::Annotations::AnnotationLineStyle style);
    void OnMosaicManualClick();
    void OnMosaicAutoClick();
    void InitializeRecordOptions();

    CaptureOverlayElements& m_e;
    Host m_host;
    bool m_watchingPresses = false;
    std::shared_ptr<OverlayClock> m_clock;
    std::unique_ptr<Controls::ArrowHeadStyleMenu> m_arrowMenu;
    QPointer<Controls::CounterOptionsControl> m_counterOptions;
    QPointer<Controls::WatermarkOptionsControl> m_watermarkOptions;
    QPointer<RecordOptionsControl> m_recordOptions;
    bool m_recordOptionsInitialized = false;

    QRgb m_color = 0xFF3388FF;
    Core::Capture::Annotations::AnnotationLineStyle m_brushLineStyle =
        Core::Capture::Annotations::AnnotationLineStyle::Solid;
    Core::Capture::Annotations::ArrowAnnotationStyle m_arrowStyle =
        Core::Capture::Annotations::ArrowAnnotationStyle::Designed;
    Core::Capture::Annotations::ShapeAnnotationKind m_shapeKind =
        Core::Capture::Annotations::ShapeAnnotationKind::Rectangle;
    Core::Capture::Annotations::AnnotationLineStyle m_shapeLineStyle =
        Core::Capture::Annotations::AnnotationLineStyle::Solid;
    Core::Capture::Annotations::BlurMode m_blurMode = Core::Capture::Annotations::BlurMode::Blur;
    Core::Capture::Annotations::SpotlightShapeKind m_spotlightKind =
        Core::Capture::Annotations::SpotlightShapeKind::Rectangle;
    bool m_autoMosaic = false;
    int m_eraserMode = 0;
    double m_shapeCornerRadius = 0;
    double m_spotlightCornerRadius = 0;
    Core::Capture::Annotations::BrushProfile m_profile{1.0f, 0.35f, 0.4f, 0.25f};

    bool m_blurGuard = false;
    bool m_spotlightGuard = false;
    bool m_thicknessGuard = false;

    QRectF m_selection;
    bool m_hasSelection = false;
    bool m_scanRunning = false;
    qint64 m_scanStart = 0;
    double m_scanDistance = 0;
    double m_scanTranslation = 0;
    std::unique_ptr<QObject> m_scanTimer;
    std::unique_ptr<QObject> m_fadeTimer;
    qint64 m_fadeStart = 0;
    double m_fadeFrom = 1;
    double m_scanOpacity = 1;
};

} // namespace Ostrane::Windows
