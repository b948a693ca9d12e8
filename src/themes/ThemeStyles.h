#pragma once

#include "themes/StyleRule.h"

#include <QList>
#include <QObject>

#include <optional>

class QWidget;

namespace Ostrane::Themes {

// A list of styles, evaluated by controls against their type key, style
// classes, states and name; of several matching rules the one added last
// wins for each property. The application-wide list holds the control
// styles; an element may carry its own list, which reaches only the element
// and its subtree and is searched before the lists of its ancestors and the
// application's. UI thread only.
class ThemeStyles : public QObject
{
    Q_OBJECT

public:
    explicit ThemeStyles(QObject* parent = nullptr);

    static ThemeStyles& Application();
    // The element's own list, made on first use (owned by the element).
    static ThemeStyles& Of(QWidget* element);
    static const ThemeStyles* Find(const QWidget* element);

    void Add(StyleRule rule);
    void Add(const QList<StyleRule>& rules);
    void Clear();

    std::optional<StyleValue> Find(const QString& typeKey, const QStringList& classes, const QString& name,
                                   const QString& property, const QStringList& states = {}) const;
    // Searches the lists from element up to the application's.
    static std::optional<StyleValue> FindFor(const QWidget* element, const QString& typeKey, const QStringList& classes,
                                             const QStringList& states, const QString& property);

signals:
    void Changed();

private:
    QList<StyleRule> m_rules;
};

} // namespace Ostrane::Themes
