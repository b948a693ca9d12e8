#pragma once

#include "themes/StyleRule.h"

#include <QList>
#include <QObject>

#include <optional>

namespace Ostrane::Themes {

// The application-wide styles, evaluated by controls against their type
// key, style classes and name; of several matching rules the one added last
// wins for each property. UI thread only.
class ThemeStyles : public QObject
{
    Q_OBJECT

public:
    static ThemeStyles& Application();

    void Add(StyleRule rule);
    void Clear();

    std::optional<StyleValue> Find(const QString& typeKey, const QStringList& classes, const QString& name,
                                   const QString& property) const;

signals:
    void Changed();

private:
    ThemeStyles() = default;

    QList<StyleRule> m_rules;
};

} // namespace Ostrane::Themes
