#include "controls/RadioGroups.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace Ostrane::Controls {
namespace {

QString ObjectNameFor(const QString& name)
{
    return QStringLiteral("GroupName:") + name;
}

} // namespace

void RadioGroups::Join(QAbstractButton* button, const QString& name, QObject* scope)
{
    QButtonGroup* group = Find(scope, name);
    if (!group) {
        group = new QButtonGroup(scope);
        group->setObjectName(ObjectNameFor(name));
        group->setExclusive(true);
    }
    // The group, not the parent, makes the buttons exclusive.
    button->setAutoExclusive(false);
    button->setCheckable(true);
    group->addButton(button);
    button->setProperty(NameProperty, name);
}

QButtonGroup* RadioGroups::Find(const QObject* scope, const QString& name)
{
    return scope->findChild<QButtonGroup*>(ObjectNameFor(name), Qt::FindDirectChildrenOnly);
}

QString RadioGroups::NameOf(const QAbstractButton* button)
{
    return button->property(NameProperty).toString();
}

void RadioGroups::ClearChecked(const QObject* scope, const QString& name)
{
    QButtonGroup* group = Find(scope, name);
    if (!group || !group->checkedButton())
        return;
    group->setExclusive(false);
    group->checkedButton()->setChecked(false);
    group->setExclusive(true);
}

} // namespace Ostrane::Controls
