#pragma once

#include <QString>

class QAbstractButton;
class QButtonGroup;
class QObject;

namespace Ostrane::Controls {

// Radio buttons joined by a group name: one exclusive group per name within
// a scope (the window), wherever in it the buttons stand. At most one of a
// group is checked; "none checked" stays reachable through ClearChecked.
class RadioGroups
{
public:
    static constexpr const char* NameProperty = "GroupName";

    RadioGroups() = delete;

    static void Join(QAbstractButton* button, const QString& name, QObject* scope);
    // The scope's group of that name, or null.
    static QButtonGroup* Find(const QObject* scope, const QString& name);
    static QString NameOf(const QAbstractButton* button);
    // Unchecks the group's checked button, which an exclusive group refuses.
    static void ClearChecked(const QObject* scope, const QString& name);
};

} // namespace Ostrane::Controls
