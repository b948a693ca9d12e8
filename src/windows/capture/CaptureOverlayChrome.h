#pragma once

#include "core/capture/annotations/AnnotationShape.h"
#include "services/capture/AnnotationToolDefaults.h"
#include "services/capture/CaptureOverlay.h"
#include "windows/capture/CaptureOverlayLayout.h"
#include "windows/capture/ShortcutHintRows.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariantAnimation>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Controls {
class PillValueFineController;
struct PillValueSlot;
class SelectionLayer;
class StyledButton;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class CaptureToolbar;
class CaptureToolOptions;
class OverlayClock;

// Everything the capture overlay shows over the frozen screen besides its
// layers: the user's toolbar with its groups, the active tool's option bar,
// the info pill with its capture effects, the shortcut hints, and the hit
// tests that tell these from the canvas. Every button and option raises its
// event through the window's event set; the session calls back to switch
// tools and lay the bars out. UI thread only.
class CaptureOverlayChrome final : public QObject
{
    Q_OBJECT

public:
    using Events = Services::CaptureOverlayEvents;

    struct Host
    {
        QWidget* Window = nullptr;
        QWidget* Canvas = nullptr;
        Controls::SelectionLayer* SelectionLayer = nullptr;
        std::function<const Events&()> CurrentEvents;
        // The pointer in window DIPs, and whether a global gesture drives it.
        std::function<QPointF()> PointerPosition;
        std::function<bool()> GlobalMouseDriven;
        std::function<bool()> DiagnosticsEnabled;
        // The colour picker above the overlay; calls back with the pick.
        std::function<void(QRgb initial, QWidget* anchor, std::function<void(QRgb)> picked)> PickColor;
        // Opens the settings window on the toolbar page (after the cancel).
        std::function<void()> OpenToolbarSettings;
        std::function<void()> WatermarkPreviewChanged;
        // The text controller's colour target, and whether it took a colour.
        std::function<std::optional<QRgb>()> TextTargetColor;
        std::function<bool(QRgb)> TryApplyTextColor;
        // Before the text panel shows: new text takes the annotation colour.
        std::function<void()> PrepareTextTool;
        std::function<void()> TextPanelShown;
        std::function<void()> CloseTextPopups;
        // The shape the annotation layer has selected, and the scale from
        // screen pixels to window DIPs with the window's physical origin.
        std::function<Core::Capture::Annotations::AnnotationShapePtr()> SelectedShape;
        std::function<QRectF(const QRectF&)> ScreenToDip;
    };

    // The diagnostics counts of the pills and hints.
    struct MeasureStats
    {
        int Count = 0;
        qint64 TotalNs = 0;
        qint64 MaxNs = 0;
        void Add(qint64 ns);
    };

    CaptureOverlayChrome(Host host, std::shared_ptr<OverlayClock> clock, QObject* parent = nullptr);
    ~CaptureOverlayChrome() override;

    CaptureOverlayElements& Elements() { return m_e; }
    const CaptureOverlayElements& Elements() const { return m_e; }
    CaptureToolbar& Toolbar() { return *m_toolbar; }
    CaptureToolOptions& Options() { return *m_options; }

    // Toolbar layout.
    void ApplyToolbarLayout();
    // Saves the layout with the group's new head, then rebuilds the bar.
    void PersistGroupHead(const QStringList& group);
    void LayoutOverlayStack();
    Controls::StyledButton* GetActiveToolButton() const;

    // Tools.
    void SetActiveTool(const std::optional<QString>& key);
    const std::optional<QString>& ActiveTool() const { return m_activeTool; }
    bool FireIfUsable(Services::OverlayButton button);
    bool RequestWatermark();
    bool RequestLongScroll();
    bool TryStartRecordByKeyboard();
    bool TryCancelRecordByKeyboard();
    void PrepareForLongScrollTransition();
    static bool IsUsable(const QWidget* button);

    // Selection states.
    void UpdateOverlay(const QRectF& dip, const QRect& rect, bool hasSelection, bool settled);
    void BeginSelectionTransform(bool keepInfoPill);
    void ShowDragInfoPill(const QRectF& dip, const QRect& rect);
    void ShowInfoPillAt(const QRectF& selection, const std::optional<QRectF>& avoid);
    bool HasSelection() const { return m_hasSelection; }
    QRectF SelectionDip() const { return m_selection; }

    // Shortcut hints.
    void ApplyShortcutHints();
    void UpdateShortcutHintText();
    void UpdateShortcutHintText(const ShortcutHintRows::KeyText& keys);
    void EvaluateShortcutHintVisibility();
    int HintMode() const { return m_hintMode; }
    void SetPathState(const std::optional<ShortcutHintRows::PathState>& path);
    void MarkHintSizeStale() { m_hintDirty = true; }
    QList<ShortcutHintRows::Row> HintRows() const { return m_hintRows; }

    // Defaults and capture effects.
    void ApplyAnnotationDefaults(const Core::AppSettings& settings);
    void CaptureAnnotationDefaults(Core::AppSettings& settings);
    Services::AnnotationToolValues CurrentToolValues() const;
    void SyncCaptureEffectState(const Services::CaptureEffectState& state);
    const Services::CaptureEffectState& CaptureEffects() const { return m_effects; }
    void RefreshCaptureEffectLabels();
    void SetCaptureRadiusParam(int value);
    void SetCaptureStrokeParam(int value);
    void SetCaptureEffectHover(bool hover);
    bool IsCaptureEffectHovered() const { return m_effectHover; }
    bool IsWatermarkOn() const { return m_watermarkOn; }
    std::optional<Core::Capture::WatermarkConfig> CurrentWatermark() const;
    Services::AnnotationGestureSettings GetAnnotationGestureSettings(float arrowScale);
    void SetUndoEnabled(bool enabled);
    bool IsUndoEnabled() const;

    // The selection-mode bar: centred at the top of the monitor under the
    // cursor (monitors in physical pixels from the platform), 20 below it.
    void PlaceModeBar(const QRect& windowPhysical, double scale);
    std::optional<QRect> ModeBarMonitorRect() const { return m_modeBarMonitor; }
    void SetModeBarRequested(bool requested) { m_modeBarRequested = requested; }
    bool IsModeBarRequested() const { return m_modeBarRequested; }

    // The pills over a selected spotlight or rectangle, and over a counter.
    void RefreshSpotlightRadiusPill();
    void HideSpotlightRadiusPill();
    void RefreshCounterPill();
    void HideCounterPill();
    static double CornerRadiusOf(const Core::Capture::Annotations::AnnotationShape* shape);
    Controls::PillValueFineController* InfoPillFine() const { return m_fine; }

    // Hit tests, in window DIPs.
    bool IsOverlayPoint(const QPointF& position) const;
    // As IsOverlayPoint, but the wheel over the size readout reaches the canvas.
    bool IsOverlayPointForWheel(const QPointF& position) const;
    bool IsOverlayHit(const QWidget* source) const;
    bool IsOverlayHitForWheel(const QWidget* source) const;
    static bool ContainsWindowPoint(const QWidget* control, const QWidget* window, const QPointF& point);

    const MeasureStats& DragPillStats() const { return m_dragPills; }
    const MeasureStats& MeasureStatsOfPills() const { return m_measures; }
    const MeasureStats& HintMeasureStats() const { return m_hintMeasures; }
    void ResetStats();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template<class... Args, class... Pass> void Raise(std::function<void(Args...)> Events::*event, Pass&&... args) const
    {
        if (!m_host.CurrentEvents)
            return;
        const std::function<void(Args...)> handler = m_host.CurrentEvents().*event;
        if (handler)
            handler(std::forward<Pass>(args)...);
    }
    void WireButtons();
    void WirePills();
    std::optional<QRectF> VisibleInfoPillRect() const;
    void SetHintMode(int mode);
    QSizeF WindowSize() const;
    void PlaceBar(QWidget* bar, const QPointF& at, const QSize& size);
    void PlaceArrow(QWidget* arrow, const QPointF& topLeft, bool up);
    double ButtonCenterX(QWidget* button, double barX, double barWidth) const;
    bool ToolHasOptionsBar() const;
    // The chip under a pill group fades in under the pointer and out again.
    void FadeChip(QWidget* group, bool lit);
    void PaintChip(QWidget* group, double opacity);

    Host m_host;
    std::shared_ptr<OverlayClock> m_clock;
    CaptureOverlayElements m_e;
    std::unique_ptr<CaptureToolbar> m_toolbar;
    std::unique_ptr<CaptureToolOptions> m_options;
    Controls::PillValueFineController* m_fine = nullptr;
    Controls::PillValueSlot* m_radiusSlot = nullptr;
    Controls::PillValueSlot* m_strokeSlot = nullptr;

    std::optional<QString> m_activeTool;
    std::optional<QRect> m_modeBarMonitor;
    bool m_modeBarRequested = false;
    QRectF m_selection;
    bool m_hasSelection = false;
    bool m_infoPillDragLook = false;

    int m_hintMode = 0;
    bool m_hintDirty = true;
    QSizeF m_hintSize{260, 220};
    std::optional<ShortcutHintRows::PathState> m_pathState;
    QList<ShortcutHintRows::Row> m_hintRows;

    Services::CaptureEffectState m_effects;
    bool m_effectGuard = false;
    bool m_effectHover = false;
    bool m_watermarkOn = false;
    std::unique_ptr<Core::AppSettings> m_remembered;

    QHash<QWidget*, QPointer<QVariantAnimation>> m_chipFades;
    QHash<QWidget*, double> m_chipOpacity;

    MeasureStats m_dragPills;
    MeasureStats m_measures;
    MeasureStats m_hintMeasures;
};

} // namespace Ostrane::Windows
