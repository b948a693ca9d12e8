#include "controls/BrushGlide.h"

#include <QVariantAnimation>
#include <QWidget>

namespace Ostrane::Controls {

void BrushGlide::MoveTo(QWidget* painted, const QBrush& target, int durationMs)
{
    if (target == m_target)
        return;
    if (durationMs <= 0 || target.style() != Qt::SolidPattern ||
        (m_shown.style() != Qt::SolidPattern && m_shown.style() != Qt::NoBrush)) {
        Jump(target);
        return;
    }
    m_target = target;
    if (m_animation == nullptr) {
        m_animation = new QVariantAnimation(painted);
        QObject::connect(m_animation, &QVariantAnimation::valueChanged, painted,
                         [this, painted](const QVariant& value) {
                             m_shown = QBrush(value.value<QColor>());
                             painted->update();
                         });
    }
    m_animation->stop();
    QColor from = m_shown.style() == Qt::NoBrush ? QColor(Qt::transparent) : m_shown.color();
    if (from.alpha() == 0)
        from = QColor(target.color().red(), target.color().green(), target.color().blue(), 0);
    m_animation->setStartValue(from);
    m_animation->setEndValue(target.color());
    m_animation->setDuration(durationMs);
    m_animation->start();
}

void BrushGlide::Jump(const QBrush& target)
{
    if (m_animation != nullptr)
        m_animation->stop();
    m_target = target;
    m_shown = target;
}

} // namespace Ostrane::Controls
