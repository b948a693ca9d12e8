#include "controls/annotations/ShapeFillControl.h"

#include "base/util/Numeric.h"
#include "controls/DisabledDimming.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "controls/annotations/ToolOptionParts.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include <algorithm>

namespace Ostrane::Controls {

ShapeFillControl::ShapeFillControl(QWidget* parent)
    : QWidget(parent)
    , m_fillCheck(new QCheckBox(QStringLiteral("填充")))
    , m_fillRow(new QWidget)
    , m_fillSlider(ToolOptionParts::CompactSlider(5, 100, 30))
    , m_fillText(ToolOptionParts::ValueText(QStringLiteral("30")))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_fillCheck->setObjectName(QStringLiteral("FillCheck"));
    m_fillCheck->setFocusPolicy(Qt::NoFocus);
    m_fillCheck->setToolTip(
        QStringLiteral("填充：用当前线条颜色填住形状内部。不填充时只有边线能点选，填充后整块都能点选"));
    layout->addWidget(m_fillCheck, 0, Qt::AlignVCenter);

    m_fillRow->setObjectName(QStringLiteral("FillRow"));
    StyleClasses::Set(m_fillRow, QStringLiteral("dimWhenDisabled"));
    DisabledDimming::Attach(m_fillRow);
    auto* row = new QHBoxLayout(m_fillRow);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(0);
    m_fillSlider->setObjectName(QStringLiteral("FillSlider"));
    m_fillSlider->setToolTip(QStringLiteral("填充浓淡：数值越大越不透明（最低 5%，避免填出一层看不见的色）"));
    m_fillText->setObjectName(QStringLiteral("FillText"));
    m_fillText->setMinimumWidth(32);
    row->addWidget(m_fillSlider, 0, Qt::AlignVCenter);
    row->addWidget(m_fillText, 0, Qt::AlignVCenter);
    m_fillRow->setEnabled(false);
    layout->addWidget(m_fillRow, 0, Qt::AlignVCenter);

    connect(m_fillCheck, &QCheckBox::toggled, this, [this](bool checked) {
        m_fillRow->setEnabled(checked);
        RaiseUnlessSuppressed();
    });
    connect(m_fillSlider, &Slider::ValueChanged, this, [this](double value) {
        m_fillText->setText(ToolOptionParts::RoundedText(value));
        RaiseUnlessSuppressed();
    });
}

float ShapeFillControl::FillOpacity() const
{
    return m_fillCheck->isChecked() ? static_cast<float>(m_fillSlider->Value() / 100.0) : 0.0f;
}

void ShapeFillControl::SetState(bool filled, double percent)
{
    m_suppress = true;
    m_fillCheck->setChecked(filled);
    m_fillSlider->SetValue(std::clamp(Core::RoundHalfEven(percent), m_fillSlider->Minimum(), m_fillSlider->Maximum()));
    m_fillText->setText(ToolOptionParts::RoundedText(m_fillSlider->Value()));
    m_suppress = false;
    m_fillRow->setEnabled(m_fillCheck->isChecked());
}

void ShapeFillControl::RaiseUnlessSuppressed()
{
    if (!m_suppress)
        emit FillChanged();
}

} // namespace Ostrane::Controls
