#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace Ostrane::Themes {

// What a selector step sees of an element: its type key, style classes,
// name and states. An element is a widget, a part of a painted control's
// template (its parent is the templated control), or an item a view paints
// (its parent is the view).
struct StyleElement
{
    // The dynamic properties a widget carries: its style classes (a string
    // list), its type key and the states a painted control publishes.
    static constexpr const char* ClassProperty = "class";
    static constexpr const char* TypeKeyProperty = "styleKey";
    static constexpr const char* StatesProperty = "styleStates";

    QString TypeKey;
    QStringList Classes;
    QString Name;
    QStringList States;
    // The widget itself, or for a part or an item the widget that hosts it.
    const QWidget* Widget = nullptr;
    // Set for parts and items: the element the selector steps up to.
    const StyleElement* Parent = nullptr;
    bool IsTemplatePart = false;

    // A widget as it describes itself: its published type key, else
    // "Window" for a window, else its class name without namespace and Qt
    // prefix; its published states, else the states its own state gives.
    static StyleElement Of(const QWidget* widget);
    static QString TypeKeyOf(const QWidget* widget);
    static QStringList StatesOf(const QWidget* widget);
    static QStringList ClassesOf(const QWidget* widget);

    // What a step matched against the element alone sees, as one string:
    // elements with the same key look alike to every rule.
    QString LookKey() const;
    // A table kept by look key starts over at this size: names made at run
    // time could grow the looks without end.
    static constexpr qsizetype MaxKeptLooks = 4096;
};

// While one lives on this thread, an ancestor's element is read from its
// widget once (matching one element against many rules walks the same
// ancestors for each rule, and a pass over a tree matches many elements
// below the same ancestors). An element changed in its scope (classes,
// published states) is forgotten by whoever changes it.
class StyleAncestorMemo
{
public:
    StyleAncestorMemo();
    ~StyleAncestorMemo();
    StyleAncestorMemo(const StyleAncestorMemo&) = delete;
    StyleAncestorMemo& operator=(const StyleAncestorMemo&) = delete;

    // The widget's element: the remembered one inside a memo's scope (it
    // stays in place while the memo lives), else scratch filled with it.
    static const StyleElement& Of(const QWidget* widget, StyleElement& scratch);
    // The widget's element changed: read it again when next asked.
    static void Forget(const QWidget* widget);
};

} // namespace Ostrane::Themes
