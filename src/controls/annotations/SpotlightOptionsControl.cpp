#include "controls/annotations/SpotlightOptionsControl.h"

#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/annotations/ToolOptionParts.h"

#include <QHBoxLayout>

namespace Ostrane::Controls {

using Core::Capture::Annotations::SpotlightShapeKind;

namespace {

StyledPath* OutlineIcon(const QString& markup)
{
    auto* icon = new StyledPath;
    StyleClasses::Set(icon, QStringLiteral("icon"));
    icon->SetData(markup);
    icon->SetBoxSize(14, 14);
    return icon;
}

} // namespace

SpotlightOptionsControl::SpotlightOptionsControl(QWidget* parent)
    : QWidget(parent)
    , m_rectButton(
          ToolOptionParts::ModeButton(QStringLiteral("矩形"), OutlineIcon(QStringLiteral("M5,6 H19 V18 H5 Z"))))
    , m_circleButton(ToolOptionParts::ModeButton(
          QStringLiteral("圆形"), OutlineIcon(QStringLiteral("M12,2 A10,10 0 1 1 12,22 A10,10 0 1 1 12,2 Z"))))
    , m_darknessSlider(ToolOptionParts::CompactSlider(0, 100, 55))
    , m_darknessText(ToolOptionParts::ValueText(QStringLiteral("55")))
    , m_strokeHost(new ContinuousBorder)
    , m_strokeCircle(new ContinuousBorder)
    , m_strokeText(new TextBlock(QStringLiteral("3")))
    , m_strokeSlider(ToolOptionParts::HiddenSlider(0, 30, 3))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rectButton->setObjectName(QStringLiteral("RectButton"));
    m_circleButton->setObjectName(QStringLiteral("CircleButton"));
    m_darknessSlider->setObjectName(QStringLiteral("DarknessSlider"));
    m_darknessText->setObjectName(QStringLiteral("DarknessText"));
    m_darknessText->setMinimumWidth(32);
    layout->addWidget(m_rectButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_circleButton, 0, Qt::AlignVCenter);
    layout->addWidget(ToolOptionParts::Label(QStringLiteral("不透明度"), {}, 4), 0, Qt::AlignVCenter);
    layout->addWidget(m_darknessSlider, 0, Qt::AlignVCenter);
    layout->addWidget(m_darknessText, 0, Qt::AlignVCenter);

    StyleClasses::Set(m_strokeHost, QStringLiteral("toolOptionHost"));
    m_strokeHost->setFixedSize(74, 28);
    m_strokeHost->setToolTip(QStringLiteral("描边粗细（滚轮调整）"));
    m_strokeHost->installEventFilter(this);
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignCenter);
    m_strokeCircle->setObjectName(QStringLiteral("StrokeCircle"));
    m_strokeCircle->setFixedSize(8, 8);
    m_strokeCircle->SetCornerRadius(CornerRadius(4));
    m_strokeCircle->SetBackgroundResource(QStringLiteral("OztIconBrush"));
    m_strokeText->setObjectName(QStringLiteral("StrokeText"));
    m_strokeText->setContentsMargins(6, 0, 0, 0);
    m_strokeText->setFixedWidth(30);
    m_strokeText->setAlignment(Qt::AlignCenter);
    m_strokeText->SetFontSize(13);
    m_strokeText->SetFontWeight(700);
    row->addWidget(m_strokeCircle, 0, Qt::AlignVCenter);
    row->addWidget(m_strokeText, 0, Qt::AlignVCenter);
    m_strokeHost->SetChild(inner);
    layout->addWidget(m_strokeHost, 0, Qt::AlignVCenter);
    m_strokeSlider->setObjectName(QStringLiteral("StrokeSlider"));
    layout->addWidget(m_strokeSlider);

    connect(m_darknessSlider, &Slider::ValueChanged, this,
            [this](double value) { m_darknessText->setText(ToolOptionParts::RoundedText(value)); });
    connect(m_strokeSlider, &Slider::ValueChanged, this,
            [this](double value) { m_strokeText->setText(ToolOptionParts::RoundedText(value)); });
    for (auto [button, kind] : {std::pair{m_rectButton, SpotlightShapeKind::Rectangle},
                                std::pair{m_circleButton, SpotlightShapeKind::Ellipse}}) {
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            SyncKind(kind);
            emit KindChanged();
        });
    }
    SyncKind(m_kind);
}

void SpotlightOptionsControl::SyncKind(SpotlightShapeKind kind)
{
    m_kind = kind;
    ToolOptionParts::MarkMode(m_rectButton, m_circleButton, static_cast<int>(kind));
}

void SpotlightOptionsControl::AdjustStroke(double delta)
{
    if (delta == 0)
        return;
    ToolOptionParts::StepSlider(m_strokeSlider, delta);
    emit StrokeAdjusted();
}

bool SpotlightOptionsControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_strokeHost)
        return ToolOptionParts::RouteWheel(event, [this](double delta) { AdjustStroke(delta); });
    return false;
}

} // namespace Ostrane::Controls
