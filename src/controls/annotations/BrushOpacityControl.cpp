#include "controls/annotations/BrushOpacityControl.h"

#include "controls/Slider.h"
#include "controls/TextBlock.h"
#include "controls/annotations/ToolOptionParts.h"

#include <QHBoxLayout>

namespace Ostrane::Controls {

BrushOpacityControl::BrushOpacityControl(QWidget* parent)
    : QWidget(parent)
    , m_opacitySlider(ToolOptionParts::CompactSlider(5, 100, 100))
    , m_opacityText(ToolOptionParts::ValueText(QStringLiteral("100")))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        ToolOptionParts::Label(QStringLiteral("透明度"),
                               QStringLiteral("整笔不透明度：自交处不叠加变深（最低 5%，避免画出完全看不见的笔迹）")),
        0, Qt::AlignVCenter);
    m_opacitySlider->setObjectName(QStringLiteral("OpacitySlider"));
    layout->addWidget(m_opacitySlider, 0, Qt::AlignVCenter);
    m_opacityText->setObjectName(QStringLiteral("OpacityText"));
    m_opacityText->setMinimumWidth(32);
    layout->addWidget(m_opacityText, 0, Qt::AlignVCenter);
    connect(m_opacitySlider, &Slider::ValueChanged, this,
            [this](double value) { m_opacityText->setText(ToolOptionParts::RoundedText(value)); });
}

} // namespace Ostrane::Controls
