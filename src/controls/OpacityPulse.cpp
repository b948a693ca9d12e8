#include "controls/OpacityPulse.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

namespace Ostrane::Controls {

OpacityPulse::OpacityPulse(QWidget* widget, const QVariantMap& animation)
    : QObject(widget)
    , m_widget(widget)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("OpacityPulse"));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_effect != nullptr)
            m_effect->setOpacity(value.toDouble());
    });
    Configure(animation);
    widget->installEventFilter(this);
}

OpacityPulse* OpacityPulse::Of(const QWidget* widget)
{
    return widget->findChild<OpacityPulse*>(QStringLiteral("OpacityPulse"), Qt::FindDirectChildrenOnly);
}

void OpacityPulse::Apply(QWidget* widget, const QVariantMap& animation)
{
    OpacityPulse* pulse = Of(widget);
    if (animation.value(QStringLiteral("Property")).toString() != QLatin1String("Opacity")) {
        if (pulse != nullptr) {
            if (pulse->m_effect != nullptr && widget->graphicsEffect() == pulse->m_effect)
                widget->setGraphicsEffect(nullptr);
            delete pulse;
        }
        return;
    }
    if (pulse == nullptr)
        pulse = new OpacityPulse(widget, animation);
    else
        pulse->Configure(animation);
}

void OpacityPulse::Configure(const QVariantMap& animation)
{
    const double from = animation.value(QStringLiteral("From"), 1.0).toDouble();
    const double to = animation.value(QStringLiteral("To"), 1.0).toDouble();
    const bool alternate = animation.value(QStringLiteral("Direction")).toString() == QLatin1String("Alternate");
    const QString count = animation.value(QStringLiteral("IterationCount")).toString();
    m_animation->setDuration(animation.value(QStringLiteral("Duration")).toInt() * (alternate ? 2 : 1));
    m_animation->setStartValue(from);
    // Alternate: there and back within one loop.
    if (alternate) {
        m_animation->setKeyValueAt(0.5, to);
        m_animation->setEndValue(from);
    } else {
        m_animation->setEndValue(to);
    }
    m_animation->setLoopCount(count == QLatin1String("INFINITE") ? -1 : qMax(1, count.toInt()));
    Follow();
}

bool OpacityPulse::IsRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

double OpacityPulse::Opacity() const
{
    return m_effect != nullptr ? m_effect->opacity() : 1.0;
}

bool OpacityPulse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        Follow();
    return false;
}

void OpacityPulse::Follow()
{
    if (!m_widget->isVisible()) {
        m_animation->stop();
        return;
    }
    // An effect that others put on the widget (a shadow) is theirs.
    if (m_effect == nullptr && m_widget->graphicsEffect() == nullptr) {
        m_effect = new QGraphicsOpacityEffect(m_widget);
        m_widget->setGraphicsEffect(m_effect);
    }
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

} // namespace Ostrane::Controls
