#pragma once

#include "core/capture/annotations/ErasureClipCache.h"
#include "services/annotation/TextLayerInfo.h"
#include "services/annotation/TextLayerSnapshot.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRgb>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QGraphicsItem;
class QGraphicsScene;
class QKeyEvent;
class QLabel;
class QMenu;
class QWidget;

namespace Ostrane::Core {
class AppSettings;
} // namespace Ostrane::Core

namespace Ostrane::Core::Capture::Annotations {
class AnnotationDocument;
}

namespace Ostrane::Services {

class IPanelPopup;
class IPanelSlider;
class ITextAnnotationHost;

// The text layers of one annotated surface: adds, hit-tests, selects, edits
// in place, drags, rotates, resizes by wheel, erases, deletes, snapshots and
// rebuilds them. The layers are items of the controller's scene, which the
// host's text canvas (a graphics view whose scene coordinates are canvas
// DIPs) shows. UI thread.
class TextAnnotationController final : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::milliseconds()>;
    using ErasureList = Core::Capture::Annotations::ErasureClipCache::ErasureList;

    // Wheel notches on one layer closer than this make one history step.
    static constexpr std::chrono::milliseconds WheelSnapshotGap{260};
    static constexpr double MinFontSize = 8;
    static constexpr double MaxFontSize = 200;
    static constexpr double UnlaidWidth = 80;
    static constexpr double UnlaidHeight = 30;

    explicit TextAnnotationController(ITextAnnotationHost& host, QObject* parent = nullptr);
    ~TextAnnotationController() override;

    QGraphicsScene* Scene() const { return m_scene.get(); }
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    TextLayerInfo* AddTextAt(QPointF point);
    TextLayerInfo* FindTextAtPoint(QPointF point) const;
    bool TryHandleTextToolInteraction(QPointF point, int clickCount);
    void SelectText(TextLayerInfo* layer);
    void DeselectText();
    bool DeleteSelectedText();
    void DeleteTextLayer(TextLayerInfo* layer);
    void ClearAllTexts();
    bool HasActiveTextEditing() const;
    void BeginTextEditing(TextLayerInfo* layer);
    void EndActiveTextEditing(const QString& reason);

    // Pointer and keys the host forwards; true when the controller acted.
    bool TryHandleGlobalPointerMoved(QPointF canvasPoint);
    bool TryHandleGlobalPointerReleased();
    bool AdjustTextFontSizeByWheel(TextLayerInfo* layer, int verticalDelta, const QString& source);
    void OnTextEditingKeyDown(QKeyEvent* event);
    void OnTextEditingKeyUp(QKeyEvent* event);

    QList<TextLayerSnapshot> CreateTextSnapshot() const;
    void RestoreTextSnapshot(const QList<TextLayerSnapshot>* snapshots);

    bool TryGetTextTargetColor(QRgb& color) const;
    bool TryApplyColorToTextTarget(QRgb color);
    void ApplyErasureMasks(const Core::Capture::Annotations::AnnotationDocument* document);

    // Text defaults: what a new layer takes.
    double CurrentTextSize() const { return m_currentTextSize; }
    // Unclamped and without a snapshot; the selected layer and the panel's
    // size text follow.
    void SetCurrentTextSize(double size);
    QString CurrentFontFamily = TextLayerSnapshot::DefaultFontFamily;
    bool CurrentIsBold = false;
    bool CurrentIsItalic = false;
    bool CurrentHasStroke = false;
    bool CurrentHasBackground = false;
    double CurrentStrokeThickness = 4;
    double CurrentFillOpacity = 100;
    double CurrentFillCornerRadius = 4;
    double CurrentFillPadding = 4;
    QRgb CurrentTextColor = 0xFF3388FF;
    QRgb CurrentFillColor = 0xFFFFCC00;
    QRgb CurrentStrokeColor = 0xFFFFFFFF;
    int ColorTarget = 0; // 0 text, 1 plate, 2 outline

    // The text tool panel, found by name through the host: the size box and
    // its menu, bold, italic, outline and plate with their popups, and the
    // colour target. Missing controls are skipped.
    void InitTextToolControls();
    void ApplyDefaults(const Core::AppSettings& settings);
    // Never writes the text colour, which follows the shared annotation colour.
    void CaptureDefaults(Core::AppSettings& settings) const;
    void UpdateTextPanelUi();
    void CloseTextPopups();
    void OnTextBoldClick();
    void OnTextItalicClick();
    void OnTextStrokeClick();
    void OnTextBackgroundClick();
    // A control whose "Tag" property is a colour target number.
    void OnColorTargetButtonClick(QObject* sender);
    void OnTextSizeHostPressed();
    void OnTextSizeHostWheel(int verticalDelta);
    // The size chosen in the panel: snapshot, clamped to 8..200.
    void SetCurrentTextSizeFromPanel(double size);
    void ApplyTextSettingsToSelected();
    static void SetClassActive(QWidget* control, bool on);
    QMenu* TextSizeMenu() const { return m_textSizeMenu.get(); }

    const std::vector<std::unique_ptr<TextLayerInfo>>& Layers() const { return m_layers; }
    TextLayerInfo* SelectedLayer() const { return m_selected; }
    bool IsDragging() const { return m_isDragging; }
    bool IsRotating() const { return m_isRotating; }
    const QHash<QUuid, std::shared_ptr<Core::Capture::Annotations::ErasureClipCache>>& ClipCaches() const
    {
        return m_clipCaches;
    }

    void UpdateTextView(TextLayerInfo* layer);
    void ApplyTextRotation(TextLayerInfo* layer);
    double GetTextRightSafetyMargin(const TextLayerInfo& layer) const;
    // The canvas point in the layer's own unrotated frame.
    static QPointF ToTextLocalPoint(const TextLayerInfo& layer, QPointF point);
    // The layer an item belongs to (the item itself or one of its parents), or null.
    static TextLayerInfo* FindTextInfoFromSource(QGraphicsItem* source);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A slider's value text, which the panel writes.
    struct PanelSlider
    {
        IPanelSlider* Slider = nullptr;
        QPointer<QWidget> Widget;
        QPointer<QLabel> ValueText;
        quint64 SnapshotPress = 0;
        bool HasSnapshotPress = false;
        std::chrono::milliseconds LastKeyedChange{-1};
    };

    TextLayerInfo* CreateTextLayer(const QString* initialText);
    QWidget* FindPanelControl(const QString& name) const;
    void WirePanelSlider(PanelSlider& slider, const QString& sliderName, const QString& textName,
                         std::function<void(double)> store, bool wholeText);
    // Whether a user's change of the slider starts a new history step: the
    // first change of a drag, or of a run of changes without the pointer.
    bool StartsSliderStep(PanelSlider& slider);
    void OnPanelSliderChanged(PanelSlider& slider, double value, const std::function<void(double)>& store,
                              bool wholeText);
    void ToggleStrokeEnable(bool checked);
    void ToggleBackgroundEnable(bool checked);
    void RebuildTextSizeItems();
    void RefreshPanelTexts();
    void SetCheckedQuietly(QCheckBox* box, bool checked);
    IPanelPopup* Popup(const QPointer<QWidget>& widget) const;
    void WireLayer(TextLayerInfo* layer);
    void Retire(std::unique_ptr<TextLayerInfo> layer);
    void RequestSnapshot();
    void MoveSelectedTextWithinBounds(TextLayerInfo* layer, QPointF point);
    void RotateStep(QPointF point);
    void OnEditorLayoutChanged(TextLayerInfo* layer);
    void OnEditorTextChanged(TextLayerInfo* layer);
    void KeepInsideCanvas(TextLayerInfo* layer);
    void UpdateTextGeometry(TextLayerInfo* layer);
    void UpdateTextBackgroundFrame(TextLayerInfo* layer);
    void UpdateTextSelectionFrame(TextLayerInfo* layer);
    void LeaveEditMode(TextLayerInfo* layer);
    bool FocusCanvas();
    void ReapplyLastDocument();
    void ApplyErasers(const ErasureList& erasers);
    TextLayerInfo* LayerOf(const QObject* editor) const;
    std::chrono::milliseconds Now() const;

    ITextAnnotationHost& m_host;
    std::unique_ptr<QGraphicsScene> m_scene;
    std::vector<std::unique_ptr<TextLayerInfo>> m_layers;
    std::vector<std::unique_ptr<TextLayerInfo>> m_retired;
    TextLayerInfo* m_selected = nullptr;
    TextLayerInfo* m_rotating = nullptr;
    std::optional<ErasureList> m_lastErasers;
    QHash<QUuid, std::shared_ptr<Core::Capture::Annotations::ErasureClipCache>> m_clipCaches;
    double m_currentTextSize = 24;
    bool m_isDragging = false;
    bool m_isRotating = false;
    bool m_ctrlHeld = false;
    bool m_isRestoring = false;
    bool m_editSnapshotTaken = false;
    QPointF m_dragStartPoint;
    double m_dragStartLeft = 0;
    double m_dragStartTop = 0;
    QPointF m_rotateStartPoint;
    double m_rotateStartAngle = 0;
    QUuid m_wheelLayer;
    std::chrono::milliseconds m_lastWheel{0};
    bool m_hasWheel = false;
    QHash<QUuid, QString> m_initialTextPending;
    QHash<QUuid, bool> m_initialSizePending;
    Clock m_clock;

    // Text tool panel.
    QPointer<QWidget> m_textSizeHost;
    QPointer<QLabel> m_textSizeValueText;
    QPointer<QWidget> m_btnTextBold;
    QPointer<QWidget> m_btnTextItalic;
    QPointer<QWidget> m_btnTextStroke;
    QPointer<QWidget> m_btnTextBackground;
    QPointer<QWidget> m_btnTargetStrokeColor;
    QPointer<QWidget> m_btnTargetStrokeText;
    QPointer<QWidget> m_btnTargetBackgroundColor;
    QPointer<QWidget> m_btnTargetBackgroundText;
    QPointer<QWidget> m_textStrokePopup;
    QPointer<QWidget> m_textBackgroundPopup;
    QPointer<QCheckBox> m_chkStrokeEnable;
    QPointer<QCheckBox> m_chkBackgroundEnable;
    PanelSlider m_strokeSize;
    PanelSlider m_fillOpacity;
    PanelSlider m_fillCorner;
    PanelSlider m_fillPadding;
    std::unique_ptr<QMenu> m_textSizeMenu;
    // While the panel shows the defaults, its controls' handlers only follow.
    int m_panelRefreshDepth = 0;
};

} // namespace Ostrane::Services
