#include "services/annotation/AnnotationEditSession.h"

#include "base/util/Numeric.h"
#include "core/capture/annotations/AnnotationDocument.h"
#include "core/capture/annotations/ArrowShape.h"
#include "core/capture/annotations/BlurShape.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/RectangleShape.h"
#include "core/capture/annotations/SpotlightShape.h"
#include "services/annotation/AnnotationEditHistory.h"
#include "services/annotation/AnnotationLogText.h"
#include "services/annotation/AnnotationShapeEditor.h"
#include "services/annotation/AnnotationToolNumber.h"
#include "services/annotation/IAnnotationEditHost.h"
#include "services/annotation/IAnnotationToolbar.h"
#include "services/annotation/IPanelSlider.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using namespace Core::Capture::Annotations;
using Slider = IAnnotationToolbar::ValueSlider;

namespace {

// The toolbar's sliders as the wheel moves them; a toolbar without one
// reads as an empty range and ignores the change.
double SliderValue(const IAnnotationToolbar& toolbar, Slider which)
{
    const IPanelSlider* slider = toolbar.Slider(which);
    return slider ? slider->Value() : 0;
}

double SliderMinimum(const IAnnotationToolbar& toolbar, Slider which)
{
    const IPanelSlider* slider = toolbar.Slider(which);
    return slider ? slider->Minimum() : 0;
}

double SliderMaximum(const IAnnotationToolbar& toolbar, Slider which)
{
    const IPanelSlider* slider = toolbar.Slider(which);
    return slider ? slider->Maximum() : 0;
}

void SetSliderValue(const IAnnotationToolbar& toolbar, Slider which, double value)
{
    if (IPanelSlider* slider = toolbar.Slider(which))
        slider->SetValue(value);
}

} // namespace

// --- Wheel --------------------------------------------------------------

bool AnnotationEditSession::ConsumeWheel(const QString& reason)
{
    Log(QStringLiteral("滚轮归标注 ") + reason);
    return true;
}

bool AnnotationEditSession::TryHandleWheel(int verticalDelta, Qt::KeyboardModifiers modifiers)
{
    if (verticalDelta == 0)
        return false;
    const int d = verticalDelta > 0 ? 1 : -1;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (m_interaction.GestureSettings())
        return ConsumeWheel(QStringLiteral("落笔中"));
    if (m_shapeEditor && m_shapeEditor->EditingShape())
        return ConsumeWheel(QStringLiteral("图元拖动中"));
    if (!m_host.Toolbar())
        return false;
    const int tool = m_host.CurrentTool();
    if (std::optional<bool> handled = WheelOnSelection(d, shift, ctrl, tool))
        return *handled;
    if (std::optional<bool> handled = WheelOnToolDefault(d, shift, tool))
        return *handled;
    // A current tool swallows the wheel (the rectangle eraser, the mosaic
    // tool without a selected region).
    return tool != AnnotationToolNumber::None;
}

std::optional<bool> AnnotationEditSession::WheelOnSelection(int d, bool shift, bool ctrl, int tool)
{
    IAnnotationToolbar& toolbar = *m_host.Toolbar();
    const ShapePtr selected = SelectedShape();

    if (tool == AnnotationToolNumber::Mosaic) {
        if (auto blur = std::dynamic_pointer_cast<const BlurShape>(selected)) {
            const int level = std::clamp(blur->UiLevel() + d, 1, 30);
            if (level == blur->UiLevel())
                return ConsumeWheel(QStringLiteral("马赛克强度已到边界 level=") + QString::number(level));
            ReplaceSelectedShapeByWheel(blur->WithUiLevel(level));
            SetSliderValue(toolbar, Slider::BlurLevel, level);
            return ConsumeWheel(QStringLiteral("马赛克强度→") + QString::number(level));
        }
    }

    if (tool == AnnotationToolNumber::Spotlight) {
        auto spotlight = std::dynamic_pointer_cast<const SpotlightShape>(selected);
        if (ctrl && spotlight) {
            const double old = spotlight->StrokeThickness();
            const double width =
                std::clamp(Core::RoundHalfEven(old) + d, SliderMinimum(toolbar, Slider::SpotlightStroke),
                           SliderMaximum(toolbar, Slider::SpotlightStroke));
            if (std::abs(width - old) < 0.0001)
                return ConsumeWheel(QStringLiteral("聚光描边已到边界 thickness=") + AnnotationLogText::Number(old));
            ReplaceSelectedShapeByWheel(spotlight->WithStyle(spotlight->Darkness(), spotlight->ShapeKind(),
                                                             spotlight->StrokeColor(), static_cast<float>(width)));
            SetSliderValue(toolbar, Slider::SpotlightStroke, width);
            return ConsumeWheel(QStringLiteral("聚光描边→") + AnnotationLogText::Number(width));
        }
        if (ctrl) {
            SetSliderValue(toolbar, Slider::SpotlightStroke, SliderValue(toolbar, Slider::SpotlightStroke) + d);
            return ConsumeWheel(QStringLiteral("聚光默认描边→") +
                                AnnotationLogText::Number(toolbar.SpotlightStrokeThickness()));
        }
        SetSliderValue(toolbar, Slider::SpotlightDarkness,
                       SliderValue(toolbar, Slider::SpotlightDarkness) + d * (shift ? 10 : 5));
        return ConsumeWheel(QStringLiteral("聚光暗幕→") + AnnotationLogText::Fixed(toolbar.SpotlightDarkness(), 2));
    }

    if (auto arrow = std::dynamic_pointer_cast<const ArrowShape>(selected)) {
        const float old = arrow->Scale();
        const float scale =
            std::clamp(d > 0 ? old * 1.1f : old * 0.9090909f, ArrowShape::MinScale, ArrowShape::MaxScale);
        if (std::abs(scale - old) < 0.0001f)
            return ConsumeWheel(QStringLiteral("箭头缩放已到边界 scale=") + AnnotationLogText::Fixed(old, 2));
        m_arrowScale = scale;
        ReplaceSelectedShapeByWheel(arrow->WithScale(scale));
        return ConsumeWheel(QStringLiteral("箭头缩放→") + AnnotationLogText::Fixed(scale, 2));
    }

    const int step = d * (shift ? 5 : 1);
    if (auto counter = std::dynamic_pointer_cast<const CounterShape>(selected)) {
        if (ctrl) {
            const int number = std::max(1, counter->Number() + step);
            if (number == counter->Number())
                return ConsumeWheel(QStringLiteral("编号已到下限 number=") + QString::number(number));
            ReplaceSelectedShapeByWheel(counter->WithNumber(number));
            return ConsumeWheel(QStringLiteral("序号编号→") + QString::number(number));
        }
        const float old = counter->Radius();
        const float radius = std::clamp(old + d * (shift ? 8.0f : 2.0f), 8.0f, 80.0f);
        if (std::abs(radius - old) < 0.0001f)
            return ConsumeWheel(QStringLiteral("序号半径已到边界 radius=") + AnnotationLogText::Number(old));
        ReplaceSelectedShapeByWheel(counter->WithRadius(radius));
        SetSliderValue(toolbar, Slider::CounterRadius, radius);
        return ConsumeWheel(QStringLiteral("序号半径→") + AnnotationLogText::Number(radius));
    }

    if (auto rectangle = std::dynamic_pointer_cast<const RectangleShape>(selected)) {
        const float old = rectangle->Thickness();
        const float width =
            static_cast<float>(std::clamp(static_cast<double>(old) + step, SliderMinimum(toolbar, Slider::Thickness),
                                          SliderMaximum(toolbar, Slider::Thickness)));
        if (std::abs(width - old) < 0.0001f)
            return ConsumeWheel(QStringLiteral("矩形粗细已到边界 thickness=") + AnnotationLogText::Number(old));
        ReplaceSelectedShapeByWheel(rectangle->WithThickness(width));
        return ConsumeWheel(QStringLiteral("矩形粗细→") + AnnotationLogText::Number(width));
    }
    return std::nullopt;
}

std::optional<bool> AnnotationEditSession::WheelOnToolDefault(int d, bool shift, int tool)
{
    IAnnotationToolbar& toolbar = *m_host.Toolbar();
    const int step = d * (shift ? 5 : 1);
    switch (tool) {
    case AnnotationToolNumber::Brush:
    case AnnotationToolNumber::Arrow:
    case AnnotationToolNumber::Rectangle:
        SetSliderValue(toolbar, Slider::Thickness, SliderValue(toolbar, Slider::Thickness) + step);
        return ConsumeWheel(QStringLiteral("默认粗细→") +
                            AnnotationLogText::Number(SliderValue(toolbar, Slider::Thickness)));
    case AnnotationToolNumber::Text: {
        const double size = m_text->CurrentTextSize();
        const double increment = size >= 48 ? 8 : size >= 24 ? 4 : 2;
        const double next = std::clamp(size + d * increment, TextAnnotationController::MinFontSize,
                                       TextAnnotationController::MaxFontSize);
        if (std::abs(next - size) < 0.1)
            return ConsumeWheel(QStringLiteral("字号已到边界 size=") + AnnotationLogText::Number(size));
        TextLayerInfo* layer = m_text->SelectedLayer();
        if (layer) {
            // A run of notches on one layer is one entry: the state before the
            // run is recorded at its first notch, the result by the next entry.
            const std::chrono::milliseconds now = Now();
            const bool sameRun =
                m_lastTextWheel && m_textWheelLayer == layer->Id && now - *m_lastTextWheel < TextWheelGap;
            if (!sameRun)
                CommitTextChange();
            m_textWheelLayer = layer->Id;
            m_lastTextWheel = now;
        }
        m_text->SetCurrentTextSize(next);
        return ConsumeWheel(QStringLiteral("字号→") + AnnotationLogText::Fixed(next, 0) +
                            QStringLiteral(" 连带文字层=") +
                            (layer ? QStringLiteral("True") : QStringLiteral("False")));
    }
    case AnnotationToolNumber::Counter:
        SetSliderValue(toolbar, Slider::CounterRadius,
                       SliderValue(toolbar, Slider::CounterRadius) + d * (shift ? 8 : 2));
        return ConsumeWheel(QStringLiteral("默认序号半径→") + AnnotationLogText::Number(toolbar.CounterRadius()));
    case AnnotationToolNumber::Eraser:
        if (toolbar.EraserMode() != EraserGestureMode::Brush)
            return std::nullopt;
        SetSliderValue(toolbar, Slider::EraserSize, SliderValue(toolbar, Slider::EraserSize) + d * (shift ? 8 : 2));
        return ConsumeWheel(QStringLiteral("橡皮擦笔触→") +
                            AnnotationLogText::Number(SliderValue(toolbar, Slider::EraserSize)));
    default:
        return std::nullopt;
    }
}

void AnnotationEditSession::ReplaceSelectedShapeByWheel(const ShapePtr& shape)
{
    AnnotationEditHistory* history = History();
    if (!history || !shape)
        return;
    OpenNudgeSession(shape->Id());
    history->Document().ReplaceShape(shape);
    m_nudgeDirty = true;
    Log(QStringLiteral("滚轮微调图元 kind=") + MemberName(shape->Kind()) + QStringLiteral(" id=") +
        AnnotationLogText::Id(shape->Id()) + QStringLiteral(" 图元数=") +
        QString::number(history->Document().Shapes().size()));
}

} // namespace Ostrane::Services
