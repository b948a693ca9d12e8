#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class QHBoxLayout;
class QWidget;

namespace Ostrane::Controls {
class StyledButton;
class StyledPath;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

// The overlay's main toolbar as the user laid it out: the buttons of the
// layout string in its order, its dividers, and its folded groups, each a
// head button and a chevron that opens the group bar with the other
// members. Rebuilding never deletes a button: panels reparent them; only
// the dividers, chevrons and cells it made itself go. UI thread only.
class CaptureToolbar final : public QObject
{
    Q_OBJECT

public:
    static inline const QString GroupHostTag = QStringLiteral("ToolbarGroupHost");
    static inline const QString DynamicDividerTag = QStringLiteral("DynamicToolbarDivider");
    static inline const QString Divider = QStringLiteral("|");

    struct Parts
    {
        QWidget* ItemsPanel = nullptr;
        QWidget* GroupBar = nullptr;
        QWidget* GroupItemsPanel = nullptr;
        // The three declared dividers, reused for the first three "|".
        QList<QWidget*> Dividers;
        // Layout id -> button; "save" is looked up as "quicksave".
        QList<std::pair<QString, Controls::StyledButton*>> Catalogue;
    };

    explicit CaptureToolbar(Parts parts, QObject* parent = nullptr);
    ~CaptureToolbar() override;

    // Rebuilds the bar from a layout string; a failure is logged and the bar
    // stays as far as it was built.
    void ApplyLayout(const QString& layout);

    // The expanded group's members (head first, "|" between), or none.
    std::optional<QStringList> ExpandedGroup() const;
    const QList<QStringList>& LayoutGroups() const { return m_groups; }
    Controls::StyledButton* ButtonOf(const QString& id) const;
    QString IdOf(const QWidget* button) const;
    QWidget* ChevronOf(const QString& headId) const;
    Controls::StyledPath* ChevronPathOf(const QString& headId) const;
    // The first group that holds the id, ignoring case.
    std::optional<QStringList> GroupOf(const QString& id) const;
    // Standing on the main bar itself or as a group's head.
    bool IsOnMainBar(const QWidget* button) const;
    // A folded member's group head, else the button itself.
    QWidget* AnchorOf(QWidget* button) const;

    void ToggleGroup(const QString& headId);
    void ExpandGroup(int index);
    void CollapseGroup(bool relayout);
    void RevealGroupOf(const QString& id);

    // The new layout string after a group's new head: only the matching
    // group token of stored changes, every other character stays. None when
    // stored holds no group of these members or has broken group syntax.
    static std::optional<QString> RewriteGroupHead(const QString& stored, const QStringList& group);

    // A press on one of the bar's buttons, before the button sees it: a
    // button outside the expanded group folds it.
    void OnPointerPressedTunnel(QWidget* source);

signals:
    // Expanded or collapsed; the owner lays the bar stack out again.
    void GroupExpanded();
    void GroupCollapsed(bool relayout);
    // A member became its group's head: the owner saves stored and
    // rebuilds (queued after the member's own click).
    void GroupHeadChosen(const QStringList& group);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildGroupCell(const QString& headId, Controls::StyledButton* head);
    QWidget* CreateDivider(QWidget* parent);
    void UpdateChevronVisuals();
    void ClearGroupItems();
    void OnButtonClicked(Controls::StyledButton* button);
    void OnGroupMemberClick(const QString& id);
    QList<Controls::StyledButton*> DistinctButtons() const;
    QHBoxLayout* ItemsLayout() const;
    QHBoxLayout* GroupLayout() const;

    Parts m_parts;
    // Members of collapsed groups wait here, hidden with it.
    QWidget* m_parking = nullptr;
    QList<QStringList> m_groups;
    QHash<QString, Controls::StyledButton*> m_buttonById;
    QHash<const QWidget*, QString> m_idByButton;
    QHash<QString, QWidget*> m_chevronById;
    QHash<QString, Controls::StyledPath*> m_chevronPathById;
    int m_expanded = -1;
    QList<QPointer<QWidget>> m_dynamic;
};

} // namespace Ostrane::Windows
