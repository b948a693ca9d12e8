#pragma once

#include <QMarginsF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace Ostrane::Controls {

// The layout values a panel reads from each child: size limits, margin,
// alignments, grid cell, stacking and hit testing. Each is the child's local
// value (a local 0 is a value), else a style row for its type and classes,
// else the default. Styled values are read by ApplyStyledDeep; a walker
// tells the local values by Local.
class LayoutProperties
{
public:
    enum class Alignment
    {
        Stretch,
        Start,
        Center,
        End,
    };

    LayoutProperties() = delete;

    static void SetLocal(QWidget* widget, const char* property, const QVariant& value);
    static bool HasLocal(const QWidget* widget, const char* property);
    // The local value, invalid when none was set.
    static QVariant Local(const QWidget* widget, const char* property);
    // Local, else styled, else none.
    static std::optional<QVariant> Value(const QWidget* widget, const char* property);
    static double Number(const QWidget* widget, const char* property, double fallback);

    static void SetWidth(QWidget* widget, double width) { SetLocal(widget, "Width", width); }
    static void SetHeight(QWidget* widget, double height) { SetLocal(widget, "Height", height); }
    static void SetSize(QWidget* widget, double width, double height);
    static void SetMinWidth(QWidget* widget, double width) { SetLocal(widget, "MinWidth", width); }
    static void SetMaxWidth(QWidget* widget, double width) { SetLocal(widget, "MaxWidth", width); }
    static void SetMaxHeight(QWidget* widget, double height) { SetLocal(widget, "MaxHeight", height); }
    static void SetMargin(QWidget* widget, const QMarginsF& margin);
    static void SetMargin(QWidget* widget, double left, double top, double right, double bottom)
    {
        SetMargin(widget, QMarginsF(left, top, right, bottom));
    }
    static QMarginsF Margin(const QWidget* widget);
    static void SetHorizontalAlignment(QWidget* widget, Alignment alignment);
    static void SetVerticalAlignment(QWidget* widget, Alignment alignment);
    static Alignment HorizontalAlignment(const QWidget* widget);
    static Alignment VerticalAlignment(const QWidget* widget);
    // The alignments as a Qt box layout takes them (none for stretched).
    static Qt::Alignment QtAlignment(const QWidget* widget);
    static void SetCell(QWidget* widget, int row, int column, int rowSpan = 1, int columnSpan = 1);
    static int Row(const QWidget* widget);
    static int Column(const QWidget* widget);
    static int RowSpan(const QWidget* widget);
    static int ColumnSpan(const QWidget* widget);
    static void SetZIndex(QWidget* widget, int z);
    static int ZIndex(const QWidget* widget);
    // False keeps the pointer off the widget and its whole subtree.
    static void SetHitTestVisible(QWidget* widget, bool visible);
    static void SetVisible(QWidget* widget, bool visible);

    // The room the widget asks for, its margin included: its size hint
    // within its own size limits (explicit sizes win); a hidden widget asks
    // for none.
    static QSize Desired(const QWidget* widget);
    // The height the widget asks for, its margin included, in a slot of this
    // width: through heightForWidth where its height follows its width.
    static int DesiredHeightAt(const QWidget* widget, int slotWidth);
    // Places widget in slot: the slot less its margin (a negative margin
    // reaches out of it), filled when stretched, else its desired size
    // aligned.
    static void Arrange(QWidget* widget, const QRect& slot);

    // Applies the styled values a panel does not read itself (visibility,
    // stacking, hit testing) to every widget under root without a local one,
    // then raises the children of every widget in ZIndex order.
    static void ApplyStyledDeep(QWidget* root);
    // Builds a part inside one style batch, then applies the styled values
    // of what build returns: the pass reads the matches its controls made
    // as the batch ended instead of matching them again.
    static QWidget* BuildStyled(const std::function<QWidget*()>& build);
    // Restacks parent's children by ZIndex, keeping creation order among equals.
    static void RaiseByZIndex(QWidget* parent);
};

} // namespace Ostrane::Controls
