#pragma once

#include "core/toolbar/ToolbarScene.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QScrollArea;
class QWidget;

namespace Ostrane::Core {
class AppSettings;
} // namespace Ostrane::Core

namespace Ostrane::Controls {

class StyledButton;

// Lays a toolbar panel out in the user's stored arrangement of its scene:
// reorders the tool controls the window built, hides the tools the layout
// leaves out, places dividers and folds groups into a head with a chevron
// that opens the other members. The tools' own controls are moved, never
// rebuilt. UI thread.
class ToolbarLayoutView : public QObject
{
    Q_OBJECT

public:
    using ToolMap = std::vector<std::pair<QString, QList<QWidget*>>>;
    using Availability = std::function<bool(const QString&)>;

    struct Group
    {
        QStringList Members;
        QString Head;
        QWidget* Panel = nullptr;
        QWidget* HeadPanel = nullptr;
        QWidget* PopupPanel = nullptr;
        StyledButton* Chevron = nullptr;
        // A window of its own, owned by the host's window.
        QPointer<QWidget> Popup;
        QScrollArea* Scroller = nullptr;
    };

    // The host's layout must be a box layout. Remembers the host's other
    // child borders as dividers and each control's visibility; lays nothing
    // out.
    ToolbarLayoutView(QWidget* host, Core::ToolbarScene scene, ToolMap tools, QList<QWidget*> leading = {});
    ~ToolbarLayoutView() override;

    // Lays the host out from the scene's stored layout; a layout equal to
    // the one applied last (or, first, to the scene's default) changes
    // nothing but the visible ids.
    void Apply(const Core::AppSettings& settings);
    // The group holding the id shows it as its head; open group popups close.
    void SelectTool(const std::optional<QString>& id);
    // The group panel holding the id, else the id's first visible control.
    QWidget* Anchor(const QString& id) const;
    // Shows or hides the whole bar; a shown bar keeps only the laid-out
    // tools the predicate admits, and a group whose head went takes its
    // next visible member as head.
    void SetPresented(bool presented, const Availability& isAvailable);
    void CloseGroups();

    QList<QWidget*> Controls() const;
    const std::vector<std::unique_ptr<Group>>& Groups() const { return m_groups; }
    bool HasGroups() const { return !m_groups.empty(); }
    bool ContainsVisibleId(const QString& id) const { return m_visibleIds.contains(id); }
    const QSet<QString>& VisibleToolIds() const { return m_visibleIds; }
    const std::optional<QString>& LastLayout() const { return m_lastLayout; }
    // The window the host stands in, the host itself while it has no parent.
    QWidget* Window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QList<QWidget*>* ControlsOf(const QString& id) const;
    QWidget* BuildGroup(const QStringList& members);
    void FillGroup(Group& group);
    QWidget* CreateDivider();
    void DetachFromLayout(QWidget* control);
    void OpenGroup(Group& group);
    void CloseNested(const Group& group) const;
    // Follows the host into its current window and watches the ancestors
    // up to it; a different window closes the popups first.
    void OnHostChanged();
    void UnwatchAncestors();
    void Detach();

    QPointer<QWidget> m_host;
    Core::ToolbarScene m_scene;
    ToolMap m_tools;
    QList<QWidget*> m_leading;
    QList<QWidget*> m_templateDividers;
    QHash<QWidget*, bool> m_initialVisibility;
    QSet<QString> m_visibleIds;
    std::optional<QString> m_lastLayout;
    std::vector<std::unique_ptr<Group>> m_groups;
    QList<QPointer<QWidget>> m_createdDividers;
    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_watchedAncestors;
};

} // namespace Ostrane::Controls
