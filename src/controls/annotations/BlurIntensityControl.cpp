#include "controls/annotations/BlurIntensityControl.h"

#include "controls/Slider.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/annotations/ToolOptionParts.h"

#include <QHBoxLayout>

namespace Ostrane::Controls {

using Core::Capture::Annotations::BlurMode;

namespace {

const QString WaterDrop = QStringLiteral("M12,3 C12,3 5,10.5 5,15 A7,7 0 0 0 19,15 C19,10.5 12,3 12,3 Z");
const QString Checkerboard = QStringLiteral(
    "F0 M192,128 H832 A64,64 0 0 1 896,192 V832 A64,64 0 0 1 832,896 H192 A64,64 0 0 1 128,832 V192 "
    "A64,64 0 0 1 192,128 Z M192,192 V832 H832 V192 Z M192,192 H512 V512 H192 Z M512,512 H832 V832 H512 Z");

} // namespace

BlurIntensityControl::BlurIntensityControl(QWidget* parent)
    : QWidget(parent)
    , m_blurButton(ToolOptionParts::ModeButton(QStringLiteral("模糊"), ToolOptionParts::FilledIcon(WaterDrop)))
    , m_mosaicButton(ToolOptionParts::ModeButton(QStringLiteral("马赛克"), ToolOptionParts::FilledIcon(Checkerboard)))
    , m_intensitySlider(ToolOptionParts::CompactSlider(1, 30, 10))
    , m_intensityText(ToolOptionParts::ValueText(QStringLiteral("10")))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_blurButton->setObjectName(QStringLiteral("BlurButton"));
    m_mosaicButton->setObjectName(QStringLiteral("MosaicButton"));
    m_intensitySlider->setObjectName(QStringLiteral("IntensitySlider"));
    m_intensityText->setObjectName(QStringLiteral("IntensityText"));
    m_intensityText->setFixedWidth(24);
    layout->addWidget(m_blurButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_mosaicButton, 0, Qt::AlignVCenter);
    layout->addWidget(ToolOptionParts::Separator(), 0, Qt::AlignVCenter);
    layout->addWidget(ToolOptionParts::Label(QStringLiteral("强度")), 0, Qt::AlignVCenter);
    layout->addWidget(m_intensitySlider, 0, Qt::AlignVCenter);
    layout->addWidget(m_intensityText, 0, Qt::AlignVCenter);

    connect(m_intensitySlider, &Slider::ValueChanged, this,
            [this](double value) { m_intensityText->setText(ToolOptionParts::RoundedText(value)); });
    for (auto [button, mode] : {std::pair{m_blurButton, BlurMode::Blur}, std::pair{m_mosaicButton, BlurMode::Mosaic}}) {
        connect(button, &QAbstractButton::clicked, this, [this, mode] {
            SyncMode(mode);
            emit ModeChanged();
        });
    }
    SyncMode(m_mode);
}

void BlurIntensityControl::SyncMode(BlurMode mode)
{
    m_mode = mode;
    ToolOptionParts::MarkMode(m_blurButton, m_mosaicButton, static_cast<int>(mode));
}

} // namespace Ostrane::Controls
