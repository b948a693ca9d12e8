#include "windows/recording/RecordCountdownNumber.h"

#include "themes/ThemeResolver.h"

#include <QPainter>
#include <QPropertyAnimation>

namespace Ostrane::Windows {

RecordCountdownNumber::RecordCountdownNumber(QWidget* parent)
    : QWidget(parent)
    , m_scaleAnimation(new QPropertyAnimation(this, "NumberScale", this))
    , m_opacityAnimation(new QPropertyAnimation(this, "NumberOpacity", this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scaleAnimation->setDuration(TransitionMs);
    m_scaleAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_opacityAnimation->setDuration(TransitionMs);
    m_opacityAnimation->setEasingCurve(QEasingCurve::Linear);
}

void RecordCountdownNumber::SetText(const QString& text)
{
    m_text = text;
    update();
}

void RecordCountdownNumber::SetNumberScale(double scale)
{
    m_scale = scale;
    update();
}

void RecordCountdownNumber::SetNumberOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void RecordCountdownNumber::JumpTo(double scale, double opacity)
{
    m_scaleAnimation->stop();
    m_opacityAnimation->stop();
    m_targetScale = scale;
    m_targetOpacity = opacity;
    SetNumberScale(scale);
    SetNumberOpacity(opacity);
}

void RecordCountdownNumber::AnimateTo(double scale, double opacity)
{
    m_targetScale = scale;
    m_targetOpacity = opacity;
    m_scaleAnimation->stop();
    m_scaleAnimation->setStartValue(m_scale);
    m_scaleAnimation->setEndValue(scale);
    m_scaleAnimation->start();
    m_opacityAnimation->stop();
    m_opacityAnimation->setStartValue(m_opacity);
    m_opacityAnimation->setEndValue(opacity);
    m_opacityAnimation->start();
}

void RecordCountdownNumber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Themes::ThemeResolver& resolver = Themes::ThemeResolver::Instance();
    const QBrush brush =
        resolver.ResolveBrush(QStringLiteral("OztDarkPillFgBrush"), resolver.ActualVariant()).value_or(Qt::white);
    QFont font = this->font();
    font.setPixelSize(int(FontSize));
    painter.setFont(font);
    painter.setPen(QPen(brush, 1));
    painter.setOpacity(m_opacity);
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace Ostrane::Windows
