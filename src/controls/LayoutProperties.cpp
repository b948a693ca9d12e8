#include "controls/LayoutProperties.h"

#include "controls/ContinuousBorder.h"
#include "controls/GridLayout.h"
#include "controls/StackLayout.h"
#include "controls/StyleBatch.h"
#include "controls/StyleValues.h"
#include "themes/StyleElement.h"
#include "themes/ThemeStyles.h"

#include <QHash>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>

namespace Ostrane::Controls {
namespace {

// Every layout value by its name; a widget's local and styled values sit
// in one table entry, so a lookup costs no meta-object search.
constexpr const char* Names[] = {
    "Width",
    "Height",
    "MinWidth",
    "MinHeight",
    "MaxWidth",
    "MaxHeight",
    "Margin",
    "HorizontalAlignment",
    "VerticalAlignment",
    "Grid.Row",
    "Grid.Column",
    "Grid.RowSpan",
    "Grid.ColumnSpan",
    "ZIndex",
    "IsVisible",
    "IsHitTestVisible",
    "Opacity",
    "Cursor",
};
constexpr int NameCount = static_cast<int>(std::size(Names));

const QList<QString>& NameList()
{
    static const QList<QString> names = [] {
        QList<QString> list;
        for (const char* name : Names)
            list.append(QString::fromLatin1(name));
        return list;
    }();
    return names;
}

int IndexOf(const char* name)
{
    for (int i = 0; i < NameCount; ++i) {
        if (std::strcmp(Names[i], name) == 0)
            return i;
    }
    Q_ASSERT_X(false, "LayoutProperties", "unknown layout property");
    return -1;
}

// A name's place among them, worked out when compiled.
constexpr int SlotOf(std::string_view name)
{
    for (int i = 0; i < NameCount; ++i) {
        if (name == Names[i])
            return i;
    }
    return -1;
}

constexpr int WidthSlot = SlotOf("Width");
constexpr int HeightSlot = SlotOf("Height");
constexpr int MinWidthSlot = SlotOf("MinWidth");
constexpr int MinHeightSlot = SlotOf("MinHeight");
constexpr int MaxWidthSlot = SlotOf("MaxWidth");
constexpr int MaxHeightSlot = SlotOf("MaxHeight");
constexpr int MarginSlot = SlotOf("Margin");
constexpr int HorizontalAlignmentSlot = SlotOf("HorizontalAlignment");
constexpr int VerticalAlignmentSlot = SlotOf("VerticalAlignment");
static_assert(WidthSlot >= 0 && HeightSlot >= 0 && MinWidthSlot >= 0 && MinHeightSlot >= 0 && MaxWidthSlot >= 0 &&
              MaxHeightSlot >= 0 && MarginSlot >= 0 && HorizontalAlignmentSlot >= 0 && VerticalAlignmentSlot >= 0);

struct Values
{
    std::array<QVariant, NameCount> Local;
    std::array<QVariant, NameCount> Styled;
};

QHash<const QObject*, Values>& Table()
{
    static QHash<const QObject*, Values> table;
    return table;
}

Values& EntryOf(QWidget* widget)
{
    QHash<const QObject*, Values>& table = Table();
    auto it = table.find(widget);
    if (it == table.end()) {
        it = table.insert(widget, Values());
        const QObject* key = widget;
        QObject::connect(widget, &QObject::destroyed, [key] { Table().remove(key); });
    }
    return *it;
}

const Values* FindEntry(const QWidget* widget)
{
    const QHash<const QObject*, Values>& table = Table();
    const auto it = table.constFind(widget);
    return it == table.cend() ? nullptr : &*it;
}

// The local value in a slot, else the styled one; null without either.
const QVariant* Found(const Values* entry, int slot)
{
    if (!entry)
        return nullptr;
    if (entry->Local[slot].isValid())
        return &entry->Local[slot];
    if (entry->Styled[slot].isValid())
        return &entry->Styled[slot];
    return nullptr;
}

std::optional<double> Limit(const Values* entry, int slot)
{
    const QVariant* value = Found(entry, slot);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const double number = value->toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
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

QMarginsF MarginIn(const Values* entry)
{
    const QVariant* value = Found(entry, MarginSlot);
    return value ? value->value<QMarginsF>() : QMarginsF();
}

LayoutProperties::Alignment AlignmentIn(const Values* entry, int slot)
{
    const QVariant* value = Found(entry, slot);
    return value ? static_cast<LayoutProperties::Alignment>(value->toInt()) : LayoutProperties::Alignment::Stretch;
}

int Extent(double value)
{
    return static_cast<int>(std::lround(value));
}

// One axis: the desired extent within explicit size, minimum and maximum.
int Clamp(const Values* entry, int hint, int size, int minimum, int maximum)
{
    double extent = Limit(entry, size).value_or(hint);
    if (const auto max = Limit(entry, maximum))
        extent = std::min(extent, *max);
    if (const auto min = Limit(entry, minimum))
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

// Whether a panel of ours places the widget (or it carries layout values):
// only those read layout values from the styles.
bool InPanel(const QWidget* widget)
{
    if (FindEntry(widget))
        return true;
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return false;
    if (const auto* border = qobject_cast<const ContinuousBorder*>(parent))
        return border->Child() == widget;
    return qobject_cast<const GridLayout*>(parent->layout()) || qobject_cast<const StackLayout*>(parent->layout());
}

} // namespace

void LayoutProperties::SetLocal(QWidget* widget, const char* property, const QVariant& value)
{
    const int index = IndexOf(property);
    if (index < 0)
        return;
    EntryOf(widget).Local[index] = value;
    widget->updateGeometry();
}

QVariant LayoutProperties::Local(const QWidget* widget, const char* property)
{
    const int index = IndexOf(property);
    const Values* entry = FindEntry(widget);
    return entry && index >= 0 ? entry->Local[index] : QVariant();
}

bool LayoutProperties::HasLocal(const QWidget* widget, const char* property)
{
    return Local(widget, property).isValid();
}

std::optional<QVariant> LayoutProperties::Value(const QWidget* widget, const char* property)
{
    const Values* entry = FindEntry(widget);
    if (!entry)
        return std::nullopt;
    const int index = IndexOf(property);
    if (index < 0)
        return std::nullopt;
    if (entry->Local[index].isValid())
        return entry->Local[index];
    if (entry->Styled[index].isValid())
        return entry->Styled[index];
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

// The widget's entry is looked up after each call into the widget: a
// measure may polish it, and a polish may add entries to the table.
QSize LayoutProperties::Desired(const QWidget* widget)
{
    if (widget->isHidden())
        return {};
    const QSize hint = widget->sizeHint().expandedTo(QSize(0, 0));
    const Values* entry = FindEntry(widget);
    const int width = Clamp(entry, hint.width(), WidthSlot, MinWidthSlot, MaxWidthSlot);
    const int height = Clamp(entry, hint.height(), HeightSlot, MinHeightSlot, MaxHeightSlot);
    const QMarginsF margin = MarginIn(entry);
    return {std::max(0, width + Extent(margin.left() + margin.right())),
            std::max(0, height + Extent(margin.top() + margin.bottom()))};
}

int LayoutProperties::DesiredHeightAt(const QWidget* widget, int slotWidth)
{
    const QSize want = Desired(widget);
    if (widget->isHidden() || !widget->hasHeightForWidth())
        return want.height();
    const Values* entry = FindEntry(widget);
    if (Limit(entry, HeightSlot))
        return want.height();
    const QMarginsF margin = MarginIn(entry);
    int width = slotWidth - Extent(margin.left() + margin.right());
    const std::optional<double> fixed = Limit(entry, WidthSlot);
    if (AlignmentIn(entry, HorizontalAlignmentSlot) != Alignment::Stretch && !fixed)
        width = std::min(width, want.width() - Extent(margin.left() + margin.right()));
    if (fixed)
        width = Extent(*fixed);
    if (const auto max = Limit(entry, MaxWidthSlot))
        width = std::min(width, Extent(*max));
    const int measured = widget->heightForWidth(std::max(0, width));
    entry = FindEntry(widget);
    const int height = Clamp(entry, measured, HeightSlot, MinHeightSlot, MaxHeightSlot);
    return std::max(0, height + Extent(margin.top() + margin.bottom()));
}

void LayoutProperties::Arrange(QWidget* widget, const QRect& slot)
{
    const QMarginsF margin = MarginIn(FindEntry(widget));
    const QRect inner(slot.x() + Extent(margin.left()), slot.y() + Extent(margin.top()),
                      std::max(0, slot.width() - Extent(margin.left() + margin.right())),
                      std::max(0, slot.height() - Extent(margin.top() + margin.bottom())));
    const QSize hint = widget->sizeHint().expandedTo(QSize(0, 0));
    const Values* entry = FindEntry(widget);
    // An explicit size beats stretching.
    Alignment horizontal = AlignmentIn(entry, HorizontalAlignmentSlot);
    Alignment vertical = AlignmentIn(entry, VerticalAlignmentSlot);
    if (horizontal == Alignment::Stretch && (Limit(entry, WidthSlot) || Limit(entry, MaxWidthSlot)))
        horizontal = Alignment::Center;
    if (vertical == Alignment::Stretch && (Limit(entry, HeightSlot) || Limit(entry, MaxHeightSlot)))
        vertical = Alignment::Center;
    const int desiredWidth = Clamp(entry, hint.width(), WidthSlot, MinWidthSlot, MaxWidthSlot);
    int x = 0;
    int width = 0;
    int y = 0;
    int height = 0;
    Place(horizontal, inner.x(), inner.width(), desiredWidth, x, width);
    // An explicit size is kept even where the slot is smaller.
    if (const auto fixed = Limit(entry, WidthSlot))
        width = Extent(*fixed);
    if (const auto min = Limit(entry, MinWidthSlot))
        width = std::max(width, Extent(*min));
    int hintHeight = hint.height();
    if (vertical != Alignment::Stretch && widget->hasHeightForWidth()) {
        hintHeight = widget->heightForWidth(width);
        entry = FindEntry(widget);
    }
    const int desiredHeight = Clamp(entry, hintHeight, HeightSlot, MinHeightSlot, MaxHeightSlot);
    Place(vertical, inner.y(), inner.height(), desiredHeight, y, height);
    if (const auto fixed = Limit(entry, HeightSlot))
        height = Extent(*fixed);
    if (const auto min = Limit(entry, MinHeightSlot))
        height = std::max(height, Extent(*min));
    widget->setGeometry(x, y, width, height);
}

void LayoutProperties::ApplyStyledDeep(QWidget* root)
{
    {
        // The ancestors they share are read once for all of them.
        const Themes::StyleAncestorMemo ancestors;
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (widget->isWindow() || !InPanel(widget))
                continue;
            const QString typeKey = Themes::StyleElement::TypeKeyOf(widget);
            std::array<QVariant, NameCount> styled;
            bool any = false;
            // Most elements meet no rule that sets a layout value: they skip the match.
            if (StyleValues::MayFind(widget, typeKey, NameList())) {
                const StyleValues styles(widget, typeKey);
                for (int i = 0; i < NameCount; ++i) {
                    const std::optional<QVariant> value = styles.Literal(NameList().at(i));
                    // NaN is the automatic size: the rule that sets it clears an earlier one.
                    if (value && !(value->typeId() == QMetaType::Double && std::isnan(value->toDouble()))) {
                        styled[i] = *value;
                        any = true;
                    }
                }
            }
            if (!any && !FindEntry(widget))
                continue;
            Values& entry = EntryOf(widget);
            entry.Styled = styled;
            widget->updateGeometry();
            const auto styledOnly = [&entry](const char* name) {
                const int index = IndexOf(name);
                return entry.Local[index].isValid() ? QVariant() : entry.Styled[index];
            };
            if (const QVariant cursor = styledOnly("Cursor"); cursor.isValid())
                widget->setCursor(static_cast<Qt::CursorShape>(cursor.toInt()));
            if (const QVariant visible = styledOnly("IsVisible"); visible.isValid() && !visible.toBool())
                widget->setVisible(false);
            if (const QVariant hit = styledOnly("IsHitTestVisible"); hit.isValid())
                widget->setAttribute(Qt::WA_TransparentForMouseEvents, !hit.toBool());
        }
    }
    RaiseByZIndex(root);
    for (QWidget* widget : root->findChildren<QWidget*>())
        RaiseByZIndex(widget);
    root->updateGeometry();
}

QWidget* LayoutProperties::BuildStyled(const std::function<QWidget*()>& build)
{
    std::optional<Themes::StyleMatchMemo> matches;
    QWidget* root = nullptr;
    {
        const StyleBatch once;
        root = build();
        // The tree is whole now: the batch restyles it as it ends.
        matches.emplace();
    }
    ApplyStyledDeep(root);
    return root;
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
