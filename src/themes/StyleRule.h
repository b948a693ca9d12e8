#pragma once

#include "themes/StyleValue.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Ostrane::Themes {

// A style as data: applies to controls of TypeKey (empty: any type) that
// carry every class in Classes, are in every state of States ("pointerover",
// "pressed", "focus-visible" ...) and, when Name is set, have that object
// name.
struct StyleRule
{
    QString TypeKey;
    QStringList Classes;
    QString Name;
    QList<QPair<QString, StyleValue>> Setters;
    QStringList States;

    bool Matches(const QString& typeKey, const QStringList& classes, const QString& name,
                 const QStringList& states = {}) const
    {
        if (!TypeKey.isEmpty() && TypeKey != typeKey)
            return false;
        if (!Name.isEmpty() && Name != name)
            return false;
        for (const QString& required : Classes) {
            if (!classes.contains(required))
                return false;
        }
        for (const QString& required : States) {
            if (!states.contains(required))
                return false;
        }
        return true;
    }
};

} // namespace Ostrane::Themes
