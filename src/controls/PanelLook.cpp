#include "controls/PanelLook.h"

#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledOpacity.h"
#include "themes/ThemeResolver.h"

#include <QDynamicPropertyChangeEvent>
#include <QHash>
#include <QPainter>
#include <QWidget>

namespace Ostrane::Controls {

namespace {

// Panels paint often: their look is found without a child search.
QHash<const QWidget*, PanelLook*>& Table()
{
    static QHash<const QWidget*, PanelLook*> table;
    return table;
}

} // namespace

PanelLook::PanelLook(QWidget* panel, QString styleKey)
    : QObject(panel)
    , m_panel(panel)
    , m_styleKey(std::move(styleKey))
{
    Table().insert(panel, this);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            [this] { Refresh(false); });
}

PanelLook::~PanelLook()
{
    Table().remove(m_panel);
}

const PanelLook* PanelLook::Find(const QWidget* panel)
{
    return Table().value(panel, nullptr);
}

void PanelLook::Handle(QWidget* panel, const QString& styleKey, const QEvent* event)
{
    const bool classes =
        event->type() == QEvent::DynamicPropertyChange &&
        static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName;
    if (!classes && event->type() != QEvent::StyleChange && event->type() != QEvent::ParentChange)
        return;
    auto* look = const_cast<PanelLook*>(Find(panel));
    if (look == nullptr) {
        // Only a panel with classes can take a look of its own.
        if (StyleClasses::Of(panel).isEmpty())
            return;
        const StyleValues values(panel, styleKey);
        if (!values.Find(QStringLiteral("Background")) && !values.Find(QStringLiteral("Opacity")))
            return;
        look = new PanelLook(panel, styleKey);
    }
    look->Refresh(true);
}

void PanelLook::Refresh(bool animate)
{
    const StyleValues values(m_panel, m_styleKey);
    const auto transitions = values.Literal(QStringLiteral("Transitions"));
    const bool glide = animate && m_panel->isVisible() && transitions;
    const int duration = glide ? transitions->toMap().value(QStringLiteral("Background")).toInt() : 0;
    m_background.MoveTo(m_panel, values.BrushOr(QStringLiteral("Background"), QBrush()), duration);
    StyledOpacity::Apply(m_panel, values);
    m_panel->update();
}

void PanelLook::Paint(QWidget* panel)
{
    const PanelLook* look = Find(panel);
    if (look == nullptr)
        return;
    const QBrush& brush = look->m_background.Shown();
    if (brush.style() == Qt::NoBrush || (brush.style() == Qt::SolidPattern && brush.color().alpha() == 0))
        return;
    QPainter painter(panel);
    painter.fillRect(panel->rect(), brush);
}

} // namespace Ostrane::Controls
