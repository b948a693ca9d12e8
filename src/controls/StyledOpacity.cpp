#include "controls/StyledOpacity.h"

#include "controls/StyleValues.h"

#include <QEasingCurve>
#include <QHash>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

// Painting asks every ancestor; a table is cheaper than a property lookup.
QHash<const QWidget*, StyledOpacity*>& Table()
{
    static QHash<const QWidget*, StyledOpacity*> table;
    return table;
}

// How many of them are layered: most paints then need not look for one.
int& LayeredCount()
{
    static int count = 0;
    return count;
}

// The product of the opacities of widget and its ancestors that counts takes.
template<class Counts> double ProductOver(const QWidget* widget, Counts counts)
{
    const QHash<const QWidget*, StyledOpacity*>& table = Table();
    if (table.isEmpty())
        return 1;
    double opacity = 1;
    for (const QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (const StyledOpacity* own = table.value(w, nullptr); own != nullptr && counts(*own))
            opacity *= own->Value();
    }
    return opacity;
}

} // namespace

StyledOpacity::StyledOpacity(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
    , m_transition(0, QEasingCurve::Linear, [widget](double) { widget->update(); })
{
    m_transition.Jump(1);
    Table().insert(widget, this);
}

StyledOpacity::~StyledOpacity()
{
    Table().remove(m_widget);
    SetLayered(false);
}

void StyledOpacity::SetLayered(bool layered)
{
    if (layered != m_layered)
        LayeredCount() += layered ? 1 : -1;
    m_layered = layered;
}

const StyledOpacity* StyledOpacity::Find(const QWidget* widget)
{
    return Table().value(widget, nullptr);
}

void StyledOpacity::Apply(QWidget* widget, std::optional<double> opacity, int transitionMs)
{
    const double target = std::clamp(opacity.value_or(1.0), 0.0, 1.0);
    auto* own = Table().value(widget, nullptr);
    if (own == nullptr) {
        // Made for a widget that dims, or may fade later.
        if (target >= 1 && transitionMs <= 0)
            return;
        // Until now the widget was drawn whole: a fade starts from there.
        own = new StyledOpacity(widget);
        own->m_transition.Jump(transitionMs > 0 ? 1.0 : target);
    } else if (own->m_layered && target >= 1 && transitionMs <= 0) {
        return; // no opacity of this kind: the layered one stays
    }
    own->SetLayered(false);
    own->Set(target, transitionMs);
}

void StyledOpacity::ApplyLayered(QWidget* widget, double opacity)
{
    const double target = std::clamp(opacity, 0.0, 1.0);
    StyledOpacity* own = Table().value(widget, nullptr);
    if (target >= 1) {
        // Made for the layers: without them the widget is as it was.
        if (own != nullptr && own->m_layered)
            delete own;
        return;
    }
    if (own == nullptr)
        own = new StyledOpacity(widget);
    own->SetLayered(true);
    own->Set(target, 0);
}

void StyledOpacity::Apply(QWidget* widget, const StyleValues& values)
{
    Apply(widget, values.Number(QStringLiteral("Opacity")),
          TransitionMs(values.Literal(QStringLiteral("Transitions")), QStringLiteral("Opacity")));
}

int StyledOpacity::TransitionMs(const std::optional<QVariant>& transitions, const QString& property)
{
    return transitions ? std::max(0, transitions->toMap().value(property).toInt()) : 0;
}

void StyledOpacity::Set(double opacity, int transitionMs)
{
    if (transitionMs > 0) {
        m_transition.SetDuration(transitionMs);
        m_transition.Install();
    } else {
        m_transition.Remove();
    }
    m_transition.SetTarget(opacity);
}

double StyledOpacity::Effective(const QWidget* widget)
{
    return ProductOver(widget, [](const StyledOpacity&) { return true; });
}

double StyledOpacity::Layered(const QWidget* widget)
{
    if (LayeredCount() == 0)
        return 1;
    return ProductOver(widget, [](const StyledOpacity& own) { return own.IsLayered(); });
}

double StyledOpacity::Unlayered(const QWidget* widget)
{
    if (LayeredCount() == 0)
        return Effective(widget);
    return ProductOver(widget, [](const StyledOpacity& own) { return !own.IsLayered(); });
}

void StyledOpacity::InitPainter(const QWidget* widget, QPainter* painter)
{
    const double opacity = Effective(widget);
    if (opacity < 1)
        painter->setOpacity(opacity);
}

} // namespace Ostrane::Controls
