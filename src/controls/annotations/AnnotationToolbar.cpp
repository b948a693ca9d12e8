#include "controls/annotations/AnnotationToolbar.h"

#include "base/util/Numeric.h"
#include "controls/AnchoredPopup.h"
#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ToolbarLayoutView.h"
#include "controls/TopLevelPressHook.h"
#include "controls/annotations/AnnotationColorControl.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/ArrowHeadStyleMenu.h"
#include "controls/annotations/ArrowHeadSwatch.h"
#include "controls/annotations/BlurIntensityControl.h"
#include "controls/annotations/BrushOpacityControl.h"
#include "controls/annotations/CounterOptionsControl.h"
#include "controls/annotations/ShapeFillControl.h"
#include "controls/annotations/SpotlightOptionsControl.h"
#include "controls/annotations/StrokeThicknessControl.h"
#include "controls/annotations/ToolOptionParts.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/settings/AppSettings.h"
#include "services/annotation/TextAnnotationController.h"

#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

using namespace Core::Capture::Annotations;
using Services::AnnotationStylePart;

namespace {

const QStringList& KnownToolKeys()
{
    static const QStringList keys{QStringLiteral("brush"),  QStringLiteral("arrow"),     QStringLiteral("rectangle"),
                                  QStringLiteral("mosaic"), QStringLiteral("spotlight"), QStringLiteral("counter"),
                                  QStringLiteral("eraser"), QStringLiteral("text")};
    return keys;
}

QString ClearCurrentToolTip(const std::optional<QString>& key)
{
    static const QHash<QString, QString> tips{
        {QStringLiteral("brush"), QStringLiteral("清除所有画笔")},
        {QStringLiteral("arrow"), QStringLiteral("清除所有箭头")},
        {QStringLiteral("rectangle"), QStringLiteral("清除所有形状")},
        {QStringLiteral("mosaic"), QStringLiteral("清除所有马赛克/模糊效果")},
        {QStringLiteral("spotlight"), QStringLiteral("清除所有聚光灯")},
        {QStringLiteral("counter"), QStringLiteral("清除所有序号")},
        {QStringLiteral("text"), QStringLiteral("清除所有文本")},
    };
    return key ? tips.value(*key, QStringLiteral("清除当前工具标注")) : QStringLiteral("清除当前工具标注");
}

template<typename Enum> Enum Remembered(const QString& text, Enum fallback)
{
    return ParseMember<Enum>(text).value_or(fallback);
}

const QString EllipseGeometry = QStringLiteral("M12,2 A10,10 0 1 1 12,22 A10,10 0 1 1 12,2 Z");
const QString RoundedSquareGeometry =
    QStringLiteral("M7,4 H17 A3,3 0 0 1 20,7 V17 A3,3 0 0 1 17,20 H7 A3,3 0 0 1 4,17 V7 A3,3 0 0 1 7,4 Z");

} // namespace

AnnotationToolbar::StyleEventSuppression::StyleEventSuppression(AnnotationToolbar& toolbar)
    : m_toolbar(toolbar)
    , m_previous(toolbar.m_suppressStyleEvents)
{
    toolbar.m_suppressStyleEvents = true;
}

AnnotationToolbar::StyleEventSuppression::~StyleEventSuppression()
{
    m_toolbar.m_suppressStyleEvents = m_previous;
}

AnnotationToolbar::AnnotationToolbar(QWidget* parent)
    : QWidget(parent)
    , m_arrowStyleMenu(std::make_unique<ArrowHeadStyleMenu>(true, true))
{
    InitializeComponent();
    WireControls();
    UpdateColorVisuals();
    UpdateStyleOptionVisuals();
    LayOutRoot();
}

AnnotationToolbar::~AnnotationToolbar() = default;

QWidget* AnnotationToolbar::FindNamedControl(const QString& name) const
{
    return m_names.value(name, nullptr);
}

Services::TextAnnotationController* AnnotationToolbar::TextController() const
{
    return m_textController.data();
}

void AnnotationToolbar::SetTextController(Services::TextAnnotationController* controller)
{
    m_textController = controller;
}

void AnnotationToolbar::WireControls()
{
    connect(m_colorOptions, &AnnotationColorControl::ColorSelected, this,
            &AnnotationToolbar::ApplyColorToCurrentTarget);
    connect(m_colorOptions, &AnnotationColorControl::CustomColorRequested, this,
            &AnnotationToolbar::CustomColorRequested);

    connect(m_brushOptions->OpacitySlider(), &Controls::Slider::ValueChanged, this, [this] {
        emit ParametersChanged();
        UpdateStyleOptionVisuals();
    });
    connect(m_thicknessOptions->SizeSlider(), &Controls::Slider::ValueChanged, this, [this] {
        emit ParametersChanged();
        UpdateColorVisuals();
        RaiseStylePart(AnnotationStylePart::Thickness);
    });
    connect(m_blurOptions->IntensitySlider(), &Controls::Slider::ValueChanged, this, [this] {
        emit ParametersChanged();
        RaiseStylePart(AnnotationStylePart::BlurSettings);
    });
    connect(m_counterOptions->RadiusSlider(), &Controls::Slider::ValueChanged, this, [this] {
        emit ParametersChanged();
        RaiseStylePart(AnnotationStylePart::CounterRadius);
    });
    for (Controls::Slider* slider : {m_spotlightOptions->DarknessSlider(), m_spotlightOptions->StrokeSlider()}) {
        connect(slider, &Controls::Slider::ValueChanged, this, [this] {
            emit ParametersChanged();
            RaiseStylePart(AnnotationStylePart::SpotlightSettings);
        });
    }

    connect(m_counterOptions, &CounterOptionsControl::SerialKindChanged, this,
            &AnnotationToolbar::CounterSerialKindChanged);
    connect(m_counterOptions, &CounterOptionsControl::StyleChanged, this,
            [this] { RaiseStylePart(AnnotationStylePart::CounterStyle); });
    connect(m_counterOptions, &CounterOptionsControl::TailHeadChanged, this,
            [this] { RaiseStylePart(AnnotationStylePart::CounterTailHead); });
    connect(m_shapeFillOptions, &ShapeFillControl::FillChanged, this,
            [this] { RaiseStylePart(AnnotationStylePart::ShapeFill); });

    connect(m_arrowStyleMenu.get(), &ArrowHeadStyleMenu::Picked, this, [this](ArrowAnnotationStyle style) {
        m_arrowStyle = style;
        UpdateStyleOptionVisuals();
        RaiseStylePart(AnnotationStylePart::ArrowStyle);
    });
    connect(m_btnArrowStyle, &QAbstractButton::clicked, this, &AnnotationToolbar::OnArrowStyleClick);

    connect(m_sliderBrushTaper, &Controls::Slider::ValueChanged, this, [this](double value) {
        m_txtBrushTaper->setText(ToolOptionParts::RoundedText(value));
        emit ParametersChanged();
        UpdateStyleOptionVisuals();
    });
    connect(m_sliderBrushSmoothing, &Controls::Slider::ValueChanged, this, [this](double value) {
        m_txtBrushSmoothing->setText(ToolOptionParts::RoundedText(value));
        UpdateStyleOptionVisuals();
    });
    connect(m_sliderBrushMinWidth, &Controls::Slider::ValueChanged, this,
            [this](double value) { m_txtBrushMinWidth->setText(ToolOptionParts::RoundedText(value)); });

    m_dismissHook = new TopLevelPressHook(
        this, [this](QWidget* pressed, QMouseEvent*) { return OnBrushMenusDismissPressed(pressed); });
    for (AnchoredPopup* popup : {m_brushLineStylePopup, m_brushAdvancedPopup}) {
        connect(popup, &AnchoredPopup::Opened, this, &AnnotationToolbar::UpdateDismissHook);
        connect(popup, &AnchoredPopup::Closed, this, &AnnotationToolbar::UpdateDismissHook);
    }
}

void AnnotationToolbar::RaiseStylePart(AnnotationStylePart part)
{
    if (!m_suppressStyleEvents)
        emit StylePartChanged(part);
}

// --- Tools -----------------------------------------------------------------

QList<AnnotationToolButton*> AnnotationToolbar::ToolButtons() const
{
    QList<AnnotationToolButton*> buttons;
    if (m_layoutView) {
        for (QWidget* control : m_layoutView->Controls()) {
            if (auto* button = qobject_cast<AnnotationToolButton*>(control))
                buttons.append(button);
        }
        return buttons;
    }
    for (QWidget* child : m_tools->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* button = qobject_cast<AnnotationToolButton*>(child))
            buttons.append(button);
    }
    return buttons;
}

void AnnotationToolbar::SetActiveTool(const std::optional<QString>& key)
{
    m_activeToolKey = key;
    const bool known = key && KnownToolKeys().contains(*key);
    const QString k = key.value_or(QString());
    // The option panels stand in the order of the known keys.
    bool anyPanel = false;
    for (int i = 0; i < m_optionPanels.size(); ++i) {
        const bool shown = known && KnownToolKeys()[i] == k;
        m_optionPanels[i]->setVisible(shown);
        anyPanel = anyPanel || shown;
    }
    if (k != QStringLiteral("counter"))
        m_counterOptions->CloseStylePopup();
    const bool thickness =
        k == QStringLiteral("brush") || k == QStringLiteral("arrow") || k == QStringLiteral("rectangle");
    const bool color = known && k != QStringLiteral("mosaic") && k != QStringLiteral("eraser");
    m_commonThicknessPanel->setVisible(thickness);
    m_commonColorPanel->setVisible(color);
    if (k == QStringLiteral("text") && m_textController) {
        m_textController->CurrentTextColor = m_currentColor.rgba();
        m_textController->ColorTarget = 0;
        m_textController->UpdateTextPanelUi();
    }
    m_sepAfterStyle->setVisible(anyPanel && (thickness || color));
    m_sepAfterSize->setVisible(thickness && color);
    const bool clear = known && k != QStringLiteral("eraser");
    m_sepBeforeClear->setVisible(clear);
    m_btnClearCurrentTool->setVisible(clear);
    m_optionsBar->setVisible(known);
    m_optionsArrow->setVisible(known && !m_isEmbedded);
    m_btnClearCurrentTool->setToolTip(ClearCurrentToolTip(key));
    if (m_layoutView)
        m_layoutView->SelectTool(key);
    for (AnnotationToolButton* button : ToolButtons())
        StyleClasses::Set(button, QStringLiteral("active"), key && button->ToolKey() == *key);
    CloseMenus();
    UpdateStyleOptionVisuals();
    UpdateColorVisuals();
    UpdateColorPreviewForTarget();
    ReflowBars();
}

void AnnotationToolbar::SetUndoEnabled(bool enabled)
{
    m_undoButton->setEnabled(enabled);
}

// --- Remembered values -----------------------------------------------------

void AnnotationToolbar::ApplyDefaults(const Core::AppSettings* settings)
{
    if (settings == nullptr)
        return;
    ApplyCustomLayout(settings);
    const StyleEventSuppression quiet(*this);
    ApplyRememberedValues(*settings);
}

void AnnotationToolbar::ApplyRememberedValues(const Core::AppSettings& settings)
{
    m_currentColor = ColorFromArgb(static_cast<quint32>(settings.AnnotationColor));
    m_colorOptions->ColorPreview()->SetBackground(QBrush(m_currentColor));
    m_thicknessOptions->SizeSlider()->SetValue(std::clamp(settings.StrokeThickness, 1.0, 45.0));
    m_brushOptions->OpacitySlider()->SetValue(std::clamp(settings.BrushOpacity, 5.0, 100.0));
    m_sliderBrushTaper->SetValue(std::clamp(settings.BrushTaperStrength, 0.0, 100.0));
    m_sliderBrushSmoothing->SetValue(std::clamp(settings.BrushSmoothing, 0.0, 100.0));
    m_sliderBrushMinWidth->SetValue(std::clamp(settings.BrushMinWidthRatio, 5.0, 100.0));
    m_brushLineStyle = Remembered(settings.BrushLineStyle, AnnotationLineStyle::Solid);
    m_shapeLineStyle = Remembered(settings.ShapeLineStyle, AnnotationLineStyle::Solid);
    m_arrowStyle = Remembered(settings.ArrowStyle, ArrowAnnotationStyle::Designed);
    m_shapeKind = Remembered(settings.ShapeKind, ShapeAnnotationKind::Rectangle);
    m_blurOptions->SyncMode(Remembered(settings.BlurMode, BlurMode::Blur));
    m_blurOptions->IntensitySlider()->SetValue(std::clamp(settings.BlurUiLevel, 1, 30));
    m_spotlightOptions->DarknessSlider()->SetValue(std::clamp(settings.SpotlightDarkness, 0.0, 100.0));
    m_spotlightOptions->StrokeSlider()->SetValue(std::clamp(settings.SpotlightStrokeThickness, 0.0, 30.0));
    m_spotlightCornerRadius = std::clamp(settings.SpotlightCornerRadius, 0.0, 200.0);
    m_shapeCornerRadius = std::clamp(settings.ShapeCornerRadius, 0.0, 200.0);
    m_shapeFillOptions->SetState(settings.ShapeFill, settings.ShapeFillOpacity);
    m_counterOptions->ApplyDefaults(&settings);
    if (m_textController)
        m_textController->ApplyDefaults(settings);
    UpdateColorVisuals();
    UpdateStyleOptionVisuals();
    UpdateColorPreviewForTarget();
}

// --- Gesture settings and getters ------------------------------------------

Services::AnnotationGestureSettings AnnotationToolbar::CreateGestureSettings(int toolNumber, float arrowScale,
                                                                             float velocityScale) const
{
    Services::AnnotationGestureSettings::Fields fields;
    fields.Color = m_currentColor.rgba();
    fields.Thickness = std::max(1.0f, static_cast<float>(m_thicknessOptions->SizeSlider()->Value()));
    fields.Brush = Brush();
    fields.BrushLineStyle = m_brushLineStyle;
    fields.ArrowStyle = m_arrowStyle;
    fields.ArrowScale = arrowScale;
    fields.ShapeKind = m_shapeKind;
    fields.ShapeLineStyle = m_shapeLineStyle;
    fields.BlurMode = m_blurOptions->Mode();
    fields.BlurLevel = BlurLevel();
    fields.Darkness = SpotlightDarkness();
    fields.SpotlightKind = m_spotlightOptions->Kind();
    fields.SpotlightThickness = SpotlightStrokeThickness();
    fields.CornerRadius = toolNumber == 4 ? ShapeCornerRadius() : SpotlightCornerRadius();
    fields.ShapeFillOpacity = m_shapeFillOptions->FillOpacity();
    fields.CounterRadius = std::max(8.0f, CounterRadius());
    fields.Counter = m_counterOptions->Current();
    fields.EraserDiameter = static_cast<float>(m_sliderEraserSize->Value());
    fields.VelocityScale = velocityScale;
    fields.EraserMode = m_eraserMode;
    return Services::AnnotationGestureSettings(fields);
}

int AnnotationToolbar::BlurLevel() const
{
    return Core::SaturatingTruncateToInt(m_blurOptions->IntensitySlider()->Value());
}

float AnnotationToolbar::CounterRadius() const
{
    return static_cast<float>(m_counterOptions->RadiusSlider()->Value());
}

float AnnotationToolbar::SpotlightDarkness() const
{
    return static_cast<float>(m_spotlightOptions->DarknessSlider()->Value() / 100.0);
}

float AnnotationToolbar::SpotlightStrokeThickness() const
{
    return static_cast<float>(m_spotlightOptions->StrokeSlider()->Value());
}

float AnnotationToolbar::SpotlightCornerRadius() const
{
    return static_cast<float>(std::max(0.0, m_spotlightCornerRadius));
}

float AnnotationToolbar::ShapeCornerRadius() const
{
    return static_cast<float>(std::max(0.0, m_shapeCornerRadius));
}

void AnnotationToolbar::SetSpotlightCornerRadius(double radius)
{
    m_spotlightCornerRadius = std::clamp(radius, 0.0, 200.0);
}

void AnnotationToolbar::SetShapeCornerRadius(double radius)
{
    m_shapeCornerRadius = std::clamp(radius, 0.0, 200.0);
}

BrushProfile AnnotationToolbar::Brush() const
{
    const auto fraction = [](const Controls::Slider* slider, double low) {
        return static_cast<float>(std::clamp(slider->Value() / 100.0, low, 1.0));
    };
    return {fraction(m_brushOptions->OpacitySlider(), 0), fraction(m_sliderBrushTaper, 0),
            fraction(m_sliderBrushSmoothing, 0), fraction(m_sliderBrushMinWidth, 0.05)};
}

Services::IPanelSlider* AnnotationToolbar::Slider(ValueSlider which) const
{
    switch (which) {
    case ValueSlider::Thickness:
        return m_thicknessOptions->SizeSlider();
    case ValueSlider::BlurLevel:
        return m_blurOptions->IntensitySlider();
    case ValueSlider::SpotlightDarkness:
        return m_spotlightOptions->DarknessSlider();
    case ValueSlider::SpotlightStroke:
        return m_spotlightOptions->StrokeSlider();
    case ValueSlider::CounterRadius:
        return m_counterOptions->RadiusSlider();
    case ValueSlider::EraserSize:
        return m_sliderEraserSize;
    }
    return nullptr;
}

void AnnotationToolbar::CloseCounterStylePopup()
{
    m_counterOptions->CloseStylePopup();
}

void AnnotationToolbar::SetCounterCapsuleCorner(double corner)
{
    m_counterOptions->SetCapsuleCorner(std::clamp(corner, 0.0, 100.0));
}

double AnnotationToolbar::ClampSliderValue(const Controls::Slider* slider, double value)
{
    return std::clamp(Core::RoundHalfEven(value), slider->Minimum(), slider->Maximum());
}

// --- Shapes pushed back in -------------------------------------------------

void AnnotationToolbar::SyncStrokeToolColor(QRgb color)
{
    const StyleEventSuppression quiet(*this);
    SetColor(FromDrawing(color));
}

void AnnotationToolbar::SyncArrowToolState(const ArrowShape& shape)
{
    const StyleEventSuppression quiet(*this);
    SetColor(FromDrawing(shape.Color()));
    Controls::Slider* thickness = m_thicknessOptions->SizeSlider();
    thickness->SetValue(ClampSliderValue(thickness, shape.Thickness()));
    m_arrowStyle = shape.Style();
    UpdateStyleOptionVisuals();
}

void AnnotationToolbar::SyncShapeToolState(const RectangleShape& shape)
{
    const StyleEventSuppression quiet(*this);
    SetColor(FromDrawing(shape.Color()));
    Controls::Slider* thickness = m_thicknessOptions->SizeSlider();
    thickness->SetValue(ClampSliderValue(thickness, shape.Thickness()));
    m_shapeKind = shape.ShapeKind();
    m_shapeLineStyle = shape.LineStyle();
    m_shapeCornerRadius = std::clamp(static_cast<double>(shape.CornerRadius()), 0.0, 200.0);
    m_shapeFillOptions->SetState(shape.FillOpacity() > 0, shape.FillOpacity() * 100.0);
    UpdateStyleOptionVisuals();
}

void AnnotationToolbar::SyncCounterToolState(const CounterShape& shape)
{
    const StyleEventSuppression quiet(*this);
    SetColor(FromDrawing(shape.FillColor()));
    Controls::Slider* radius = m_counterOptions->RadiusSlider();
    radius->SetValue(ClampSliderValue(radius, shape.Radius()));
    m_counterOptions->SyncStyleFromShape(shape.Glyph(), shape.Fill(), shape.TailHead());
}

void AnnotationToolbar::SyncSpotlightToolState(const SpotlightShape& shape)
{
    const StyleEventSuppression quiet(*this);
    SetColor(FromDrawing(shape.StrokeColor()));
    Controls::Slider* darkness = m_spotlightOptions->DarknessSlider();
    darkness->SetValue(ClampSliderValue(darkness, shape.Darkness() * 100.0));
    Controls::Slider* stroke = m_spotlightOptions->StrokeSlider();
    stroke->SetValue(ClampSliderValue(stroke, shape.StrokeThickness()));
    m_spotlightOptions->SyncKind(shape.ShapeKind());
    m_spotlightCornerRadius = std::clamp(static_cast<double>(shape.CornerRadius()), 0.0, 200.0);
}

void AnnotationToolbar::SyncBlurToolState(const BlurShape& shape)
{
    const StyleEventSuppression quiet(*this);
    m_blurOptions->SyncMode(shape.Mode());
    Controls::Slider* level = m_blurOptions->IntensitySlider();
    level->SetValue(ClampSliderValue(level, shape.UiLevel()));
}

// --- Colour ----------------------------------------------------------------

void AnnotationToolbar::SetColor(const QColor& color)
{
    m_currentColor = color;
    m_colorOptions->ColorPreview()->SetBackground(QBrush(color));
    UpdateColorVisuals();
    emit ParametersChanged();
}

QColor AnnotationToolbar::GetCurrentTargetColor() const
{
    QRgb color = 0;
    if (m_textController && m_textController->TryGetTextTargetColor(color))
        return QColor::fromRgba(color);
    return m_currentColor;
}

void AnnotationToolbar::ApplyColorToCurrentTarget(const QColor& color)
{
    if (m_textController && m_textController->TryApplyColorToTextTarget(color.rgba())) {
        UpdateColorPreviewForTarget();
        return;
    }
    SetColor(color);
    RaiseStylePart(AnnotationStylePart::Color);
}

void AnnotationToolbar::UpdateColorPreviewForTarget()
{
    m_colorOptions->ColorPreview()->SetBackground(QBrush(GetCurrentTargetColor()));
}

void AnnotationToolbar::UpdateColorVisuals()
{
    auto* dot = static_cast<ContinuousBorder*>(m_thicknessOptions->SizePreview());
    const int size = Core::SaturatingRoundToInt(std::clamp(m_thicknessOptions->SizeSlider()->Value(), 2.0, 18.0));
    dot->setFixedSize(size, size);
    dot->SetCornerRadius(CornerRadius(size / 2.0));
    dot->SetBackground(QBrush(m_currentColor));
    m_spotlightOptions->StrokeCircle()->SetBackground(QBrush(m_currentColor));
    m_counterOptions->SetAnnotationColor(m_currentColor);
}

void AnnotationToolbar::UpdateStyleOptionVisuals()
{
    const bool brushDashed = m_brushLineStyle == AnnotationLineStyle::DashLarge;
    m_brushLineStylePreview->SetDashPattern(brushDashed ? QList<qreal>{2, 2} : QList<qreal>{});
    m_btnBrushLineStyle->setToolTip(brushDashed ? QStringLiteral("画笔线型：虚线") : QStringLiteral("画笔线型：实线"));

    const double taper = m_sliderBrushTaper->Value();
    m_btnBrushAdvanced->setToolTip(taper > 0 ? QStringLiteral("笔迹：速度笔锋 / 强度 ") +
                                                   ToolOptionParts::RoundedText(taper) + QStringLiteral(" / 平滑 ") +
                                                   ToolOptionParts::RoundedText(m_sliderBrushSmoothing->Value())
                                             : QStringLiteral("笔迹：等宽（笔锋关闭）"));

    const bool shapeDashed = m_shapeLineStyle == AnnotationLineStyle::DashLarge;
    m_shapeLineStylePreview->SetDashPattern(shapeDashed ? QList<qreal>{2, 2} : QList<qreal>{});
    m_btnShapeLineStyle->setToolTip(shapeDashed ? QStringLiteral("形状线型：虚线") : QStringLiteral("形状线型：实线"));

    m_arrowStyleSwatch->SetHeadStyle(m_arrowStyle);
    m_arrowStyleMenu->Sync(m_arrowStyle);
    m_btnArrowStyle->setToolTip(QStringLiteral("箭头样式：") + ArrowHeadStyleMenu::DisplayName(m_arrowStyle));

    const bool ellipse = m_shapeKind == ShapeAnnotationKind::Ellipse;
    if (m_previewShowsEllipse != ellipse) {
        m_shapeKindPreview->SetData(ellipse ? EllipseGeometry : RoundedSquareGeometry);
        m_previewShowsEllipse = ellipse;
    }
    m_btnShapeKind->setToolTip(ellipse ? QStringLiteral("形状：圆形") : QStringLiteral("形状：矩形"));
}

// --- Menus and popups ------------------------------------------------------

void AnnotationToolbar::CloseMenus()
{
    m_brushLineStylePopup->Close();
    m_brushAdvancedPopup->Close();
    m_arrowStyleMenu->HideIfOpen();
    if (m_textController)
        m_textController->CloseTextPopups();
}

void AnnotationToolbar::ToggleBrushPopup(AnchoredPopup* popup)
{
    const bool wasOpen = popup->IsOpen();
    CloseMenus();
    if (!wasOpen)
        popup->Open();
}

void AnnotationToolbar::UpdateDismissHook()
{
    if (m_brushLineStylePopup->IsOpen() || m_brushAdvancedPopup->IsOpen())
        m_dismissHook->Install();
    else
        m_dismissHook->Remove();
}

bool AnnotationToolbar::OnBrushMenusDismissPressed(QWidget* pressed)
{
    if (!m_brushLineStylePopup->IsOpen() && !m_brushAdvancedPopup->IsOpen())
        return false;
    // Presses inside a popup's own window are the popup's.
    if (pressed->window() != window() || !TopLevelPressHook::IsInside(pressed, this))
        return false;
    if (TopLevelPressHook::IsInside(pressed, m_btnBrushLineStyle) ||
        TopLevelPressHook::IsInside(pressed, m_btnBrushAdvanced))
        return false;
    m_brushLineStylePopup->Close();
    m_brushAdvancedPopup->Close();
    return false;
}

void AnnotationToolbar::OnArrowStyleClick()
{
    QMenu* flyout = m_arrowStyleMenu->Flyout();
    if (flyout->isVisible()) {
        flyout->hide();
        return;
    }
    flyout->popup(m_btnArrowStyle->mapToGlobal(QPoint(0, m_btnArrowStyle->height())));
}

// --- Handlers --------------------------------------------------------------

void AnnotationToolbar::OnToolClick()
{
    if (auto* button = qobject_cast<AnnotationToolButton*>(sender()))
        emit ToolRequested(button->ToolKey());
}

void AnnotationToolbar::OnClearAllAnnotationsClick()
{
    emit ToolRequested(QStringLiteral("clearall"));
}

void AnnotationToolbar::OnClearCurrentToolClick()
{
    if (m_activeToolKey)
        emit ToolRequested(QStringLiteral("clearCurrent"));
}

void AnnotationToolbar::SetEraserMode(EraserGestureMode mode)
{
    if (mode == m_eraserMode)
        return;
    m_eraserMode = mode;
    StyleClasses::Set(m_btnEraserRectangle, QStringLiteral("active"), mode == EraserGestureMode::Rectangle);
    StyleClasses::Set(m_btnEraserBrush, QStringLiteral("active"), mode == EraserGestureMode::Brush);
    m_eraserBrushSizePanel->setVisible(mode == EraserGestureMode::Brush);
    ReflowBars();
    emit ParametersChanged();
}

void AnnotationToolbar::OnEraserSizeChanged(double value)
{
    m_eraserSizeValue->setText(ToolOptionParts::RoundedText(value));
    emit ParametersChanged();
}

void AnnotationToolbar::OnBlurModeChanged()
{
    emit ParametersChanged();
    RaiseStylePart(AnnotationStylePart::BlurSettings);
}

void AnnotationToolbar::OnSpotlightKindChanged()
{
    emit ParametersChanged();
    RaiseStylePart(AnnotationStylePart::SpotlightSettings);
}

void AnnotationToolbar::OnBrushSolidItemClick()
{
    m_brushLineStyle = AnnotationLineStyle::Solid;
    m_brushLineStylePopup->Close();
    UpdateStyleOptionVisuals();
}

void AnnotationToolbar::OnBrushDashItemClick()
{
    m_brushLineStyle = AnnotationLineStyle::DashLarge;
    m_brushLineStylePopup->Close();
    UpdateStyleOptionVisuals();
}

void AnnotationToolbar::OnShapeKindClick()
{
    m_shapeKind =
        m_shapeKind == ShapeAnnotationKind::Rectangle ? ShapeAnnotationKind::Ellipse : ShapeAnnotationKind::Rectangle;
    UpdateStyleOptionVisuals();
    RaiseStylePart(AnnotationStylePart::ShapeKind);
}

void AnnotationToolbar::OnShapeLineStyleClick()
{
    m_shapeLineStyle =
        m_shapeLineStyle == AnnotationLineStyle::Solid ? AnnotationLineStyle::DashLarge : AnnotationLineStyle::Solid;
    UpdateStyleOptionVisuals();
    RaiseStylePart(AnnotationStylePart::ShapeLineStyle);
}

void AnnotationToolbar::OnTextBoldClick()
{
    if (m_textController)
        m_textController->OnTextBoldClick();
}

void AnnotationToolbar::OnTextItalicClick()
{
    if (m_textController)
        m_textController->OnTextItalicClick();
}

void AnnotationToolbar::OnTextStrokeClick()
{
    if (m_textController)
        m_textController->OnTextStrokeClick();
}

void AnnotationToolbar::OnTextBackgroundClick()
{
    if (m_textController)
        m_textController->OnTextBackgroundClick();
}

void AnnotationToolbar::OnColorTargetButtonClick()
{
    if (m_textController)
        m_textController->OnColorTargetButtonClick(qobject_cast<QWidget*>(sender()));
}

} // namespace Ostrane::Controls
