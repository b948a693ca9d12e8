#include "controls/annotations/StrokeThicknessControl.h"

#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "controls/annotations/ToolOptionParts.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace Ostrane::Controls {

StrokeThicknessControl::StrokeThicknessControl(QWidget* parent)
    : QWidget(parent)
    , m_host(new ContinuousBorder)
    , m_sizePreview(new ContinuousBorder)
    , m_sizeText(ToolOptionParts::ValueText(QStringLiteral("15")))
    , m_sizeSlider(ToolOptionParts::HiddenSlider(1, 45, 15))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    StyleClasses::Set(m_host, QStringLiteral("toolOptionHost"));
    m_host->setFixedSize(78, 28);
    m_host->installEventFilter(this);
    auto* inner = new QWidget;
    inner->setFixedSize(62, 24);
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setColumnMinimumWidth(0, 22);
    grid->setColumnMinimumWidth(1, 6);
    grid->setColumnMinimumWidth(2, 24);
    auto* previewCell = new QWidget;
    previewCell->setFixedSize(22, 22);
    auto* previewLayout = new QGridLayout(previewCell);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    auto* dot = static_cast<ContinuousBorder*>(m_sizePreview);
    dot->setObjectName(QStringLiteral("SizePreview"));
    dot->setFixedSize(8, 8);
    dot->SetCornerRadius(CornerRadius(4));
    dot->SetBackgroundResource(QStringLiteral("OztIconBrush"));
    previewLayout->addWidget(dot, 0, 0, Qt::AlignCenter);
    grid->addWidget(previewCell, 0, 0, Qt::AlignCenter);
    m_sizeText->setObjectName(QStringLiteral("SizeText"));
    m_sizeText->setFixedSize(24, 24);
    grid->addWidget(m_sizeText, 0, 2, Qt::AlignVCenter);
    m_host->SetChild(inner);
    layout->addWidget(m_host, 0, Qt::AlignVCenter);

    m_sizeSlider->setObjectName(QStringLiteral("SizeSlider"));
    layout->addWidget(m_sizeSlider);
    connect(m_sizeSlider, &Slider::ValueChanged, this,
            [this](double value) { m_sizeText->setText(ToolOptionParts::RoundedText(value)); });
}

void StrokeThicknessControl::Adjust(double delta)
{
    if (delta == 0)
        return;
    ToolOptionParts::StepSlider(m_sizeSlider, delta);
    emit WheelAdjusted();
}

bool StrokeThicknessControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host)
        return ToolOptionParts::RouteWheel(event, [this](double delta) { Adjust(delta); });
    return false;
}

} // namespace Ostrane::Controls
