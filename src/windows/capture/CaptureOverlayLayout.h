#pragma once

#include <QList>
#include <QString>

class QCheckBox;
class QGridLayout;
class QWidget;

namespace Ostrane::Controls {
class AnnotationColorControl;
class AnnotationToolButton;
class ArrowHeadSwatch;
class BlurIntensityControl;
class BrushOpacityControl;
class CaptureSelectionToolbar;
class ContinuousBorder;
class CounterPill;
class ShapeFillControl;
class SpotlightRadiusPill;
class Slider;
class SpotlightOptionsControl;
class StrokeThicknessControl;
class StyledButton;
class StyledCheckBox;
class StyledPath;
class TextBlock;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The named elements of the capture overlay, as the layout builds them.
// Every element's objectName is its name here; a missing one stays null.
struct CaptureOverlayElements
{
    QWidget* OverlayCanvas = nullptr;
    Controls::CaptureSelectionToolbar* SelectionModeBar = nullptr;
    Controls::ContinuousBorder* AutoMosaicScanOverlay = nullptr;
    Controls::ContinuousBorder* AutoMosaicScanFill = nullptr;

    // Info pill.
    Controls::ContinuousBorder* InfoPill = nullptr;
    QWidget* PillContent = nullptr;
    Controls::TextBlock* TxtSelectionSize = nullptr;
    Controls::ContinuousBorder* GroupRadius = nullptr;
    Controls::TextBlock* TxtCaptureRadius = nullptr;
    Controls::ContinuousBorder* GroupStroke = nullptr;
    Controls::StyledButton* BtnStrokeColor = nullptr;
    Controls::ContinuousBorder* StrokeColorSwatch = nullptr;
    Controls::TextBlock* TxtCaptureStroke = nullptr;
    Controls::StyledCheckBox* ChkCaptureShadow = nullptr;
    QWidget* ValueFineLayer = nullptr;
    QList<Controls::TextBlock*> FineSteps; // FineM2, FineM1, FineCur, FineP1, FineP2
    Controls::SpotlightRadiusPill* SpotlightRadiusPillHost = nullptr;
    Controls::CounterPill* CounterPillHost = nullptr;

    // Main toolbar.
    Controls::ContinuousBorder* ActionBar = nullptr;
    QWidget* ToolbarItemsPanel = nullptr;
    Controls::StyledButton* BtnAiVision = nullptr;
    QWidget* ToolbarSep1 = nullptr;
    Controls::AnnotationToolButton* BtnMosaic = nullptr;
    Controls::AnnotationToolButton* BtnSpotlight = nullptr;
    Controls::StyledButton* BtnLongScroll = nullptr;
    Controls::StyledButton* BtnRecord = nullptr;
    Controls::StyledButton* BtnOcr = nullptr;
    Controls::StyledPath* IconOcr = nullptr;
    Controls::StyledButton* BtnTranslate = nullptr;
    Controls::StyledButton* BtnMatting = nullptr;
    QWidget* ToolbarSep2 = nullptr;
    Controls::AnnotationToolButton* BtnBrush = nullptr;
    Controls::AnnotationToolButton* BtnArrow = nullptr;
    Controls::AnnotationToolButton* BtnText = nullptr;
    Controls::AnnotationToolButton* BtnRectangle = nullptr;
    Controls::AnnotationToolButton* BtnCounter = nullptr;
    Controls::AnnotationToolButton* BtnWatermark = nullptr;
    Controls::AnnotationToolButton* BtnEraser = nullptr;
    Controls::AnnotationToolButton* BtnUndo = nullptr;
    QWidget* ToolbarSep3 = nullptr;
    Controls::StyledButton* BtnSticker = nullptr;
    Controls::StyledButton* BtnQuickSave = nullptr;
    Controls::StyledButton* BtnSaveAs = nullptr;
    Controls::StyledButton* BtnCancel = nullptr;
    Controls::StyledButton* BtnConfirm = nullptr;

    // Group bar.
    Controls::ContinuousBorder* GroupBar = nullptr;
    QWidget* GroupItemsPanel = nullptr;
    QWidget* GroupBarSep = nullptr;
    Controls::StyledButton* BtnGroupSettings = nullptr;

    // Tool option bar.
    Controls::ContinuousBorder* ToolOptionsBar = nullptr;
    QWidget* BrushOptionsPanel = nullptr;
    Controls::StyledButton* BtnBrushLineStyle = nullptr;
    Controls::StyledPath* BrushLineStylePreview = nullptr;
    Controls::BrushOpacityControl* BrushOpacityOptions = nullptr;
    Controls::StyledButton* BtnBrushAdvanced = nullptr;
    QWidget* ArrowOptionsPanel = nullptr;
    Controls::StyledButton* BtnArrowStyle = nullptr;
    Controls::ArrowHeadSwatch* ArrowStyleSwatch = nullptr;
    QWidget* RectangleOptionsPanel = nullptr;
    Controls::StyledButton* BtnShapeKind = nullptr;
    Controls::StyledPath* ShapeKindPreview = nullptr;
    Controls::StyledButton* BtnShapeLineStyle = nullptr;
    Controls::StyledPath* ShapeLineStylePreview = nullptr;
    Controls::ShapeFillControl* ShapeFillOptions = nullptr;
    QWidget* MosaicOptionsPanel = nullptr;
    Controls::StyledButton* BtnMosaicManual = nullptr;
    Controls::StyledButton* BtnMosaicAuto = nullptr;
    Controls::TextBlock* TxtMosaicAuto = nullptr;
    Controls::BlurIntensityControl* BlurIntensityOptions = nullptr;
    QWidget* SpotlightOptionsPanel = nullptr;
    Controls::SpotlightOptionsControl* SharedSpotlightOptions = nullptr;
    QWidget* CounterOptionsPanel = nullptr;
    QWidget* CounterOptionsHost = nullptr;
    QWidget* WatermarkOptionsPanel = nullptr;
    QWidget* WatermarkOptionsHost = nullptr;
    QWidget* RecordOptionsPanel = nullptr;
    QWidget* RecordOptionsHost = nullptr;
    QWidget* TextToolsPanel = nullptr;
    QWidget* TextSizeHost = nullptr;
    Controls::TextBlock* TextSizeValueText = nullptr;
    Controls::StyledButton* BtnTextBold = nullptr;
    Controls::StyledButton* BtnTextItalic = nullptr;
    Controls::StyledButton* BtnTextStroke = nullptr;
    Controls::StyledButton* BtnTextBackground = nullptr;
    QWidget* SepAfterStyle = nullptr;
    QWidget* CommonThicknessPanel = nullptr;
    Controls::StrokeThicknessControl* StrokeThicknessOptions = nullptr;
    QWidget* EraserOptionsPanel = nullptr;
    Controls::AnnotationToolButton* BtnEraserRectangle = nullptr;
    Controls::AnnotationToolButton* BtnEraserBrush = nullptr;
    QWidget* EraserBrushSizePanel = nullptr;
    Controls::Slider* SliderEraserSize = nullptr;
    Controls::TextBlock* EraserSizeValue = nullptr;
    Controls::AnnotationToolButton* BtnClearAllAnnotations = nullptr;
    QWidget* SepAfterSize = nullptr;
    QWidget* CommonColorPanel = nullptr;
    Controls::AnnotationColorControl* SharedColorOptions = nullptr;
    QWidget* SepBeforeClear = nullptr;
    Controls::StyledButton* BtnClearCurrentTool = nullptr;

    // Text popups (canvas children).
    Controls::ContinuousBorder* TextStrokePopup = nullptr;
    QCheckBox* ChkStrokeEnable = nullptr;
    Controls::StyledButton* BtnTargetStrokeColor = nullptr;
    Controls::StyledButton* BtnTargetStrokeText = nullptr;
    Controls::Slider* SliderStrokeSize = nullptr;
    Controls::TextBlock* TextStrokeSizeValue = nullptr;
    Controls::ContinuousBorder* TextBackgroundPopup = nullptr;
    QCheckBox* ChkBackgroundEnable = nullptr;
    Controls::StyledButton* BtnTargetBackgroundColor = nullptr;
    Controls::StyledButton* BtnTargetBackgroundText = nullptr;
    Controls::Slider* SliderFillOpacity = nullptr;
    Controls::TextBlock* TextFillOpacityValue = nullptr;
    Controls::Slider* SliderFillCorner = nullptr;
    Controls::TextBlock* TextFillCornerValue = nullptr;
    Controls::Slider* SliderFillPadding = nullptr;
    Controls::TextBlock* TextFillPaddingValue = nullptr;

    Controls::StyledPath* ToolOptionsArrow = nullptr;
    Controls::StyledPath* GroupBarArrow = nullptr;

    // Brush drop-downs.
    Controls::ContinuousBorder* BrushLineStyleMenu = nullptr;
    Controls::StyledButton* BtnBrushSolidItem = nullptr;
    Controls::StyledButton* BtnBrushDashItem = nullptr;
    Controls::ContinuousBorder* BrushAdvancedMenu = nullptr;
    Controls::Slider* SliderBrushTaper = nullptr;
    Controls::TextBlock* TxtBrushTaper = nullptr;
    Controls::Slider* SliderBrushSmoothing = nullptr;
    Controls::TextBlock* TxtBrushSmoothing = nullptr;
    Controls::Slider* SliderBrushMinWidth = nullptr;
    Controls::TextBlock* TxtBrushMinWidth = nullptr;

    // Magnifier.
    Controls::ContinuousBorder* MagnifierHost = nullptr;
    QWidget* MagnifierImage = nullptr;
    QWidget* MagnifierCrossLineH = nullptr;
    QWidget* MagnifierCrossLineV = nullptr;
    Controls::TextBlock* MagnifierCoordText = nullptr;
    QWidget* MagnifierColorSwatch = nullptr;
    Controls::TextBlock* MagnifierColorText = nullptr;
    Controls::TextBlock* MagnifierHintText = nullptr;

    Controls::ContinuousBorder* ShortcutHintPill = nullptr;
    QWidget* ShortcutHintGrid = nullptr;
};

// Builds the capture overlay's controls: one function per part of the
// tree. Everything floating starts hidden; behaviour is the window's.
class CaptureOverlayLayout
{
public:
    CaptureOverlayLayout() = delete;

    // The window-wide style rules (pill texts, chips, the record button's
    // pressed look), added to the window's own style list.
    static void BuildWindowStyles(QWidget* window);
    // The canvas's children in z-order, and the hint pill above the canvas.
    static void BuildCanvasChildren(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildInfoPill(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildValueFineLayer(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildActionBar(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildGroupBar(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildToolOptionsBar(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildTextPopups(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildBrushMenus(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildOverlayArrows(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildMagnifier(QWidget* canvas, CaptureOverlayElements& e);
    static void BuildShortcutHintPill(QWidget* window, CaptureOverlayElements& e);

    // The outer and inner border of a bar (main, group and option bars).
    static Controls::ContinuousBorder* BuildBar(QWidget* canvas, const QString& name, const QString& shadowColor,
                                                QWidget* content);
    // A 1 by height divider in the separator brush, 4 on either side.
    static QWidget* Divider(const QString& name, int height = 20);
};

} // namespace Ostrane::Windows
