#pragma once

#include "controls/ContinuousBorder.h"
#include "controls/Ellipse.h"
#include "controls/Grid.h"
#include "controls/Image.h"
#include "controls/LayoutProperties.h"
#include "controls/RadioGroups.h"
#include "controls/ScrollViewer.h"
#include "controls/StackPanel.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledRectangle.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/annotations/NotchedSlider.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Prints a built layout as the outline fixtures write it: one line per
// element, two spaces per level: type, #name, .classes, "text", then only
// the values the layout set on it, and its wired events.
namespace LayoutOutline {

using namespace Ostrane::Controls;
using Ostrane::Windows::SettingsLayoutBlocks;
using Ostrane::Windows::SettingsLayoutEvents;

inline QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

inline QString Lengths(const QList<GridLength>& lengths)
{
    QStringList parts;
    for (const GridLength& length : lengths) {
        if (length.Kind == GridLength::Unit::Auto)
            parts << QStringLiteral("Auto");
        else if (length.Kind == GridLength::Unit::Star)
            parts << Number(length.Value) + QLatin1Char('*');
        else
            parts << Number(length.Value);
    }
    return parts.join(QLatin1Char(','));
}

inline QString Bar(Qt::ScrollBarPolicy policy)
{
    switch (policy) {
    case Qt::ScrollBarAlwaysOff:
        return QStringLiteral("Disabled");
    case Qt::ScrollBarAlwaysOn:
        return QStringLiteral("Visible");
    default:
        return QStringLiteral("Auto");
    }
}

inline QString AlignmentName(LayoutProperties::Alignment alignment, bool horizontal)
{
    switch (alignment) {
    case LayoutProperties::Alignment::Start:
        return horizontal ? QStringLiteral("Left") : QStringLiteral("Top");
    case LayoutProperties::Alignment::Center:
        return QStringLiteral("Center");
    case LayoutProperties::Alignment::End:
        return horizontal ? QStringLiteral("Right") : QStringLiteral("Bottom");
    default:
        return QStringLiteral("Stretch");
    }
}

inline QString TypeOf(const QObject* object)
{
    if (qobject_cast<const ToolPopup*>(object))
        return QStringLiteral("Popup");
    if (const auto* button = qobject_cast<const StyledButton*>(object))
        return button->StyleKey() == u"RadioButton" ? QStringLiteral("RadioButton") : QStringLiteral("Button");
    if (qobject_cast<const StyledPath*>(object))
        return QStringLiteral("Path");
    if (qobject_cast<const StyledTextBox*>(object))
        return QStringLiteral("TextBox");
    // Only the plain one: the dividers derive from it.
    if (object->metaObject() == &StyledRectangle::staticMetaObject)
        return QStringLiteral("Rectangle");
    if (qobject_cast<const QComboBox*>(object))
        return QStringLiteral("ComboBox");
    QString name = QString::fromLatin1(object->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

inline void Locals(const QWidget* widget, QStringList& parts)
{
    const auto local = [widget](const char* name) { return LayoutProperties::Local(widget, name); };
    for (const auto& [key, name] : {std::pair{"row", "Grid.Row"}, std::pair{"col", "Grid.Column"},
                                    std::pair{"rowspan", "Grid.RowSpan"}, std::pair{"colspan", "Grid.ColumnSpan"}}) {
        if (const QVariant value = local(name); value.isValid() && value.toInt() != 0)
            parts << QString::fromLatin1(key) + QLatin1Char('=') + QString::number(value.toInt());
    }
    for (const auto& [key, name] : {std::pair{"width", "Width"}, std::pair{"height", "Height"},
                                    std::pair{"minwidth", "MinWidth"}, std::pair{"minheight", "MinHeight"},
                                    std::pair{"maxwidth", "MaxWidth"}, std::pair{"maxheight", "MaxHeight"}}) {
        if (const QVariant value = local(name); value.isValid())
            parts << QString::fromLatin1(key) + QLatin1Char('=') + Number(value.toDouble());
    }
    if (const QVariant margin = local("Margin"); margin.isValid()) {
        const QMarginsF m = margin.value<QMarginsF>();
        parts << QStringLiteral("margin=%1,%2,%3,%4")
                     .arg(Number(m.left()), Number(m.top()), Number(m.right()), Number(m.bottom()));
    }
    if (local("HorizontalAlignment").isValid())
        parts << QStringLiteral("halign=") + AlignmentName(LayoutProperties::HorizontalAlignment(widget), true);
    if (local("VerticalAlignment").isValid())
        parts << QStringLiteral("valign=") + AlignmentName(LayoutProperties::VerticalAlignment(widget), false);
    if (const QVariant z = local("ZIndex"); z.isValid())
        parts << QStringLiteral("z=") + QString::number(z.toInt());
    if (const QVariant opacity = local("Opacity"); opacity.isValid())
        parts << QStringLiteral("opacity=") + Number(opacity.toDouble());
    if (const QVariant hit = local("IsHitTestVisible"); hit.isValid() && !hit.toBool())
        parts << QStringLiteral("hittest=false");
    if (const QVariant visible = local("IsVisible"); visible.isValid() && !visible.toBool())
        parts << QStringLiteral("hidden");
}

inline QString Line(const QObject* object)
{
    QStringList parts{TypeOf(object)};
    if (!object->objectName().isEmpty())
        parts << QLatin1Char('#') + object->objectName();
    if (const auto* popup = qobject_cast<const ToolPopup*>(object)) {
        parts << (popup->PlacementMode() == ToolPopup::Placement::BottomEdgeAlignedRight
                      ? QStringLiteral("placement=BottomEdgeAlignedRight")
                      : QStringLiteral("placement=BottomEdgeAlignedLeft"));
        if (popup->VerticalOffset() != 0)
            parts << QStringLiteral("voffset=") + Number(popup->VerticalOffset());
        if (popup->PlacementTarget())
            parts << QStringLiteral("target=") + popup->PlacementTarget()->objectName();
        if (popup->LightDismiss())
            parts << QStringLiteral("lightDismiss");
    }
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (widget) {
        for (const QString& styleClass : StyleClasses::Of(widget))
            parts << QLatin1Char('.') + styleClass;
        QString text;
        if (const auto* block = qobject_cast<const TextBlock*>(widget))
            text = block->text();
        else if (const auto* button = qobject_cast<const StyledButton*>(widget))
            text = button->text();
        if (!text.isEmpty())
            parts << QLatin1Char('"') + text + QLatin1Char('"');
        if (const auto* grid = qobject_cast<const Grid*>(widget)) {
            if (!grid->Layout()->Rows().isEmpty())
                parts << QStringLiteral("rows=") + Lengths(grid->Layout()->Rows());
            if (!grid->Layout()->Columns().isEmpty())
                parts << QStringLiteral("cols=") + Lengths(grid->Layout()->Columns());
        }
        if (const auto* stack = qobject_cast<const StackPanel*>(widget)) {
            if (stack->Layout()->Orientation() == Qt::Horizontal)
                parts << QStringLiteral("horizontal");
            if (stack->Layout()->spacing() > 0)
                parts << QStringLiteral("spacing=") + QString::number(stack->Layout()->spacing());
        }
        if (const auto* scroll = qobject_cast<const ScrollViewer*>(widget)) {
            parts << QStringLiteral("vbar=") + Bar(scroll->verticalScrollBarPolicy());
            parts << QStringLiteral("hbar=") + Bar(scroll->horizontalScrollBarPolicy());
        }
        Locals(widget, parts);
        if (const auto* block = qobject_cast<const TextBlock*>(widget)) {
            if (block->FontSize() > 0)
                parts << QStringLiteral("size=") + Number(block->FontSize());
            if (block->FontWeight() > 0)
                parts << QStringLiteral("weight=") + QString::number(block->FontWeight());
            if (!block->ForegroundResource().isEmpty())
                parts << QStringLiteral("fg=") + block->ForegroundResource();
            if (block->wordWrap())
                parts << QStringLiteral("wrap");
            if (block->ToolTipFollowsText())
                parts << QStringLiteral("tooltip=text");
            if (block->CharacterEllipsis())
                parts << QStringLiteral("ellipsis");
        }
        if (const auto* box = qobject_cast<const StyledTextBox*>(widget)) {
            if (box->font().pixelSize() > 0)
                parts << QStringLiteral("size=") + QString::number(box->font().pixelSize());
        }
        if (const auto* ellipse = qobject_cast<const Ellipse*>(widget); ellipse && !ellipse->FillResource().isEmpty())
            parts << QStringLiteral("fill=") + ellipse->FillResource();
        if (const auto* ellipse = qobject_cast<const Ellipse*>(widget); ellipse && !ellipse->StrokeResource().isEmpty())
            parts << QStringLiteral("stroke=") + ellipse->StrokeResource() + QLatin1Char('/') +
                         Number(ellipse->StrokeThickness());
        const auto* textBlock = qobject_cast<const TextBlock*>(widget);
        if (!(textBlock && textBlock->ToolTipFollowsText()) && !widget->toolTip().isEmpty())
            parts << QStringLiteral("tooltip=\"") + widget->toolTip() + QLatin1Char('"');
        if (!widget->accessibleName().isEmpty())
            parts << QStringLiteral("name=\"") + widget->accessibleName() + QLatin1Char('"');
        if (const auto* list = qobject_cast<const QComboBox*>(widget); list && list->count() > 0) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i) + (list->itemData(i).isValid() ? u"=tagged"_qs : QString());
            parts << QStringLiteral("items=") + items.join(QLatin1Char('|'))
                  << QStringLiteral("index=") + QString::number(list->currentIndex());
        }
        if (const auto* box = qobject_cast<const QLineEdit*>(widget); box && !box->text().isEmpty())
            parts << QStringLiteral("text=\"") + box->text() + QLatin1Char('"');
        if (const auto* box = qobject_cast<const QLineEdit*>(widget); box && !box->placeholderText().isEmpty())
            parts << QStringLiteral("watermark=\"") + box->placeholderText() + QLatin1Char('"');
        if (const QVariant data = widget->property(SettingsLayoutBlocks::PathDataProperty); data.isValid())
            parts << QStringLiteral("data=\"") + data.toString() + QLatin1Char('"');
        if (const QVariant group = widget->property(RadioGroups::NameProperty); group.isValid())
            parts << QStringLiteral("group=") + group.toString();
        if (const QVariant tag = widget->property("tag"); tag.isValid())
            parts << QStringLiteral("tag=") + tag.toString();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && button->isChecked())
            parts << QStringLiteral("checked");
        if (!widget->isEnabled())
            parts << QStringLiteral("disabled");
        parts << SettingsLayoutBlocks::NotesOf(widget);
    }
    for (const QString& event : SettingsLayoutEvents::Of(object))
        parts << QStringLiteral("on=") + event;
    return parts.join(QLatin1Char(' '));
}

inline bool IsPopupChild(const QWidget* widget)
{
    const QObject* parent = widget->parent();
    if (!parent)
        return false;
    for (const ToolPopup* popup : parent->findChildren<ToolPopup*>(Qt::FindDirectChildrenOnly)) {
        if (popup->Child() == widget)
            return true;
    }
    return false;
}

inline void Walk(const QObject* object, int depth, QStringList& lines);

inline void WalkChildren(const QWidget* widget, int depth, QStringList& lines)
{
    for (const QObject* child : widget->children()) {
        if (const auto* popup = qobject_cast<const ToolPopup*>(child)) {
            Walk(popup, depth, lines);
            continue;
        }
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (!childWidget || childWidget->isWindow() || IsPopupChild(childWidget) ||
            childWidget->objectName().startsWith(u"qt_"))
            continue;
        Walk(childWidget, depth, lines);
    }
}

inline void Walk(const QObject* object, int depth, QStringList& lines)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    // A page is its own outline.
    if (widget && widget->objectName().startsWith(u"Panel") && widget->parent() &&
        widget->parent()->objectName() == u"SettingsPages") {
        QString line = QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("Page #") + widget->objectName();
        if (LayoutProperties::HasLocal(widget, "IsVisible") && widget->isHidden())
            line += QStringLiteral(" hidden");
        lines << line;
        return;
    }
    lines << QString(depth * 2, QLatin1Char(' ')) + Line(object);
    if (const auto* popup = qobject_cast<const ToolPopup*>(object)) {
        if (popup->Child())
            Walk(popup->Child(), depth + 1, lines);
        return;
    }
    if (!widget || qobject_cast<const StyledTextBox*>(widget) || qobject_cast<const StyledPath*>(widget) ||
        qobject_cast<const NotchedSlider*>(widget) || qobject_cast<const QComboBox*>(widget))
        return;
    if (const auto* scroll = qobject_cast<const ScrollViewer*>(widget)) {
        if (scroll->Content())
            Walk(scroll->Content(), depth + 1, lines);
        return;
    }
    WalkChildren(widget, depth + 1, lines);
}

inline QString Print(const QObject* root)
{
    QStringList lines;
    Walk(root, 0, lines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// One page panel of the host, with everything in it.
inline QString PrintPage(const QWidget* page)
{
    QStringList lines{Line(page)};
    WalkChildren(page, 1, lines);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

inline QString Fixture(const QString& name)
{
    QFile file(qEnvironmentVariable("TAMRIX_SOURCE_DIR") + u"/tests/fixtures/settings_layout/"_qs + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A unified diff of the two texts, empty when they agree.
inline QString Diff(const QString& expected, const QString& actual)
{
    if (expected == actual)
        return {};
    QTemporaryDir dir;
    const auto write = [&dir](const QString& name, const QString& text) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
        return file.fileName();
    };
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), write(QStringLiteral("expected.outline"), expected),
                                        write(QStringLiteral("actual.outline"), actual)});
    diff.waitForFinished();
    const QString output = QString::fromUtf8(diff.readAllStandardOutput());
    return output.isEmpty() ? QStringLiteral("outlines differ") : output;
}

} // namespace LayoutOutline
