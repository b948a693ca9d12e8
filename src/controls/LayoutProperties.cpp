#include "controls/LayoutProperties.h"

#include "controls/StyleValues.h"
#include "themes/StyleElement.h"

#include <QVariantMap>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {
namespace {

// The style rows' layout values, read once by ApplyStyledDeep.
constexpr const char* StyledProperty = "layoutStyled";
constexpr const char* StyledNames[] = {
    "Width", "Height", "MinWidth", "MinHeight", "MaxWidth", "MaxHeight", "Margin", "HorizontalAlignment",
    "VerticalAlignment", "ZIndex", "IsVisible", "IsHitTestVisible", "Opacity", "Cursor",
};

QByteArray LocalName(const char* property)
{
    return QByteArrayLiteral("layout.") + property;
}

std::optional<double> Limit(const QWidget* widget, const char* property)
{
    const std::optional<QVariant> value = LayoutProperties::Value(widget, property);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const double number = value->toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

int Extent(double value)
{
    return static_cast<int>(std::lround(value));
}

// One axis: the desired extent within explicit size, minimum and maximum.
int Clamp(const QWidget* widget, int hint, const char* size, const char* minimum, const char* maximum)
{
    double extent = Limit(widget, size).value_or(hint);
    if (const auto max = Limit(widget, maximum))
        extent = std::min(extent, *max);
    if (const auto min = Limit(widget, minimum))
        extent = std::max(extent, *min);
    return Extent(extent);
}

void Place(LayoutProperties::Alignment alignment, int start, int room, int desired, int& origin, int& extent)
{
    if (alignment == LayoutProperties::Alignment::Stretch) {
        origin = start;
        extent = room;
        return;
    }
    extent = std::min(desired, room);
    switch (alignment) {
    case LayoutProperties::Alignment::Center:
        origin = start + (room - extent) / 2;
        break;
    case LayoutProperties::Alignment::End:
        origin = start + room - extent;
        break;
    default:
        origin = start;
        break;
    }
}

} // namespace

void LayoutProperties::SetLocal(QWidget* widget, const char* property, const QVariant& value)
{
    widget->setProperty(LocalName(property).constData(), value);
    widget->updateGeometry();
}

bool LayoutProperties::HasLocal(const QWidget* widget, const char* property)
{
    return widget->property(LocalName(property).constData()).isValid();
}

std::optional<QVariant> LayoutProperties::Value(const QWidget* widget, const char* property)
{
    const QVariant local = widget->property(LocalName(property).constData());
    if (local.isValid())
        return local;
    const QVariant styled = widget->property(StyledProperty).toMap().value(QString::fromLatin1(property));
    if (styled.isValid())
        return styled;
    return std::nullopt;
}

double LayoutProperties::Number(const QWidget* widget, const char* property, double fallback)
{
    return Limit(widget, property).value_or(fallback);
}

void LayoutProperties::SetSize(QWidget* widget, double width, double height)
{
    SetWidth(widget, width);
    SetHeight(widget, height);
}

void LayoutProperties::SetMargin(QWidget* widget, const QMarginsF& margin)
{
    SetLocal(widget, "Margin", QVariant::fromValue(margin));
}

QMarginsF LayoutProperties::Margin(const QWidget* widget)
{
    const std::optional<QVariant> value = Value(widget, "Margin");
    return value ? value->value<QMarginsF>() : QMarginsF();
}

void LayoutProperties::SetHorizontalAlignment(QWidget* widget, Alignment alignment)
{
    SetLocal(widget, "HorizontalAlignment", static_cast<int>(alignment));
}

void LayoutProperties::SetVerticalAlignment(QWidget* widget, Alignment alignment)
{
    SetLocal(widget, "VerticalAlignment", static_cast<int>(alignment));
}

LayoutProperties::Alignment LayoutProperties::HorizontalAlignment(const QWidget* widget)
{
    const std::optional<QVariant> value = Value(widget, "HorizontalAlignment");
    return value ? static_cast<Alignment>(value->toInt()) : Alignment::Stretch;
}

LayoutProperties::Alignment LayoutProperties::VerticalAlignment(const QWidget* widget)
{
    const std::optional<QVariant> value = Value(widget, "VerticalAlignment");
    return value ? static_cast<Alignment>(value->toInt()) : Alignment::Stretch;
}

Qt::Alignment LayoutProperties::QtAlignment(const QWidget* widget)
{
    Qt::Alignment alignment;
    switch (HorizontalAlignment(widget)) {
    case Alignment::Start:
        alignment |= Qt::AlignLeft;
        break;
    case Alignment::Center:
        alignment |= Qt::AlignHCenter;
        break;
    case Alignment::End:
        alignment |= Qt::AlignRight;
        break;
    case Alignment::Stretch:
        break;
    }
    switch (VerticalAlignment(widget)) {
    case Alignment::Start:
        alignment |= Qt::AlignTop;
        break;
    case Alignment::Center:
        alignment |= Qt::AlignVCenter;
        break;
    case Alignment::End:
        alignment |= Qt::AlignBottom;
        break;
    case Alignment::Stretch:
        break;
    }
    return alignment;
}

void LayoutProperties::SetCell(QWidget* widget, int row, int column, int rowSpan, int columnSpan)
{
    SetLocal(widget, "Grid.Row", row);
    SetLocal(widget, "Grid.Column", column);
    if (rowSpan != 1)
        SetLocal(widget, "Grid.RowSpan", rowSpan);
    if (columnSpan != 1)
        SetLocal(widget, "Grid.ColumnSpan", columnSpan);
}

int LayoutProperties::Row(const QWidget* widget)
{
    return std::max(0, static_cast<int>(Number(widget, "Grid.Row", 0)));
}

int LayoutProperties::Column(const QWidget* widget)
{
    return std::max(0, static_cast<int>(Number(widget, "Grid.Column", 0)));
}

int LayoutProperties::RowSpan(const QWidget* widget)
{
    return std::max(1, static_cast<int>(Number(widget, "Grid.RowSpan", 1)));
}

int LayoutProperties::ColumnSpan(const QWidget* widget)
{
    return std::max(1, static_cast<int>(Number(widget, "Grid.ColumnSpan", 1)));
}

void LayoutProperties::SetZIndex(QWidget* widget, int z)
{
    SetLocal(widget, "ZIndex", z);
}

int LayoutProperties::ZIndex(const QWidget* widget)
{
    return static_cast<int>(Number(widget, "ZIndex", 0));
}

void LayoutProperties::SetHitTestVisible(QWidget* widget, bool visible)
{
    SetLocal(widget, "IsHitTestVisible", visible);
    // Qt's hit test skips a transparent widget together with its children.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
}

void LayoutProperties::SetVisible(QWidget* widget, bool visible)
{
    SetLocal(widget, "IsVisible", visible);
    widget->setVisible(visible);
}

QSize LayoutProperties::Desired(const QWidget* widget)
{
    if (widget->isHidden())
        return {};
    const QSize hint = widget->sizeHint().expandedTo(QSize(0, 0));
    const int width = Clamp(widget, hint.width(), "Width", "MinWidth", "MaxWidth");
    const int height = Clamp(widget, hint.height(), "Height", "MinHeight", "MaxHeight");
    const QMarginsF margin = Margin(widget);
    return {std::max(0, width + Extent(margin.left() + margin.right())),
            std::max(0, height + Extent(margin.top() + margin.bottom()))};
}

int LayoutProperties::DesiredHeightAt(const QWidget* widget, int slotWidth)
{
    const QSize want = Desired(widget);
    if (widget->isHidden() || !widget->hasHeightForWidth() || Limit(widget, "Height"))
        return want.height();
    const QMarginsF margin = Margin(widget);
    int width = slotWidth - Extent(margin.left() + margin.right());
    if (HorizontalAlignment(widget) != Alignment::Stretch && !Limit(widget, "Width"))
        width = std::min(width, want.width() - Extent(margin.left() + margin.right()));
    if (const auto fixed = Limit(widget, "Width"))
        width = Extent(*fixed);
    if (const auto max = Limit(widget, "MaxWidth"))
        width = std::min(width, Extent(*max));
    const int height = Clamp(widget, widget->heightForWidth(std::max(0, width)), "Height", "MinHeight", "MaxHeight");
    return std::max(0, height + Extent(margin.top() + margin.bottom()));
}

void LayoutProperties::Arrange(QWidget* widget, const QRect& slot)
{
    const QMarginsF margin = Margin(widget);
    const QRect inner(slot.x() + Extent(margin.left()), slot.y() + Extent(margin.top()),
                      std::max(0, slot.width() - Extent(margin.left() + margin.right())),
                      std::max(0, slot.height() - Extent(margin.top() + margin.bottom())));
    const QSize hint = widget->sizeHint().expandedTo(QSize(0, 0));
    // An explicit size beats stretching.
    Alignment horizontal = HorizontalAlignment(widget);
    Alignment vertical = VerticalAlignment(widget);
    if (horizontal == Alignment::Stretch && (Limit(widget, "Width") || Limit(widget, "MaxWidth")))
        horizontal = Alignment::Center;
    if (vertical == Alignment::Stretch && (Limit(widget, "Height") || Limit(widget, "MaxHeight")))
        vertical = Alignment::Center;
    const int desiredWidth = Clamp(widget, hint.width(), "Width", "MinWidth", "MaxWidth");
    int x = 0;
    int width = 0;
    int y = 0;
    int height = 0;
    Place(horizontal, inner.x(), inner.width(), desiredWidth, x, width);
    // An explicit size is kept even where the slot is smaller.
    if (const auto fixed = Limit(widget, "Width"))
        width = Extent(*fixed);
    if (const auto min = Limit(widget, "MinWidth"))
        width = std::max(width, Extent(*min));
    int hintHeight = hint.height();
    if (vertical != Alignment::Stretch && widget->hasHeightForWidth())
        hintHeight = widget->heightForWidth(width);
    const int desiredHeight = Clamp(widget, hintHeight, "Height", "MinHeight", "MaxHeight");
    Place(vertical, inner.y(), inner.height(), desiredHeight, y, height);
    if (const auto fixed = Limit(widget, "Height"))
        height = Extent(*fixed);
    if (const auto min = Limit(widget, "MinHeight"))
        height = std::max(height, Extent(*min));
    widget->setGeometry(x, y, width, height);
}

void LayoutProperties::ApplyStyledDeep(QWidget* root)
{
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isWindow())
            continue;
        const StyleValues styles(widget, Themes::StyleElement::TypeKeyOf(widget));
        QVariantMap styled;
        for (const char* name : StyledNames) {
            if (const std::optional<QVariant> value = styles.Literal(QString::fromLatin1(name)))
                styled.insert(QString::fromLatin1(name), *value);
        }
        if (styled.isEmpty() && !widget->property(StyledProperty).isValid())
            continue;
        widget->setProperty(StyledProperty, styled);
        widget->updateGeometry();
        if (!HasLocal(widget, "Cursor") && styled.contains(QStringLiteral("Cursor")))
            widget->setCursor(static_cast<Qt::CursorShape>(styled.value(QStringLiteral("Cursor")).toInt()));
        if (!HasLocal(widget, "IsVisible")) {
            if (const QVariant visible = styled.value(QStringLiteral("IsVisible")); visible.isValid() && !visible.toBool())
                widget->setVisible(false);
        }
        if (!HasLocal(widget, "IsHitTestVisible")) {
            if (const QVariant hit = styled.value(QStringLiteral("IsHitTestVisible")); hit.isValid())
                widget->setAttribute(Qt::WA_TransparentForMouseEvents, !hit.toBool());
        }
    }
    RaiseByZIndex(root);
    for (QWidget* widget : root->findChildren<QWidget*>())
        RaiseByZIndex(widget);
    root->updateGeometry();
}

void LayoutProperties::RaiseByZIndex(QWidget* parent)
{
    QList<QWidget*> children;
    for (QObject* child : parent->children()) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            children.append(static_cast<QWidget*>(child));
    }
    if (std::none_of(children.cbegin(), children.cend(), [](const QWidget* w) { return ZIndex(w) != 0; }))
        return;
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return ZIndex(a) < ZIndex(b); });
    for (QWidget* child : children)
        child->raise();
}

} // namespace Ostrane::Controls
