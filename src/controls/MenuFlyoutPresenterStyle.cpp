#include "controls/MenuFlyoutPresenterStyle.h"

#include "controls/StyleClasses.h"
#include "themes/StyleElement.h"

#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace Ostrane::Controls {

namespace {

void AddClassesToMenuOf(QWidget* anchor, const QStringList& classNames)
{
    for (QWidget* ancestor = anchor->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(ancestor)) {
            menu->setProperty(Themes::StyleElement::TypeKeyProperty, QStringLiteral("MenuFlyoutPresenter"));
            for (const QString& name : classNames)
                StyleClasses::Set(menu, name);
            return;
        }
    }
}

// Lives as a child of the anchor and applies the classes on each show.
class AnchorWatcher : public QObject
{
public:
    AnchorWatcher(QWidget* anchor, QStringList classNames)
        : QObject(anchor)
        , m_anchor(anchor)
        , m_classNames(std::move(classNames))
    {
        anchor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_anchor && event->type() == QEvent::Show)
            AddClassesToMenuOf(m_anchor, m_classNames);
        return false;
    }

private:
    QWidget* m_anchor;
    QStringList m_classNames;
};

} // namespace

void MenuFlyoutPresenterStyle::Attach(QWidget* anchor, const QStringList& classNames)
{
    if (anchor == nullptr || classNames.isEmpty())
        return;
    new AnchorWatcher(anchor, classNames);
    if (anchor->isVisible())
        AddClassesToMenuOf(anchor, classNames);
}

} // namespace Ostrane::Controls
