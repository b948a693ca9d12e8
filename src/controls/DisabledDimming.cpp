#include "controls/DisabledDimming.h"

#include "controls/StyleValues.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace Ostrane::Controls {

namespace {

void Apply(QWidget* panel)
{
    const StyleValues style(panel, QStringLiteral("Grid"), StyleValues::StatesOf(panel));
    const double opacity = style.NumberOr(QStringLiteral("Opacity"), 1);
    if (opacity >= 1) {
        panel->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect());
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(panel);
        panel->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

class DimmingFilter : public QObject
{
public:
    explicit DimmingFilter(QWidget* panel)
        : QObject(panel)
    {
        panel->installEventFilter(this);
        Apply(panel);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange || event->type() == QEvent::DynamicPropertyChange)
            Apply(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void DisabledDimming::Attach(QWidget* panel)
{
    new DimmingFilter(panel);
}

double DisabledDimming::OpacityOf(const QWidget* panel)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(panel->graphicsEffect());
    return effect != nullptr ? effect->opacity() : 1.0;
}

} // namespace Ostrane::Controls
