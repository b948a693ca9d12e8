#include "themes/StyleElement.h"

#include "themes/ThemeStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <deque>
#include <utility>

namespace Ostrane::Themes {

namespace {

struct Remembered
{
    // Null once the widget is gone: a new one may take its address.
    QPointer<const QWidget> Widget;
    StyleElement Element;
};

struct AncestorMemo
{
    int Depth = 0;
    // A deque keeps the elements in place as more are added.
    std::deque<Remembered> Elements;
    QHash<const QWidget*, size_t> Places;
};

thread_local AncestorMemo Memo;

// A dynamic property, without the search of the class's own properties
// when the object carries none of that name.
QVariant DynamicProperty(const QWidget* widget, const char* name)
{
    const QList<QByteArray> names = widget->dynamicPropertyNames();
    return names.contains(name) ? widget->property(name) : QVariant();
}

// The type key a class gives itself: its name without namespace and Qt prefix.
QString ClassTypeKey(const QMetaObject* meta)
{
    thread_local QHash<const QMetaObject*, QString> keys;
    if (const auto found = keys.constFind(meta); found != keys.cend())
        return *found;
    QString name = QString::fromLatin1(meta->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    if (name.size() > 1 && name.front() == QLatin1Char('Q') && name.at(1).isUpper())
        name.remove(0, 1);
    keys.insert(meta, name);
    return name;
}

} // namespace

StyleAncestorMemo::StyleAncestorMemo()
{
    if (Memo.Depth++ == 0) {
        Memo.Elements.clear();
        Memo.Places.clear();
    }
}

StyleAncestorMemo::~StyleAncestorMemo()
{
    if (--Memo.Depth == 0) {
        Memo.Elements.clear();
        Memo.Places.clear();
    }
}

const StyleElement& StyleAncestorMemo::Of(const QWidget* widget, StyleElement& scratch)
{
    if (Memo.Depth == 0) {
        scratch = StyleElement::Of(widget);
        return scratch;
    }
    if (const auto place = Memo.Places.constFind(widget); place != Memo.Places.cend()) {
        Remembered& known = Memo.Elements[*place];
        if (known.Widget != widget) {
            known.Widget = widget;
            known.Element = StyleElement::Of(widget);
        }
        return known.Element;
    }
    Memo.Places.insert(widget, Memo.Elements.size());
    Memo.Elements.push_back({widget, StyleElement::Of(widget)});
    return Memo.Elements.back().Element;
}

void StyleAncestorMemo::Forget(const QWidget* widget)
{
    // What is matched below it may change too.
    StyleMatchMemo::ForgetAll();
    if (Memo.Depth == 0)
        return;
    if (const auto place = Memo.Places.constFind(widget); place != Memo.Places.cend())
        Memo.Elements[*place].Widget = nullptr;
}

StyleElement StyleElement::Of(const QWidget* widget)
{
    StyleElement element;
    element.TypeKey = TypeKeyOf(widget);
    element.Classes = ClassesOf(widget);
    element.Name = widget->objectName();
    element.States = StatesOf(widget);
    element.Widget = widget;
    return element;
}

QString StyleElement::LookKey() const
{
    const QChar unit(0x1f);
    const QChar record(0x1e);
    return TypeKey + unit + Name + unit + Classes.join(record) + unit + States.join(record) + unit +
           QChar(IsTemplatePart ? u'1' : u'0');
}

QString StyleElement::TypeKeyOf(const QWidget* widget)
{
    const QVariant published = DynamicProperty(widget, TypeKeyProperty);
    if (published.isValid())
        return published.toString();
    // A popup menu is a context menu unless it publishes itself as a flyout.
    if (qobject_cast<const QMenu*>(widget) != nullptr)
        return QStringLiteral("ContextMenu");
    if (widget->isWindow())
        return QStringLiteral("Window");
    // A list view is the program's list box, whose items the style paints.
    if (qobject_cast<const QListView*>(widget) != nullptr)
        return QStringLiteral("ListBox");
    return ClassTypeKey(widget->metaObject());
}

QStringList StyleElement::StatesOf(const QWidget* widget)
{
    const QVariant published = DynamicProperty(widget, StatesProperty);
    if (published.isValid())
        return published.toStringList();
    QStringList states;
    if (widget->underMouse())
        states << QStringLiteral("pointerover");
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->isDown())
            states << QStringLiteral("pressed");
        if (button->isCheckable() && button->isChecked())
            states << QStringLiteral("checked");
    }
    if (!widget->isEnabled())
        states << QStringLiteral("disabled");
    if (widget->hasFocus())
        states << QStringLiteral("focus");
    if (const QWidget* focus = QApplication::focusWidget();
        focus != nullptr && (focus == widget || widget->isAncestorOf(focus)))
        states << QStringLiteral("focus-within");
    return states;
}

QStringList StyleElement::ClassesOf(const QWidget* widget)
{
    return DynamicProperty(widget, ClassProperty).toStringList();
}

} // namespace Ostrane::Themes
