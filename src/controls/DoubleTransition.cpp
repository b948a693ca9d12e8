#include "controls/DoubleTransition.h"

#include <utility>

namespace Ostrane::Controls {

DoubleTransition::DoubleTransition(int durationMs, QEasingCurve easing, std::function<void(double)> apply,
                                   QObject* parent)
    : QObject(parent)
    , m_apply(std::move(apply))
{
    m_duration = durationMs;
    m_animation.setEasingCurve(easing);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { Apply(value.toDouble()); });
}

void DoubleTransition::SetDuration(int durationMs)
{
    m_duration = durationMs;
}

void DoubleTransition::Remove()
{
    m_installed = false;
    m_animation.stop();
    m_target = m_value;
}

void DoubleTransition::SetTarget(double target)
{
    if (!m_installed) {
        Jump(target);
        return;
    }
    if (target == m_target && (IsRunning() || target == m_value))
        return;
    m_target = target;
    m_animation.stop();
    if (target == m_value)
        return;
    m_animation.setDuration(m_duration);
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.start();
}

void DoubleTransition::Jump(double value)
{
    m_animation.stop();
    m_target = value;
    Apply(value);
}

void DoubleTransition::Apply(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_apply(value);
}

} // namespace Ostrane::Controls
