#pragma once

#include "core/capture/annotations/AnnotationEnums.h"
#include "core/capture/annotations/BrushProfile.h"
#include "services/annotation/AnnotationStylePart.h"
#include "services/annotation/IAnnotationToolbar.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ostrane::Controls {

class AnchoredPopup;
class AnnotationColorControl;
class AnnotationToolButton;
class ArrowHeadStyleMenu;
class ArrowHeadSwatch;
class BlurIntensityControl;
class BrushOpacityControl;
class ContinuousBorder;
class CounterOptionsControl;
class ShapeFillControl;
class Slider;
class SpotlightOptionsControl;
class StrokeThicknessControl;
class StyledButton;
class StyledPath;
class TextBlock;
class ToolbarLayoutView;
class TopLevelPressHook;

// The annotation toolbar of stickers and of the recording control bar: an
// icon bar of tool buttons over an options bar that shows the active tool's
// options, with a small arrow pointing up at the tool. It decides nothing
// about annotations: a tool click asks the host (ToolRequested), which
// answers with SetActiveTool; style changes raise ParametersChanged and,
// where they can restyle a selected shape, StylePartChanged. UI thread.
class AnnotationToolbar : public QWidget, public Services::IAnnotationToolbar
{
    Q_OBJECT

public:
    // Silences StylePartChanged while it lives; guards nest.
    class [[nodiscard]] StyleEventSuppression
    {
    public:
        explicit StyleEventSuppression(AnnotationToolbar& toolbar);
        ~StyleEventSuppression();
        StyleEventSuppression(const StyleEventSuppression&) = delete;
        StyleEventSuppression& operator=(const StyleEventSuppression&) = delete;

    private:
        AnnotationToolbar& m_toolbar;
        bool m_previous;
    };

    // The toolbar's shadow room, normal mode.
    static constexpr QMarginsF NormalShadowInset{20, 12, 20, 26};

    explicit AnnotationToolbar(QWidget* parent = nullptr);
    ~AnnotationToolbar() override;

    // The names of the toolbar's controls, in the order they were registered.
    const QStringList& RegisteredNames() const { return m_nameOrder; }
    QWidget* FindNamedControl(const QString& name) const override;

    // Tools and options.
    void SetActiveTool(const std::optional<QString>& key) override;
    std::optional<QString> ActiveToolKey() const override { return m_activeToolKey; }
    void ApplyDefaults(const Core::AppSettings* settings) override;
    Services::AnnotationGestureSettings CreateGestureSettings(int toolNumber, float arrowScale,
                                                              float velocityScale) const override;
    StyleEventSuppression SuppressStyleEvents() { return StyleEventSuppression(*this); }
    bool AreStyleEventsSuppressed() const { return m_suppressStyleEvents; }
    void CloseMenus() override;
    void SetUndoEnabled(bool enabled) override;

    // Colour.
    QColor CurrentColor() const override { return m_currentColor; }
    void SetColor(const QColor& color) override;
    QColor GetCurrentTargetColor() const;
    void ApplyColorToCurrentTarget(const QColor& color);
    void UpdateColorPreviewForTarget();

    // Selected shapes pushed back in.
    void SyncStrokeToolColor(QRgb color) override;
    void SyncArrowToolState(const Core::Capture::Annotations::ArrowShape& shape) override;
    void SyncShapeToolState(const Core::Capture::Annotations::RectangleShape& shape) override;
    void SyncCounterToolState(const Core::Capture::Annotations::CounterShape& shape) override;
    void SyncSpotlightToolState(const Core::Capture::Annotations::SpotlightShape& shape) override;
    void SyncBlurToolState(const Core::Capture::Annotations::BlurShape& shape) override;

    // Values read by the editing classes.
    int BlurLevel() const override;
    float CounterRadius() const override;
    float SpotlightDarkness() const override;
    float SpotlightStrokeThickness() const override;
    float SpotlightCornerRadius() const override;
    float ShapeCornerRadius() const override;
    void SetSpotlightCornerRadius(double radius) override;
    void SetShapeCornerRadius(double radius) override;
    Core::Capture::Annotations::BrushProfile Brush() const;
    Core::Capture::Annotations::AnnotationLineStyle BrushLineStyle() const { return m_brushLineStyle; }
    Core::Capture::Annotations::AnnotationLineStyle ShapeLineStyle() const { return m_shapeLineStyle; }
    Core::Capture::Annotations::ArrowAnnotationStyle ArrowStyle() const { return m_arrowStyle; }
    Core::Capture::Annotations::ShapeAnnotationKind ShapeKind() const { return m_shapeKind; }
    Core::Capture::Annotations::EraserGestureMode EraserMode() const override { return m_eraserMode; }
    void SetEraserMode(Core::Capture::Annotations::EraserGestureMode mode);
    Services::IPanelSlider* Slider(ValueSlider which) const override;
    void CloseCounterStylePopup() override;
    void SetCounterCapsuleCorner(double corner) override;

    void SetTextController(Services::TextAnnotationController* controller) override;
    Services::TextAnnotationController* TextController() const override;

    // Bar placement and the user's button layout.
    bool IsEmbedded() const { return m_isEmbedded; }
    void SetIsEmbedded(bool embedded);
    void ApplyLayoutMode();
    void ReflowBars();
    double ActiveToolCenterX() const;
    QMarginsF ShadowInset() const;
    double PrimaryBarRight() const;
    void ApplyCustomLayout(const Core::AppSettings* settings);
    ToolbarLayoutView* LayoutView() const { return m_layoutView.get(); }
    // A control's desired width without margins (the widgets here carry
    // their margins inside), at least 0.
    static double OwnWidth(QWidget* control);
    // The reflow's margins, as last written.
    double IconBarLeft() const { return m_iconBarLeft; }
    double OptionsBarLeft() const { return m_optionsBarLeft; }
    double OptionsArrowLeft() const { return m_arrowLeft; }
    double ArrowRowHeight() const { return m_arrowRow; }

    // Helpers.
    static double ClampSliderValue(const Controls::Slider* slider, double value);
    static QColor FromDrawing(QRgb color) { return QColor::fromRgba(color); }
    static QColor ColorFromArgb(quint32 argb) { return QColor::fromRgba(argb); }

    // Named parts.
    StyledButton* UndoButton() const { return m_undoButton; }
    QWidget* ToolsPanel() const { return m_tools; }
    ContinuousBorder* IconBar() const { return m_iconBar; }
    ContinuousBorder* OptionsBar() const { return m_optionsBar; }
    StyledPath* OptionsArrow() const { return m_optionsArrow; }
    StrokeThicknessControl* ThicknessOptions() const { return m_thicknessOptions; }
    AnnotationColorControl* ColorOptions() const { return m_colorOptions; }
    BrushOpacityControl* BrushOptions() const { return m_brushOptions; }
    ShapeFillControl* ShapeFillOptions() const { return m_shapeFillOptions; }
    BlurIntensityControl* BlurOptions() const { return m_blurOptions; }
    SpotlightOptionsControl* SpotlightOptions() const { return m_spotlightOptions; }
    CounterOptionsControl* CounterOptions() const { return m_counterOptions; }
    ArrowHeadStyleMenu* ArrowStyleMenu() const { return m_arrowStyleMenu.get(); }
    AnchoredPopup* BrushLineStylePopup() const { return m_brushLineStylePopup; }
    AnchoredPopup* BrushAdvancedPopup() const { return m_brushAdvancedPopup; }
    AnchoredPopup* TextStrokePopup() const { return m_textStrokePopup; }
    AnchoredPopup* TextBackgroundPopup() const { return m_textBackgroundPopup; }
    // The tool buttons among the toolbar's tool controls.
    QList<AnnotationToolButton*> ToolButtons() const;

signals:
    void ToolRequested(const QString& key);
    void ParametersChanged();
    void StylePartChanged(Ostrane::Services::AnnotationStylePart part);
    void CounterSerialKindChanged(Ostrane::Core::Capture::Annotations::CounterSerialKind kind);
    void CustomColorRequested();
    void LayoutChanged();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tree building (AnnotationToolbarLayout.cpp).
    void InitializeComponent();
    QWidget* BuildIconBar();
    QWidget* BuildOptionsBar();
    QWidget* BuildBrushPanel();
    QWidget* BuildArrowPanel();
    QWidget* BuildRectanglePanel();
    QWidget* BuildEraserPanel();
    QWidget* BuildTextPanel();
    void BuildBrushPopups();
    QWidget* BuildTextStrokeContent();
    QWidget* BuildTextBackgroundContent();
    template<typename Widget> Widget* Named(Widget* widget, const QString& name);
    StyledButton* LineStyleButton(const QString& buttonName, const QString& lineName, const QString& toolTip,
                                  StyledPath** line);
    ContinuousBorder* BarShell(const QString& name, QWidget* row, ContinuousBorder** shadow);
    QWidget* PopupSliderRow(const QString& label, int labelWidth, int valueWidth, const QString& sliderName,
                            double minimum, double maximum, double value, const QString& valueName,
                            const QString& toolTip, Controls::Slider** slider, TextBlock** valueText);
    QWidget* EnableAndTargetRow(const QString& checkName, const QString& checkText, const QString& firstName,
                                const QString& firstText, const QString& firstTag, const QString& secondName,
                                const QString& secondText, const QString& secondTag);

    // Behaviour.
    void WireControls();
    void RaiseStylePart(Services::AnnotationStylePart part);
    void ApplyRememberedValues(const Core::AppSettings& settings);
    void UpdateStyleOptionVisuals();
    void UpdateColorVisuals();
    void ToggleBrushPopup(AnchoredPopup* popup);
    bool OnBrushMenusDismissPressed(QWidget* pressed);
    void UpdateDismissHook();

    void OnToolClick();
    void OnClearAllAnnotationsClick();
    void OnClearCurrentToolClick();
    void OnEraserSizeChanged(double value);
    void OnBlurModeChanged();
    void OnSpotlightKindChanged();
    void OnBrushSolidItemClick();
    void OnBrushDashItemClick();
    void OnShapeKindClick();
    void OnShapeLineStyleClick();
    void OnTextBoldClick();
    void OnTextItalicClick();
    void OnTextStrokeClick();
    void OnTextBackgroundClick();
    void OnColorTargetButtonClick();
    void OnArrowStyleClick();

    // Placement (AnnotationToolbarPlacement.cpp).
    void LayOutRoot();
    bool IsActiveToolOnIconBar() const;

    QHash<QString, QWidget*> m_names;
    QStringList m_nameOrder;

    // State.
    std::optional<QString> m_activeToolKey;
    QColor m_currentColor = QColor::fromRgba(0xFF3388FF);
    Core::Capture::Annotations::AnnotationLineStyle m_brushLineStyle =
        Core::Capture::Annotations::AnnotationLineStyle::Solid;
    Core::Capture::Annotations::AnnotationLineStyle m_shapeLineStyle =
        Core::Capture::Annotations::AnnotationLineStyle::Solid;
    Core::Capture::Annotations::ArrowAnnotationStyle m_arrowStyle =
        Core::Capture::Annotations::ArrowAnnotationStyle::Designed;
    Core::Capture::Annotations::ShapeAnnotationKind m_shapeKind =
        Core::Capture::Annotations::ShapeAnnotationKind::Rectangle;
    Core::Capture::Annotations::EraserGestureMode m_eraserMode =
        Core::Capture::Annotations::EraserGestureMode::Rectangle;
    double m_shapeCornerRadius = 0;
    bool m_previewShowsEllipse = false;
    double m_spotlightCornerRadius = 0;
    bool m_suppressStyleEvents = false;
    QPointer<Services::TextAnnotationController> m_textController;
    bool m_isEmbedded = false;
    std::unique_ptr<ArrowHeadStyleMenu> m_arrowStyleMenu;
    std::unique_ptr<ToolbarLayoutView> m_layoutView;
    TopLevelPressHook* m_dismissHook = nullptr;

    // Root grid tracks and the reflow's margins.
    double m_column0 = 20;
    double m_column2 = 20;
    double m_row0 = 12;
    double m_arrowRow = 0;
    double m_row4 = 26;
    double m_iconBarLeft = 0;
    double m_optionsBarLeft = 0;
    double m_arrowLeft = 0;
    bool m_inReflow = false;

    // Controls.
    QWidget* m_root = nullptr;
    ContinuousBorder* m_iconBar = nullptr;
    ContinuousBorder* m_iconBarShadow = nullptr;
    ContinuousBorder* m_optionsBarShadow = nullptr;
    QWidget* m_tools = nullptr;
    AnnotationToolButton* m_eraserButton = nullptr;
    StyledButton* m_undoButton = nullptr;
    ContinuousBorder* m_optionsBar = nullptr;
    QWidget* m_brushPanel = nullptr;
    StyledButton* m_btnBrushLineStyle = nullptr;
    StyledPath* m_brushLineStylePreview = nullptr;
    BrushOpacityControl* m_brushOptions = nullptr;
    StyledButton* m_btnBrushAdvanced = nullptr;
    QWidget* m_arrowPanel = nullptr;
    StyledButton* m_btnArrowStyle = nullptr;
    ArrowHeadSwatch* m_arrowStyleSwatch = nullptr;
    QWidget* m_rectanglePanel = nullptr;
    StyledButton* m_btnShapeKind = nullptr;
    StyledPath* m_shapeKindPreview = nullptr;
    StyledButton* m_btnShapeLineStyle = nullptr;
    StyledPath* m_shapeLineStylePreview = nullptr;
    ShapeFillControl* m_shapeFillOptions = nullptr;
    QWidget* m_mosaicPanel = nullptr;
    BlurIntensityControl* m_blurOptions = nullptr;
    QWidget* m_spotlightPanel = nullptr;
    SpotlightOptionsControl* m_spotlightOptions = nullptr;
    QWidget* m_counterPanel = nullptr;
    CounterOptionsControl* m_counterOptions = nullptr;
    QWidget* m_eraserPanel = nullptr;
    AnnotationToolButton* m_btnEraserRectangle = nullptr;
    AnnotationToolButton* m_btnEraserBrush = nullptr;
    QWidget* m_eraserBrushSizePanel = nullptr;
    Controls::Slider* m_sliderEraserSize = nullptr;
    TextBlock* m_eraserSizeValue = nullptr;
    QWidget* m_textPanel = nullptr;
    StyledButton* m_btnTextBold = nullptr;
    StyledButton* m_btnTextItalic = nullptr;
    StyledButton* m_btnTextStroke = nullptr;
    StyledButton* m_btnTextBackground = nullptr;
    AnchoredPopup* m_textStrokePopup = nullptr;
    AnchoredPopup* m_textBackgroundPopup = nullptr;
    QWidget* m_sepAfterStyle = nullptr;
    QWidget* m_commonThicknessPanel = nullptr;
    StrokeThicknessControl* m_thicknessOptions = nullptr;
    QWidget* m_sepAfterSize = nullptr;
    QWidget* m_commonColorPanel = nullptr;
    AnnotationColorControl* m_colorOptions = nullptr;
    QWidget* m_sepBeforeClear = nullptr;
    StyledButton* m_btnClearCurrentTool = nullptr;
    StyledPath* m_optionsArrow = nullptr;
    AnchoredPopup* m_brushLineStylePopup = nullptr;
    AnchoredPopup* m_brushAdvancedPopup = nullptr;
    Controls::Slider* m_sliderBrushTaper = nullptr;
    TextBlock* m_txtBrushTaper = nullptr;
    Controls::Slider* m_sliderBrushSmoothing = nullptr;
    TextBlock* m_txtBrushSmoothing = nullptr;
    Controls::Slider* m_sliderBrushMinWidth = nullptr;
    TextBlock* m_txtBrushMinWidth = nullptr;
    QList<QWidget*> m_optionPanels;
};

} // namespace Ostrane::Controls
