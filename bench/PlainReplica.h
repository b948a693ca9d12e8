#pragma once

// A shown window's visible widget tree copied into plain Qt widgets of the
// same kinds, sizes, texts and fonts, in plain Qt layouts, for the floor of
// its first paint: the copy carries none of the program's styling.

#include "controls/GridLayout.h"
#include "controls/LayoutProperties.h"
#include "controls/StackLayout.h"
#include "controls/WrapPanel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>

#include <map>
#include <memory>
#include <vector>

namespace Tamrix::Bench {

struct PlainNode
{
    enum class Kind
    {
        Frame,
        Label,
        Push,
        Check,
        Radio,
        Combo,
        Line,
        Text,
        Scroll
    };
    enum class Arrangement
    {
        Absolute,
        Grid,
        Vertical,
        Horizontal
    };

    Kind WidgetKind = Kind::Frame;
    Arrangement Layout = Arrangement::Absolute;
    QString Text;
    QStringList Items;
    QRect Geometry;
    QFont Font;
    bool OwnFont = false;
    int Spacing = 0;
    QMargins Margins;
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
    std::vector<PlainNode> Children;

    // Counts of each kind in the tree.
    void Count(std::map<Kind, int>& counts) const
    {
        ++counts[WidgetKind];
        for (const PlainNode& child : Children)
            child.Count(counts);
    }
};

inline PlainNode DescribePlain(const QWidget& widget, const QWidget& window);

inline void DescribeChildren(const QWidget& parent, const QWidget& window, PlainNode& node)
{
    for (QObject* object : parent.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisibleTo(&window))
            continue;
        node.Children.push_back(DescribePlain(*child, window));
    }
}

inline PlainNode DescribePlain(const QWidget& widget, const QWidget& window)
{
    using Ostrane::Controls::LayoutProperties;
    PlainNode node;
    node.Geometry = widget.geometry();
    node.Font = widget.font();
    node.OwnFont = widget.testAttribute(Qt::WA_SetFont);
    node.Row = LayoutProperties::Row(&widget);
    node.Column = LayoutProperties::Column(&widget);
    node.RowSpan = LayoutProperties::RowSpan(&widget);
    node.ColumnSpan = LayoutProperties::ColumnSpan(&widget);
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        node.WidgetKind = PlainNode::Kind::Label;
        node.Text = label->text();
        return node;
    }
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        node.WidgetKind = PlainNode::Kind::Combo;
        for (int i = 0; i < combo->count(); ++i)
            node.Items.append(combo->itemText(i));
        return node;
    }
    if (auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        node.WidgetKind = PlainNode::Kind::Line;
        node.Text = line->placeholderText();
        return node;
    }
    if (auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        node.WidgetKind = PlainNode::Kind::Text;
        node.Text = text->toPlainText();
        return node;
    }
    if (auto* text = qobject_cast<const QPlainTextEdit*>(&widget)) {
        node.WidgetKind = PlainNode::Kind::Text;
        node.Text = text->toPlainText();
        return node;
    }
    if (auto* scroll = qobject_cast<const QScrollArea*>(&widget)) {
        node.WidgetKind = PlainNode::Kind::Scroll;
        if (scroll->widget())
            node.Children.push_back(DescribePlain(*scroll->widget(), window));
        return node;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        // A button's own content (icon paths, inner labels) is drawn by the
        // plain button itself.
        node.WidgetKind = !button->isCheckable()                       ? PlainNode::Kind::Push
                          : button->autoExclusive() || button->group() ? PlainNode::Kind::Radio
                                                                       : PlainNode::Kind::Check;
        node.Text = button->text();
        return node;
    }
    if (qobject_cast<const Ostrane::Controls::GridLayout*>(widget.layout()))
        node.Layout = PlainNode::Arrangement::Grid;
    else if (auto* stack = qobject_cast<const Ostrane::Controls::StackLayout*>(widget.layout()))
        node.Layout = stack->Orientation() == Qt::Vertical ? PlainNode::Arrangement::Vertical
                                                           : PlainNode::Arrangement::Horizontal;
    else if (qobject_cast<const Ostrane::Controls::WrapLayout*>(widget.layout()))
        node.Layout = PlainNode::Arrangement::Horizontal;
    if (widget.layout()) {
        node.Spacing = std::max(0, widget.layout()->spacing());
        node.Margins = widget.layout()->contentsMargins();
    }
    DescribeChildren(widget, window, node);
    return node;
}

// Builds the plain copy of a node under a parent (none for the window).
inline QWidget* BuildPlain(const PlainNode& node, QWidget* parent)
{
    QWidget* widget = nullptr;
    switch (node.WidgetKind) {
    case PlainNode::Kind::Label:
        widget = new QLabel(node.Text, parent);
        break;
    case PlainNode::Kind::Push:
        widget = new QPushButton(node.Text, parent);
        break;
    case PlainNode::Kind::Check:
        widget = new QCheckBox(node.Text, parent);
        break;
    case PlainNode::Kind::Radio:
        widget = new QRadioButton(node.Text, parent);
        break;
    case PlainNode::Kind::Combo: {
        auto* combo = new QComboBox(parent);
        combo->addItems(node.Items);
        widget = combo;
        break;
    }
    case PlainNode::Kind::Line: {
        auto* line = new QLineEdit(parent);
        line->setPlaceholderText(node.Text);
        widget = line;
        break;
    }
    case PlainNode::Kind::Text:
        widget = new QPlainTextEdit(node.Text, parent);
        break;
    case PlainNode::Kind::Scroll: {
        auto* scroll = new QScrollArea(parent);
        scroll->setFrameShape(QFrame::NoFrame);
        if (!node.Children.empty())
            scroll->setWidget(BuildPlain(node.Children.front(), nullptr));
        widget = scroll;
        break;
    }
    case PlainNode::Kind::Frame:
        widget = new QFrame(parent);
        break;
    }
    if (node.OwnFont)
        widget->setFont(node.Font);
    widget->setFixedSize(node.Geometry.size());
    if (node.WidgetKind != PlainNode::Kind::Frame)
        return widget;
    QGridLayout* grid = nullptr;
    QBoxLayout* box = nullptr;
    if (node.Layout == PlainNode::Arrangement::Grid)
        grid = new QGridLayout(widget);
    else if (node.Layout != PlainNode::Arrangement::Absolute)
        box = new QBoxLayout(node.Layout == PlainNode::Arrangement::Vertical ? QBoxLayout::TopToBottom
                                                                             : QBoxLayout::LeftToRight,
                             widget);
    if (QLayout* layout = grid ? static_cast<QLayout*>(grid) : box) {
        layout->setSpacing(node.Spacing);
        layout->setContentsMargins(node.Margins);
    }
    for (const PlainNode& childNode : node.Children) {
        QWidget* child = BuildPlain(childNode, widget);
        if (grid)
            grid->addWidget(child, childNode.Row, childNode.Column, childNode.RowSpan, childNode.ColumnSpan);
        else if (box)
            box->addWidget(child);
        else
            child->move(childNode.Geometry.topLeft());
    }
    return widget;
}

inline std::unique_ptr<QWidget> BuildPlainWindow(const PlainNode& root)
{
    std::unique_ptr<QWidget> window(BuildPlain(root, nullptr));
    window->setWindowFlag(Qt::FramelessWindowHint);
    return window;
}

} // namespace Tamrix::Bench
