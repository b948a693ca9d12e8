#include "controls/SegmentedDividerBehavior.h"

#include "controls/SegmentedDivider.h"
#include "controls/StyleClasses.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace Ostrane::Controls {

namespace {

constexpr const char* AutoCollapseProperty = "SegmentedDividerBehavior.AutoCollapse";
constexpr const char* WiredProperty = "SegmentedDividerBehavior.Wired";

// Every non-window widget below the border: the candidates for panels.
QList<QWidget*> Descendants(const QWidget* border)
{
    QList<QWidget*> found;
    QList<const QWidget*> pending{border};
    while (!pending.isEmpty()) {
        const QWidget* current = pending.takeFirst();
        for (QObject* child : current->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget == nullptr || widget->isWindow())
                continue;
            found.append(widget);
            pending.append(widget);
        }
    }
    return found;
}

void CollectLayoutRows(const QLayout* layout, QList<QList<QWidget*>>& rows)
{
    QList<QWidget*> row;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            row.append(widget);
        else if (const QLayout* nested = item->layout())
            CollectLayoutRows(nested, rows);
    }
    rows.append(row);
}

// The panel's children in order: its layout's items (each nested layout a
// row of its own), or its child widgets when it has no layout.
QList<QList<QWidget*>> ChildRows(const QWidget* panel)
{
    QList<QList<QWidget*>> rows;
    if (const QLayout* layout = panel->layout()) {
        CollectLayoutRows(layout, rows);
        return rows;
    }
    QList<QWidget*> row;
    for (QObject* child : panel->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow())
            row.append(widget);
    }
    rows.append(row);
    return rows;
}

bool IsPanel(const QWidget* widget)
{
    return !SegmentedDividerBehavior::IsSegment(widget) && !SegmentedDividerBehavior::IsDivider(widget);
}

} // namespace

// Watches a wired border and its panels: a change of their children (added,
// removed, reordered) re-hooks and refreshes the group once the change is
// complete, and every segment's toggle refreshes the group it belongs to.
class SegmentedGroupWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SegmentedGroupWatcher(QWidget* border)
        : QObject(border)
        , m_border(border)
    {
        border->installEventFilter(this);
    }

    void Hook(QWidget* panel)
    {
        for (const QPointer<QWidget>& hooked : std::as_const(m_panels)) {
            if (hooked == panel)
                return;
        }
        m_panels.removeAll(QPointer<QWidget>());
        m_panels.append(panel);
        panel->installEventFilter(this);
    }

    void Connect(QAbstractButton* segment)
    {
        connect(segment, &QAbstractButton::toggled, this, &SegmentedGroupWatcher::OnSegmentToggled,
                Qt::UniqueConnection);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::LayoutRequest:
            // A child is announced before it is fully built: look at it later.
            ScheduleUpdate();
            break;
        default:
            break;
        }
        return false;
    }

private slots:
    void OnSegmentToggled()
    {
        const auto* segment = qobject_cast<const QAbstractButton*>(sender());
        if (QWidget* group = segment != nullptr ? SegmentedDividerBehavior::FindGroup(segment) : nullptr)
            SegmentedDividerBehavior::Refresh(group);
    }

    void RunUpdate()
    {
        m_updatePending = false;
        SegmentedDividerBehavior::HookPanels(m_border);
        SegmentedDividerBehavior::Refresh(m_border);
    }

private:
    void ScheduleUpdate()
    {
        if (m_updatePending)
            return;
        m_updatePending = true;
        QMetaObject::invokeMethod(this, &SegmentedGroupWatcher::RunUpdate, Qt::QueuedConnection);
    }

    QWidget* m_border;
    QList<QPointer<QWidget>> m_panels; // weak: a hooked panel may go at any time
    bool m_updatePending = false;
};

bool SegmentedDividerBehavior::GetAutoCollapse(const QWidget* border)
{
    return border != nullptr && border->property(AutoCollapseProperty).toBool();
}

void SegmentedDividerBehavior::SetAutoCollapse(QWidget* border, bool on)
{
    if (border == nullptr)
        return;
    const bool was = GetAutoCollapse(border);
    border->setProperty(AutoCollapseProperty, on);
    if (on && !was)
        Wire(border);
}

bool SegmentedDividerBehavior::GetWired(const QWidget* border)
{
    return border != nullptr && border->property(WiredProperty).toBool();
}

void SegmentedDividerBehavior::SetWired(QWidget* border, bool on)
{
    if (border != nullptr)
        border->setProperty(WiredProperty, on);
}

void SegmentedDividerBehavior::Wire(QWidget* border)
{
    if (GetWired(border))
        return;
    SetWired(border, true);
    new SegmentedGroupWatcher(border);
    HookPanels(border);
    Refresh(border);
}

void SegmentedDividerBehavior::HookPanels(QWidget* border)
{
    auto* watcher = border->findChild<SegmentedGroupWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    if (watcher == nullptr)
        return;
    for (QWidget* widget : Descendants(border)) {
        if (IsPanel(widget))
            watcher->Hook(widget);
        else if (IsSegment(widget))
            watcher->Connect(static_cast<QAbstractButton*>(widget));
    }
}

void SegmentedDividerBehavior::Refresh(QWidget* border)
{
    if (border == nullptr)
        return;
    for (const QWidget* panel : Descendants(border)) {
        if (!IsPanel(panel))
            continue;
        for (const QList<QWidget*>& row : ChildRows(panel)) {
            for (qsizetype i = 0; i < row.size(); ++i) {
                QWidget* divider = row[i];
                if (!IsDivider(divider))
                    continue;
                const QAbstractButton* before = NeighbourButton(row, i, -1);
                const QAbstractButton* after = NeighbourButton(row, i, +1);
                const bool visible =
                    before != nullptr && after != nullptr && !before->isChecked() && !after->isChecked();
                if (divider->isHidden() == visible)
                    divider->setVisible(visible);
            }
        }
    }
}

QWidget* SegmentedDividerBehavior::FindGroup(const QAbstractButton* segment)
{
    for (QWidget* ancestor = segment->parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (GetAutoCollapse(ancestor))
            return ancestor;
    }
    return nullptr;
}

QAbstractButton* SegmentedDividerBehavior::NeighbourButton(const QList<QWidget*>& items, qsizetype i, int step)
{
    for (qsizetype j = i + step; j >= 0 && j < items.size(); j += step) {
        if (IsSegment(items[j]))
            return static_cast<QAbstractButton*>(items[j]);
    }
    return nullptr;
}

bool SegmentedDividerBehavior::IsSegment(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button != nullptr && button->isCheckable();
}

bool SegmentedDividerBehavior::IsDivider(const QWidget* widget)
{
    return widget != nullptr && widget->metaObject() == &SegmentedDivider::staticMetaObject &&
           StyleClasses::Has(widget, QString::fromLatin1(SegmentedDivider::ClassName));
}

} // namespace Ostrane::Controls

#include "SegmentedDividerBehavior.moc"
