#include "windows/capture/CaptureToolOptions.h"

#include "base/logging/PerformanceTimer.h"
#include "base/util/FlagGuard.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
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
#include "controls/annotations/WatermarkOptionsControl.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "core/settings/AppSettings.h"
#include "windows/capture/CaptureOverlayLayout.h"
#include "windows/capture/OverlayClock.h"
#include "windows/capture/OverlayPlacement.h"
#include "windows/recording/RecordOptionsControl.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

using namespace Core::Capture::Annotations;
using Controls::StyleClasses;
using Controls::ToolOptionParts;

namespace {

const QString ActiveClass = QStringLiteral("active");
const QString RectanglePreview =
    QStringLiteral("M7,4 H17 A3,3 0 0 1 20,7 V17 A3,3 0 0 1 17,20 H7 A3,3 0 0 1 4,17 V7 A3,3 0 0 1 7,4 Z");
const QString EllipsePreview = QStringLiteral("M12,2 A10,10 0 1 1 12,22 A10,10 0 1 1 12,2 Z");

bool IsKey(const std::optional<QString>& key, const char* name)
{
    return key && *key == QLatin1String(name);
}

// A line preview from x1 to x2, dashed in steps of dash units of the line's
// 2.5 thickness when asked.
QPainterPath LinePath(double x1, double x2, double y, bool dashed)
{
    QPainterPath path;
    if (!dashed) {
        path.moveTo(x1, y);
        path.lineTo(x2, y);
        return path;
    }
    const double step = 2 * 2.5;
    for (double x = x1; x < x2; x += 2 * step) {
        path.moveTo(x, y);
        path.lineTo(std::min(x + step, x2), y);
    }
    return path;
}

double Clamped(double value, double low, double high)
{
    return std::clamp(value, low, high);
}

} // namespace

CaptureToolOptions::CaptureToolOptions(CaptureOverlayElements& elements, Host host, std::shared_ptr<OverlayClock> clock,
                                       QObject* parent)
    : QObject(parent)
    , m_e(elements)
    , m_host(std::move(host))
    , m_clock(std::move(clock))
{
    m_arrowMenu = std::make_unique<Controls::ArrowHeadStyleMenu>(true, true);
    Wire();
}

CaptureToolOptions::~CaptureToolOptions()
{
    if (m_watchingPresses && qApp)
        qApp->removeEventFilter(this);
}

bool CaptureToolOptions::HasToolOptions(const std::optional<QString>& key)
{
    if (!key)
        return false;
    static const QStringList keys{QStringLiteral("Text"),     QStringLiteral("Arrow"),     QStringLiteral("Brush"),
                                  QStringLiteral("Eraser"),   QStringLiteral("Mosaic"),    QStringLiteral("Record"),
                                  QStringLiteral("Counter"),  QStringLiteral("Rectangle"), QStringLiteral("Spotlight"),
                                  QStringLiteral("Watermark")};
    return keys.contains(*key);
}

void CaptureToolOptions::Wire()
{
    const CaptureOverlayElements& e = m_e;
    connect(e.BlurIntensityOptions->IntensitySlider(), &Controls::Slider::ValueChanged, this, [this] {
        UpdateToolOptionLabels();
        if (!m_blurGuard)
            Raise(&Events::BlurSettingsChanged);
    });
    connect(e.BlurIntensityOptions, &Controls::BlurIntensityControl::ModeChanged, this, [this] {
        m_blurMode = m_e.BlurIntensityOptions->Mode();
        UpdateMosaicModeVisuals();
        Raise(&Events::BlurSettingsChanged);
    });
    for (Controls::Slider* slider :
         {e.SharedSpotlightOptions->DarknessSlider(), e.SharedSpotlightOptions->StrokeSlider()}) {
        connect(slider, &Controls::Slider::ValueChanged, this, [this] {
            UpdateToolOptionLabels();
            if (!m_spotlightGuard)
                Raise(&Events::SpotlightSettingsChanged);
        });
    }
    connect(e.SharedSpotlightOptions, &Controls::SpotlightOptionsControl::StrokeAdjusted, this,
            [this] { UpdateToolOptionLabels(); });
    connect(e.SharedSpotlightOptions, &Controls::SpotlightOptionsControl::KindChanged, this, [this] {
        m_spotlightKind = m_e.SharedSpotlightOptions->Kind();
        m_e.SharedSpotlightOptions->SyncKind(m_spotlightKind);
        if (!m_spotlightGuard)
            Raise(&Events::SpotlightSettingsChanged);
    });
    connect(e.StrokeThicknessOptions->SizeSlider(), &Controls::Slider::ValueChanged, this, [this] {
        UpdateToolOptionLabels();
        if (!m_thicknessGuard)
            Raise(&Events::AnnotationThicknessChanged);
    });
    connect(e.StrokeThicknessOptions, &Controls::StrokeThicknessControl::WheelAdjusted, this,
            [this] { UpdateToolOptionLabels(); });
    connect(e.ShapeFillOptions, &Controls::ShapeFillControl::FillChanged, this,
            [this] { Raise(&Events::ShapeFillChanged); });
    for (Controls::Slider* slider :
         {e.BrushOpacityOptions->OpacitySlider(), e.SliderBrushTaper, e.SliderBrushSmoothing, e.SliderBrushMinWidth})
        connect(slider, &Controls::Slider::ValueChanged, this, [this] { RebuildBrushProfile(); });
    connect(m_arrowMenu.get(), &Controls::ArrowHeadStyleMenu::Picked, this, [this](ArrowAnnotationStyle style) {
        m_arrowStyle = style;
        UpdateStyleOptionVisuals();
        Raise(&Events::ArrowStyleChanged);
    });
    connect(m_arrowMenu->Flyout(), &QMenu::aboutToShow, this, [this] { HideBrushMenus(); });
    connect(e.BtnArrowStyle, &QAbstractButton::clicked, this, [this] {
        HideBrushMenus();
        m_arrowMenu->Sync(m_arrowStyle);
        QWidget* button = m_e.BtnArrowStyle;
        m_arrowMenu->Flyout()->popup(button->mapToGlobal(QPoint(0, button->height() + 4)));
    });
    connect(e.SharedColorOptions, &Controls::AnnotationColorControl::ColorSelected, this,
            [this](const QColor& color) { ApplyColorToCurrentTarget(color.rgba()); });
    connect(e.SharedColorOptions, &Controls::AnnotationColorControl::CustomColorRequested, this,
            [this](QWidget* anchor) {
                if (!m_host.PickColor)
                    return;
                m_host.PickColor(GetCurrentTargetColor(), anchor,
                                 [this](QRgb picked) { ApplyColorToCurrentTarget(picked); });
            });
    connect(e.BtnShapeKind, &QAbstractButton::clicked, this, [this] { OnShapeKindClick(); });
    connect(e.BtnShapeLineStyle, &QAbstractButton::clicked, this, [this] { OnShapeLineStyleClick(); });
    connect(e.BtnBrushLineStyle, &QAbstractButton::clicked, this, [this] {
        m_e.BrushAdvancedMenu->hide();
        ToggleMenuNearButton(m_e.BrushLineStyleMenu, m_e.BtnBrushLineStyle);
    });
    connect(e.BtnBrushAdvanced, &QAbstractButton::clicked, this, [this] {
        m_e.BrushLineStyleMenu->hide();
        ToggleMenuNearButton(m_e.BrushAdvancedMenu, m_e.BtnBrushAdvanced);
    });
    connect(e.BtnBrushSolidItem, &QAbstractButton::clicked, this,
            [this] { OnBrushLineStyleItem(AnnotationLineStyle::Solid); });
    connect(e.BtnBrushDashItem, &QAbstractButton::clicked, this,
            [this] { OnBrushLineStyleItem(AnnotationLineStyle::DashLarge); });
    connect(e.BtnMosaicManual, &QAbstractButton::clicked, this, [this] { OnMosaicManualClick(); });
    connect(e.BtnMosaicAuto, &QAbstractButton::clicked, this, [this] { OnMosaicAutoClick(); });
    connect(e.BtnEraserRectangle, &QAbstractButton::clicked, this, [this] { SetEraserMode(0); });
    connect(e.BtnEraserBrush, &QAbstractButton::clicked, this, [this] { SetEraserMode(1); });
    connect(e.SliderEraserSize, &Controls::Slider::ValueChanged, this, [this](double value) {
        m_e.EraserSizeValue->setText(QString::number(Core::RoundHalfEven(value)));
        Raise(&Events::EraserSizeChanged);
    });
}

void CaptureToolOptions::ShowToolOptions(const std::optional<QString>& key)
{
    CaptureOverlayElements& e = m_e;
    const bool textWasVisible = !e.TextToolsPanel->isHidden();
    for (QWidget* panel :
         {e.BrushOptionsPanel, e.ArrowOptionsPanel, e.RectangleOptionsPanel, e.TextToolsPanel, e.MosaicOptionsPanel,
          e.SpotlightOptionsPanel, e.CounterOptionsPanel, e.WatermarkOptionsPanel, e.RecordOptionsPanel,
          e.CommonThicknessPanel, e.EraserOptionsPanel, e.CommonColorPanel, e.SepAfterStyle, e.SepAfterSize,
          e.SepBeforeClear, static_cast<QWidget*>(e.BtnClearCurrentTool), static_cast<QWidget*>(e.BrushLineStyleMenu),
          static_cast<QWidget*>(e.BrushAdvancedMenu)})
        panel->hide();
    WatchPressesWhileMenusOpen();
    CloseArrowStyleMenu();
    if (textWasVisible && !IsKey(key, "Text")) {
        if (m_host.CloseTextPopups)
            m_host.CloseTextPopups();
        e.TextStrokePopup->hide();
        e.TextBackgroundPopup->hide();
    }
    if (!IsKey(key, "Counter") && m_counterOptions)
        m_counterOptions->CloseStylePopup();
    if (!IsKey(key, "Watermark") && m_watermarkOptions)
        m_watermarkOptions->ClosePopups();
    if (!IsKey(key, "Record") && m_recordOptions)
        m_recordOptions->ClosePopups();

    const bool bar = HasToolOptions(key) && m_host.ActionBarVisible && m_host.ActionBarVisible();
    if (bar && m_host.CollapseToolbarGroup)
        m_host.CollapseToolbarGroup(false);
    e.ToolOptionsBar->setVisible(bar);
    e.ToolOptionsArrow->setVisible(bar);

    QString clearTip;
    const auto show = [](std::initializer_list<QWidget*> panels) {
        for (QWidget* panel : panels)
            panel->show();
    };
    if (IsKey(key, "Brush")) {
        show({e.BrushOptionsPanel, e.CommonThicknessPanel, e.CommonColorPanel});
        clearTip = QStringLiteral("清除所有画笔");
    } else if (IsKey(key, "Eraser")) {
        show({e.EraserOptionsPanel});
    } else if (IsKey(key, "Arrow")) {
        show({e.ArrowOptionsPanel, e.CommonThicknessPanel, e.CommonColorPanel});
        clearTip = QStringLiteral("清除所有箭头");
    } else if (IsKey(key, "Rectangle")) {
        show({e.RectangleOptionsPanel, e.CommonThicknessPanel, e.CommonColorPanel});
        clearTip = QStringLiteral("清除所有形状");
    } else if (IsKey(key, "Text")) {
        if (m_host.PrepareTextTool)
            m_host.PrepareTextTool();
        show({e.TextToolsPanel, e.CommonColorPanel});
        if (m_host.TextPanelShown)
            m_host.TextPanelShown();
        clearTip = QStringLiteral("清除所有文本");
    } else if (IsKey(key, "Mosaic")) {
        show({e.MosaicOptionsPanel});
        UpdateMosaicModeVisuals();
        clearTip = QStringLiteral("清除所有马赛克/模糊效果");
    } else if (IsKey(key, "Spotlight")) {
        show({e.SpotlightOptionsPanel, e.CommonColorPanel});
        clearTip = QStringLiteral("清除所有聚光灯");
    } else if (IsKey(key, "Counter")) {
        CounterOptions();
        show({e.CounterOptionsPanel, e.CommonColorPanel});
        clearTip = QStringLiteral("清除所有序号");
    } else if (IsKey(key, "Watermark")) {
        WatermarkOptions();
        show({e.WatermarkOptionsPanel, e.CommonColorPanel});
    } else if (IsKey(key, "Record")) {
        InitializeRecordOptions();
        show({e.RecordOptionsPanel});
    }
    if (!clearTip.isEmpty())
        e.BtnClearCurrentTool->setToolTip(clearTip);
    e.SharedSpotlightOptions->SyncKind(m_spotlightKind);

    const auto shown = [](const QWidget* panel) { return !panel->isHidden(); };
    const bool toolPanel = shown(e.BrushOptionsPanel) || shown(e.ArrowOptionsPanel) || shown(e.RectangleOptionsPanel) ||
                           shown(e.TextToolsPanel) || shown(e.MosaicOptionsPanel) || shown(e.SpotlightOptionsPanel) ||
                           shown(e.CounterOptionsPanel) || shown(e.WatermarkOptionsPanel) ||
                           shown(e.RecordOptionsPanel) || shown(e.EraserOptionsPanel);
    const bool thickness = shown(e.CommonThicknessPanel);
    const bool color = shown(e.CommonColorPanel);
    e.SepAfterStyle->setVisible(toolPanel && (thickness || color));
    e.SepAfterSize->setVisible(thickness && color);
    const bool clear =
        HasToolOptions(key) && !IsKey(key, "Watermark") && !IsKey(key, "Record") && !IsKey(key, "Eraser");
    e.SepBeforeClear->setVisible(clear);
    e.BtnClearCurrentTool->setVisible(clear);

    UpdateToolOptionLabels();
    if (m_host.LayoutOverlayStack)
        m_host.LayoutOverlayStack();
}

float CaptureToolOptions::SelectedStrokeThickness() const
{
    return static_cast<float>(std::max(1.0, m_e.StrokeThicknessOptions->SizeSlider()->Value()));
}

int CaptureToolOptions::SelectedBlurUiLevel() const
{
    return static_cast<int>(Clamped(Core::RoundHalfEven(m_e.BlurIntensityOptions->IntensitySlider()->Value()), 1, 30));
}

float CaptureToolOptions::SelectedSpotlightDarkness() const
{
    return static_cast<float>(Clamped(m_e.SharedSpotlightOptions->DarknessSlider()->Value() / 100.0, 0, 1));
}

float CaptureToolOptions::SelectedSpotlightStrokeThickness() const
{
    return static_cast<float>(std::max(0.0, m_e.SharedSpotlightOptions->StrokeSlider()->Value()));
}

float CaptureToolOptions::SelectedSpotlightCornerRadius() const
{
    return static_cast<float>(std::max(0.0, m_spotlightCornerRadius));
}

float CaptureToolOptions::SelectedShapeCornerRadius() const
{
    return static_cast<float>(std::max(0.0, m_shapeCornerRadius));
}

float CaptureToolOptions::SelectedCounterRadius()
{
    return static_cast<float>(std::max(8.0, CounterOptions()->RadiusSlider()->Value()));
}

double CaptureToolOptions::EraserSize() const
{
    return m_e.SliderEraserSize->Value();
}

QRgb CaptureToolOptions::GetCurrentTargetColor() const
{
    if (m_host.TextTargetColor) {
        if (const auto text = m_host.TextTargetColor())
            return *text;
    }
    return m_color;
}

void CaptureToolOptions::SetBlurMode(Core::Capture::Annotations::BlurMode mode)
{
    m_blurMode = mode;
    m_e.BlurIntensityOptions->SyncMode(mode);
}

void CaptureToolOptions::SetSpotlightCornerRadius(double radius)
{
    m_spotlightCornerRadius = Clamped(radius, 0, 200);
}

void CaptureToolOptions::SetShapeCornerRadius(double radius)
{
    m_shapeCornerRadius = Clamped(radius, 0, 200);
}

double CaptureToolOptions::ClampSliderValue(const Controls::Slider& slider, double value)
{
    return std::clamp(Core::RoundHalfEven(value), slider.Minimum(), slider.Maximum());
}

void CaptureToolOptions::SyncShapeToolState(const RectangleShape& shape)
{
    const Core::FlagGuard guard(m_thicknessGuard);
    m_color = shape.Color();
    Controls::Slider* thickness = m_e.StrokeThicknessOptions->SizeSlider();
    thickness->SetValue(ClampSliderValue(*thickness, shape.Thickness()));
    m_shapeKind = shape.ShapeKind();
    m_shapeLineStyle = shape.LineStyle();
    SetShapeCornerRadius(shape.CornerRadius());
    m_e.ShapeFillOptions->SetState(shape.FillOpacity() > 0, shape.FillOpacity() * 100.0);
    UpdateToolOptionLabels();
}

void CaptureToolOptions::SyncArrowToolState(const ArrowShape& shape)
{
    const Core::FlagGuard guard(m_thicknessGuard);
    m_color = shape.Color();
    Controls::Slider* thickness = m_e.StrokeThicknessOptions->SizeSlider();
    thickness->SetValue(ClampSliderValue(*thickness, shape.Thickness()));
    m_arrowStyle = shape.Style();
    UpdateToolOptionLabels();
}

void CaptureToolOptions::SyncCounterToolState(const CounterShape& shape)
{
    const Core::FlagGuard guard(m_thicknessGuard);
    m_color = shape.FillColor();
    SyncCounterRadiusSlider(shape.Radius());
    Controls::CounterOptionsControl* options = CounterOptions();
    options->SelectSerial(shape.Serial());
    options->SyncStyleFromShape(shape.Glyph(), shape.Fill(), shape.TailHead());
    UpdateToolOptionLabels();
}

void CaptureToolOptions::SyncSpotlightToolState(const SpotlightShape& shape)
{
    const Core::FlagGuard guard(m_spotlightGuard);
    m_spotlightKind = shape.ShapeKind();
    m_color = shape.StrokeColor();
    Controls::Slider* darkness = m_e.SharedSpotlightOptions->DarknessSlider();
    darkness->SetValue(ClampSliderValue(*darkness, shape.Darkness() * 100.0));
    Controls::Slider* stroke = m_e.SharedSpotlightOptions->StrokeSlider();
    stroke->SetValue(ClampSliderValue(*stroke, shape.StrokeThickness()));
    SetSpotlightCornerRadius(shape.CornerRadius());
    m_e.SharedSpotlightOptions->SyncKind(m_spotlightKind);
    UpdateToolOptionLabels();
}

void CaptureToolOptions::SyncBlurToolState(Core::Capture::Annotations::BlurMode mode, int level)
{
    const Core::FlagGuard guard(m_blurGuard);
    SetBlurMode(mode);
    m_e.BlurIntensityOptions->IntensitySlider()->SetValue(std::clamp(level, 1, 30));
    UpdateMosaicModeVisuals();
    UpdateToolOptionLabels();
}

void CaptureToolOptions::SyncCounterRadiusSlider(double radius)
{
    const Core::FlagGuard guard(m_thicknessGuard);
    Controls::Slider* slider = CounterOptions()->RadiusSlider();
    slider->SetValue(ClampSliderValue(*slider, radius));
    CounterOptions()->RadiusText()->setText(QString::number(Core::RoundHalfEven(slider->Value())));
}

void CaptureToolOptions::SetSpotlightDarknessPercent(double percent, bool raise)
{
    Controls::Slider* darkness = m_e.SharedSpotlightOptions->DarknessSlider();
    const double before = darkness->Value();
    {
        const Core::FlagGuard guard(m_spotlightGuard);
        darkness->SetValue(ClampSliderValue(*darkness, percent));
        UpdateToolOptionLabels();
    }
    if (raise && std::abs(darkness->Value() - before) > 0.001)
        Raise(&Events::SpotlightSettingsChanged);
}

void CaptureToolOptions::UpdateToolOptionLabels()
{
    CaptureOverlayElements& e = m_e;
    if (!e.StrokeThicknessOptions || !e.BlurIntensityOptions || !e.SharedSpotlightOptions || !e.BrushOpacityOptions)
        return;
    const auto rounded = [](double value) { return QString::number(Core::RoundHalfEven(value)); };
    e.StrokeThicknessOptions->SizeText()->setText(rounded(e.StrokeThicknessOptions->SizeSlider()->Value()));
    e.BlurIntensityOptions->IntensityText()->setText(QString::number(SelectedBlurUiLevel()));
    e.SharedSpotlightOptions->DarknessText()->setText(rounded(e.SharedSpotlightOptions->DarknessSlider()->Value()));
    e.SharedSpotlightOptions->StrokeText()->setText(rounded(e.SharedSpotlightOptions->StrokeSlider()->Value()));
    if (m_counterOptions)
        m_counterOptions->RadiusText()->setText(rounded(m_counterOptions->RadiusSlider()->Value()));
    e.BrushOpacityOptions->OpacityText()->setText(rounded(e.BrushOpacityOptions->OpacitySlider()->Value()));
    e.TxtBrushTaper->setText(rounded(e.SliderBrushTaper->Value()));
    e.TxtBrushSmoothing->setText(rounded(e.SliderBrushSmoothing->Value()));
    e.TxtBrushMinWidth->setText(rounded(e.SliderBrushMinWidth->Value()));

    const int dot = static_cast<int>(Clamped(e.StrokeThicknessOptions->SizeSlider()->Value(), 2, 18));
    if (auto* preview = qobject_cast<Controls::ContinuousBorder*>(e.StrokeThicknessOptions->SizePreview())) {
        preview->setFixedSize(dot, dot);
        preview->SetCornerRadius(Controls::CornerRadius(dot / 2.0));
        preview->SetBackground(QColor::fromRgba(m_color));
    }
    if (m_counterOptions)
        m_counterOptions->SetAnnotationColor(QColor::fromRgba(m_color));
    e.SharedSpotlightOptions->StrokeCircle()->SetBorderBrush(QColor::fromRgba(m_color));
    e.SharedColorOptions->ColorPreview()->SetBackground(QColor::fromRgba(GetCurrentTargetColor()));
    UpdateStyleOptionVisuals();
}

void CaptureToolOptions::UpdateStyleOptionVisuals()
{
    CaptureOverlayElements& e = m_e;
    const bool brushDashed = m_brushLineStyle == AnnotationLineStyle::DashLarge;
    e.BrushLineStylePreview->SetPath(LinePath(2, 32, 10, brushDashed));
    e.BtnBrushLineStyle->setToolTip(brushDashed ? QStringLiteral("画笔线型：虚线") : QStringLiteral("画笔线型：实线"));
    const double taper = Core::RoundHalfEven(e.SliderBrushTaper->Value());
    e.BtnBrushAdvanced->setToolTip(e.SliderBrushTaper->Value() > 0
                                       ? QStringLiteral("笔迹：速度笔锋 / 强度 ") + QString::number(taper) +
                                             QStringLiteral(" / 平滑 ") +
                                             QString::number(Core::RoundHalfEven(e.SliderBrushSmoothing->Value()))
                                       : QStringLiteral("笔迹：等宽（笔锋关闭）"));
    const bool shapeDashed = m_shapeLineStyle == AnnotationLineStyle::DashLarge;
    e.ShapeLineStylePreview->SetPath(LinePath(2, 32, 10, shapeDashed));
    e.BtnShapeLineStyle->setToolTip(shapeDashed ? QStringLiteral("形状线型：虚线") : QStringLiteral("形状线型：实线"));
    e.ArrowStyleSwatch->SetHeadStyle(m_arrowStyle);
    m_arrowMenu->Sync(m_arrowStyle);
    e.BtnArrowStyle->setToolTip(QStringLiteral("箭头样式：") + Controls::ArrowHeadStyleMenu::DisplayName(m_arrowStyle));
    const bool ellipse = m_shapeKind == ShapeAnnotationKind::Ellipse;
    e.ShapeKindPreview->SetData(ellipse ? EllipsePreview : RectanglePreview);
    e.BtnShapeKind->setToolTip(ellipse ? QStringLiteral("形状：圆形") : QStringLiteral("形状：矩形"));
}

void CaptureToolOptions::RebuildBrushProfile()
{
    const auto fraction = [](const Controls::Slider* slider, double low) {
        return static_cast<float>(Clamped(slider->Value() / 100.0, low, 1));
    };
    m_profile = BrushProfile{fraction(m_e.BrushOpacityOptions->OpacitySlider(), 0), fraction(m_e.SliderBrushTaper, 0),
                             fraction(m_e.SliderBrushSmoothing, 0), fraction(m_e.SliderBrushMinWidth, 0.05)};
    UpdateToolOptionLabels();
}

void CaptureToolOptions::UpdateMosaicModeVisuals()
{
    if (!m_e.BtnMosaicManual || !m_e.BtnMosaicAuto || !m_e.BlurIntensityOptions)
        return;
    StyleClasses::Set(m_e.BtnMosaicAuto, ActiveClass, m_autoMosaic);
    StyleClasses::Set(m_e.BtnMosaicManual, ActiveClass, !m_autoMosaic);
    m_e.BlurIntensityOptions->SyncMode(m_blurMode);
}

void CaptureToolOptions::SetAutoMosaicBusy(bool busy)
{
    if (!m_e.BtnMosaicAuto || !m_e.TxtMosaicAuto)
        return;
    m_e.BtnMosaicAuto->setEnabled(!busy);
    m_e.TxtMosaicAuto->setText(busy ? QStringLiteral("识别中") : QStringLiteral("自动"));
    if (busy && m_hasSelection)
        ShowScan(m_selection);
    else if (!busy)
        HideScan(false);
}

void CaptureToolOptions::SetEraserMode(int mode)
{
    if (mode == m_eraserMode)
        return;
    m_eraserMode = mode;
    StyleClasses::Set(m_e.BtnEraserRectangle, ActiveClass, mode == 0);
    StyleClasses::Set(m_e.BtnEraserBrush, ActiveClass, mode == 1);
    m_e.EraserBrushSizePanel->setVisible(mode == 1);
    if (m_host.LayoutOverlayStack)
        m_host.LayoutOverlayStack();
    Raise(&Events::EraserModeChanged);
}

void CaptureToolOptions::ApplyColorToCurrentTarget(QRgb color)
{
    if (m_host.TryApplyTextColor && m_host.TryApplyTextColor(color))
        return;
    m_color = color;
    Raise(&Events::AnnotationColorChanged);
    UpdateToolOptionLabels();
    if (m_host.ApplyWatermarkPreview)
        m_host.ApplyWatermarkPreview();
    // Read after the handlers: they may have switched the tool.
    if (!m_spotlightGuard && m_host.ActiveTool && IsKey(m_host.ActiveTool(), "Spotlight"))
        Raise(&Events::SpotlightSettingsChanged);
}

void CaptureToolOptions::OnSpotlightRadiusChanged(double radius)
{
    const double value = Clamped(radius, 0, 200);
    const auto selected = m_host.SelectedShapeKind ? m_host.SelectedShapeKind() : std::nullopt;
    if (selected == AnnotationShapeKind::Rectangle) {
        m_shapeCornerRadius = value;
        Raise(&Events::ShapeRadiusChanged);
        return;
    }
    m_spotlightCornerRadius = value;
    if (!m_spotlightGuard)
        Raise(&Events::SpotlightSettingsChanged);
}

Controls::CounterOptionsControl* CaptureToolOptions::ExistingCounterOptions() const
{
    return m_counterOptions;
}

Controls::WatermarkOptionsControl* CaptureToolOptions::ExistingWatermarkOptions() const
{
    return m_watermarkOptions;
}

Controls::CounterOptionsControl* CaptureToolOptions::CounterOptions()
{
    if (m_counterOptions)
        return m_counterOptions;
    const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureWindow.CreateCounterOptions"));
    auto* options = new Controls::CounterOptionsControl(m_e.CounterOptionsHost);
    options->setObjectName(QStringLiteral("CounterOptions"));
    m_e.CounterOptionsHost->layout()->addWidget(options);
    const Core::AppSettings* remembered = m_host.RememberedSettings ? m_host.RememberedSettings() : nullptr;
    const auto current = Core::AppSettings::Current();
    options->ApplyDefaults(remembered ? remembered : current.get());
    options->SetAnnotationColor(QColor::fromRgba(m_color));
    connect(options, &Controls::CounterOptionsControl::StyleChanged, this,
            [this] { Raise(&Events::CounterStyleChanged); });
    connect(options, &Controls::CounterOptionsControl::TailHeadChanged, this,
            [this] { Raise(&Events::CounterTailHeadChanged); });
    connect(options, &Controls::CounterOptionsControl::SerialKindChanged, this, [this](CounterSerialKind kind) {
        if (!m_thicknessGuard)
            Raise(&Events::CounterSerialChanged, static_cast<int>(kind));
    });
    connect(options->RadiusSlider(), &Controls::Slider::ValueChanged, this, [this] {
        UpdateToolOptionLabels();
        if (!m_thicknessGuard)
            Raise(&Events::CounterRadiusChanged);
    });
    m_counterOptions = options;
    return options;
}

Controls::WatermarkOptionsControl* CaptureToolOptions::WatermarkOptions()
{
    if (m_watermarkOptions)
        return m_watermarkOptions;
    const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureWindow.CreateWatermarkOptions"));
    auto* options = new Controls::WatermarkOptionsControl(m_e.WatermarkOptionsHost);
    options->setObjectName(QStringLiteral("WatermarkOptions"));
    m_e.WatermarkOptionsHost->layout()->addWidget(options);
    const Core::AppSettings* remembered = m_host.RememberedSettings ? m_host.RememberedSettings() : nullptr;
    const auto current = Core::AppSettings::Current();
    options->ApplyDefaults(remembered ? remembered : current.get());
    connect(options, &Controls::WatermarkOptionsControl::Changed, this, [this] { Raise(&Events::WatermarkChanged); });
    m_watermarkOptions = options;
    return options;
}

RecordOptionsControl* CaptureToolOptions::RecordOptions()
{
    if (m_recordOptions)
        return m_recordOptions;
    const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureWindow.CreateRecordOptions"));
    auto* options = new RecordOptionsControl(m_e.RecordOptionsHost);
    options->setObjectName(QStringLiteral("RecordOptions"));
    m_e.RecordOptionsHost->layout()->addWidget(options);
    connect(options, &RecordOptionsControl::StartRequested, this, [this] { Raise(&Events::RecordStartRequested); });
    m_recordOptions = options;
    return options;
}

RecordOptionsControl* CaptureToolOptions::ExistingRecordOptions() const
{
    return m_recordOptions;
}

void CaptureToolOptions::InitializeRecordOptions()
{
    RecordOptionsControl* options = RecordOptions();
    if (m_recordOptionsInitialized)
        return;
    options->ApplyDefaults();
    m_recordOptionsInitialized = true;
}

Core::RecordingOptions CaptureToolOptions::BuildRecordOptions()
{
    InitializeRecordOptions();
    return m_recordOptions->BuildOptions();
}

void CaptureToolOptions::OnShapeKindClick()
{
    m_shapeKind =
        m_shapeKind == ShapeAnnotationKind::Rectangle ? ShapeAnnotationKind::Ellipse : ShapeAnnotationKind::Rectangle;
    UpdateStyleOptionVisuals();
    Raise(&Events::ShapeKindChanged);
}

void CaptureToolOptions::OnShapeLineStyleClick()
{
    m_shapeLineStyle =
        m_shapeLineStyle == AnnotationLineStyle::Solid ? AnnotationLineStyle::DashLarge : AnnotationLineStyle::Solid;
    UpdateStyleOptionVisuals();
    Raise(&Events::ShapeLineStyleChanged);
}

void CaptureToolOptions::OnBrushLineStyleItem(AnnotationLineStyle style)
{
    m_brushLineStyle = style;
    m_e.BrushLineStyleMenu->hide();
    WatchPressesWhileMenusOpen();
    UpdateStyleOptionVisuals();
}

void CaptureToolOptions::OnMosaicManualClick()
{
    HideScan(true);
    m_autoMosaic = false;
    UpdateMosaicModeVisuals();
    Raise(&Events::ManualMosaicRequested);
}

void CaptureToolOptions::OnMosaicAutoClick()
{
    m_autoMosaic = true;
    UpdateMosaicModeVisuals();
    Raise(&Events::AutoMosaicRequested);
}

void CaptureToolOptions::HideBrushMenus()
{
    m_e.BrushLineStyleMenu->hide();
    m_e.BrushAdvancedMenu->hide();
    WatchPressesWhileMenusOpen();
}

void CaptureToolOptions::WatchPressesWhileMenusOpen()
{
    const bool open = !m_e.BrushLineStyleMenu->isHidden() || !m_e.BrushAdvancedMenu->isHidden();
    if (open == m_watchingPresses || !qApp)
        return;
    m_watchingPresses = open;
    if (open)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool CaptureToolOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only presses inside this overlay.
        if (m_e.OverlayCanvas && m_e.OverlayCanvas->window() == widget->window())
            OnBrushMenusDismissPressed(widget);
    }
    return QObject::eventFilter(watched, event);
}

void CaptureToolOptions::CloseArrowStyleMenu()
{
    m_arrowMenu->HideIfOpen();
}

void CaptureToolOptions::ToggleMenuNearButton(QWidget* menu, QWidget* button)
{
    const bool wasVisible = !menu->isHidden();
    HideBrushMenus();
    if (wasVisible)
        return;
    QWidget* canvas = m_e.OverlayCanvas;
    const QSize measured = Controls::LayoutMetrics::MeasureNow(menu);
    const QSizeF window(canvas->width(), canvas->height());
    QRectF anchor;
    if (button && button->isVisible() && canvas->isAncestorOf(button)) {
        anchor = QRectF(QPointF(button->mapTo(canvas, QPoint(0, 0))), QSizeF(button->size()));
    } else {
        // Under the option bar's left edge.
        const QRect bar = m_e.ToolOptionsBar->geometry();
        anchor = QRectF(bar.left() + measured.width(), bar.top(), 0, bar.height());
    }
    const QPoint at = OverlayPlacement::ToWholeDips(OverlayPlacement::PlaceMenu(anchor, QSizeF(measured), window));
    menu->setGeometry(QRect(at, measured));
    menu->show();
    menu->raise();
    WatchPressesWhileMenusOpen();
}

bool CaptureToolOptions::IsBrushMenuOrToggle(const QWidget* source) const
{
    for (const QWidget* widget = source; widget; widget = widget->parentWidget()) {
        if (widget == m_e.BrushLineStyleMenu || widget == m_e.BrushAdvancedMenu || widget == m_e.BtnBrushLineStyle ||
            widget == m_e.BtnBrushAdvanced)
            return true;
    }
    return false;
}

void CaptureToolOptions::OnBrushMenusDismissPressed(const QWidget* source)
{
    if (m_e.BrushLineStyleMenu->isHidden() && m_e.BrushAdvancedMenu->isHidden())
        return;
    if (source && !IsBrushMenuOrToggle(source))
        HideBrushMenus();
}

void CaptureToolOptions::SetSelection(const QRectF& selection, bool hasSelection)
{
    m_selection = selection;
    m_hasSelection = hasSelection;
}

void CaptureToolOptions::ShowScan(const QRectF& selection)
{
    if (selection.width() <= 0 || selection.height() <= 0)
        return;
    m_fadeTimer.reset();
    m_scanRunning = true;
    m_scanStart = m_clock->NowMs();
    m_scanDistance = selection.height();
    Controls::ContinuousBorder* overlay = m_e.AutoMosaicScanOverlay;
    const QRect area = selection.toAlignedRect();
    overlay->setGeometry(area);
    m_scanTranslation = -m_scanDistance;
    m_e.AutoMosaicScanFill->setGeometry(0, static_cast<int>(m_scanTranslation), area.width(), area.height());
    m_scanOpacity = 1;
    overlay->show();
    overlay->raise();
    m_scanTimer = m_clock->After(ScanTickMs, [this] { OnScanTick(); });
}

void CaptureToolOptions::OnScanTick()
{
    if (!m_scanRunning || m_e.AutoMosaicScanOverlay->isHidden()) {
        m_scanTimer.reset();
        return;
    }
    const double t = Clamped(static_cast<double>(m_clock->NowMs() - m_scanStart) / ScanSweepMs, 0, 1);
    m_scanTranslation = -m_scanDistance * std::pow(1 - t, 3);
    const QRect area = m_e.AutoMosaicScanOverlay->rect();
    m_e.AutoMosaicScanFill->setGeometry(0, static_cast<int>(std::lround(m_scanTranslation)), area.width(),
                                        area.height());
    if (t >= 1) {
        m_scanTimer.reset();
        return;
    }
    m_scanTimer = m_clock->After(ScanTickMs, [this] { OnScanTick(); });
}

void CaptureToolOptions::HideScan(bool immediate)
{
    m_scanRunning = false;
    m_scanTimer.reset();
    Controls::ContinuousBorder* overlay = m_e.AutoMosaicScanOverlay;
    if (!overlay || overlay->isHidden())
        return;
    if (immediate) {
        m_fadeTimer.reset();
        overlay->hide();
        return;
    }
    m_fadeStart = m_clock->NowMs();
    m_fadeFrom = m_scanOpacity;
    m_fadeTimer = m_clock->After(ScanTickMs, [this] { OnFadeTick(); });
}

void CaptureToolOptions::OnFadeTick()
{
    Controls::ContinuousBorder* overlay = m_e.AutoMosaicScanOverlay;
    if (m_scanRunning || overlay->isHidden()) {
        m_fadeTimer.reset();
        return;
    }
    const double t = Clamped(static_cast<double>(m_clock->NowMs() - m_fadeStart) / ScanFadeMs, 0, 1);
    m_scanOpacity = (1 - t) * m_fadeFrom;
    m_e.AutoMosaicScanFill->SetBackground(
        QColor::fromRgba(qRgba(0x1E, 0x90, 0xFF, static_cast<int>(std::lround(0x32 * m_scanOpacity)))));
    if (t >= 1) {
        m_fadeTimer.reset();
        overlay->hide();
        m_e.AutoMosaicScanFill->SetBackground(QColor::fromRgba(0x321E90FF));
        m_scanOpacity = 1;
        return;
    }
    m_fadeTimer = m_clock->After(ScanTickMs, [this] { OnFadeTick(); });
}

} // namespace Ostrane::Windows
