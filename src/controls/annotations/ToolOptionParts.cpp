#include "controls/annotations/ToolOptionParts.h"

#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"

#include <QGraphicsOpacityEffect>
#include <QLocale>
#include <QWheelEvent>

#include <algorithm>

namespace Ostrane::Controls {

TextBlock* ToolOptionParts::Label(const QString& text, const QString& toolTip, int leftMargin)
{
    auto* label = new TextBlock(text);
    StyleClasses::Set(label, QStringLiteral("secondary"));
    label->setContentsMargins(leftMargin, 0, 3, 0);
    label->SetFontSize(12);
    if (!toolTip.isEmpty())
        label->setToolTip(toolTip);
    return label;
}

Slider* ToolOptionParts::CompactSlider(double minimum, double maximum, double value)
{
    auto* slider = new Slider;
    StyleClasses::Set(slider, QStringLiteral("compactSlider"));
    slider->setFixedWidth(76);
    slider->SetRange(minimum, maximum);
    slider->SetValue(value);
    slider->SetTickFrequency(1);
    slider->SetSnapToTickEnabled(true);
    return slider;
}

Slider* ToolOptionParts::HiddenSlider(double minimum, double maximum, double value)
{
    auto* slider = new Slider;
    slider->setFixedSize(0, 0);
    auto* transparent = new QGraphicsOpacityEffect(slider);
    transparent->setOpacity(0);
    slider->setGraphicsEffect(transparent);
    slider->SetRange(minimum, maximum);
    slider->SetValue(value);
    slider->SetTickFrequency(1);
    slider->SetSnapToTickEnabled(true);
    return slider;
}

TextBlock* ToolOptionParts::ValueText(const QString& text)
{
    auto* value = new TextBlock(text);
    value->setFixedHeight(28);
    value->setAlignment(Qt::AlignCenter);
    value->SetFontSize(12);
    value->SetFontWeight(600);
    return value;
}

QWidget* ToolOptionParts::Separator()
{
    auto* holder = new QWidget;
    holder->setFixedSize(9, 16);
    auto* line = new ContinuousBorder(holder);
    line->SetBackgroundResource(QStringLiteral("OztSeparatorBrush"));
    line->setGeometry(4, 0, 1, 16);
    return holder;
}

StyledButton* ToolOptionParts::ModeButton(const QString& toolTip, StyledPath* icon)
{
    auto* button = new StyledButton;
    StyleClasses::Set(button, QStringLiteral("toolIcon"));
    button->setToolTip(toolTip);
    button->SetContent(icon);
    return button;
}

StyledPath* ToolOptionParts::Chevron()
{
    auto* chevron = new StyledPath;
    StyleClasses::Set(chevron, QStringLiteral("icon"));
    chevron->SetData(QStringLiteral("M0,2 L4,6 L8,2"));
    chevron->SetBoxSize(8, 8);
    chevron->SetStretch(StyledPath::Stretch::None);
    return chevron;
}

QString ToolOptionParts::RoundedText(double value)
{
    return QLocale().toString(static_cast<qlonglong>(Core::RoundHalfEven(value)));
}

int ToolOptionParts::WheelDirection(const QWheelEvent& event)
{
    const int pixel = event.pixelDelta().y();
    const int delta = pixel != 0 ? pixel : event.angleDelta().y();
    return delta > 0 ? 1 : (delta < 0 ? -1 : 0);
}

void ToolOptionParts::StepSlider(Slider* slider, double delta)
{
    if (delta == 0)
        return;
    const double step = delta > 0 ? 1 : -1;
    const double next = Core::RoundHalfEven(slider->Value() + step);
    slider->SetValue(std::clamp(next, slider->Minimum(), slider->Maximum()));
}

bool ToolOptionParts::RouteWheel(QEvent* event, const std::function<void(double)>& step)
{
    if (event->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int direction = WheelDirection(*wheel);
    if (direction == 0) {
        wheel->ignore();
        return false;
    }
    step(direction);
    wheel->accept();
    return true;
}

void ToolOptionParts::MarkMode(StyledButton* first, StyledButton* second, int value)
{
    StyleClasses::Set(first, QStringLiteral("active"), value == 0);
    StyleClasses::Set(second, QStringLiteral("active"), value == 1);
}

StyledPath* ToolOptionParts::FilledIcon(const QString& markup)
{
    auto* icon = new StyledPath;
    icon->SetData(markup);
    icon->SetBoxSize(16, 16);
    icon->SetStretch(StyledPath::Stretch::Uniform);
    icon->SetFillResource(QStringLiteral("OztIconBrush"));
    return icon;
}

} // namespace Ostrane::Controls
