#pragma once

#include "windows/settings/ToolbarEditorCell.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QMenu;
class QWidget;

namespace Ostrane::Core {
struct ToolbarButtonInfo;
}

namespace Ostrane::Controls {
class StyledPath;
}

namespace Ostrane::Windows {

class SettingsWindow;
class ToolbarEditorModel;

// The toolbar page of the settings window drawn from the editor model: the
// bar preview with its cell menus, the group cards, the pool and the usage
// lines, and the page's commands (scene switch, new group, reset). Every
// render rebuilds these controls. The window owns it; UI thread only.
class SettingsToolbarPage
{
public:
    SettingsToolbarPage(SettingsWindow& window, ToolbarEditorModel& model);

    bool Loaded() const { return _toolbarLoaded; }
    int Loads() const { return m_loads; }
    int SceneChanges() const { return m_sceneChanges; }
    int GroupColumns() const { return m_groupColumns; }

    void EnsureToolbarLoaded();
    void RenderToolbarPage();
    void OnToolbarSceneChanged(int index);
    void OnToolbarNewGroupClick();
    void OnToolbarResetClick();
    void DoToolbarReset();
    // A new menu of one bar cell, owned by the window.
    QMenu* CreateToolbarCellMenu(const QString& token, int index);

    void RenderToolbarLayout();
    QWidget* BuildBarCell(const QString& token, int index);
    QWidget* BuildPreviewGroupCell(QWidget* head);
    void RenderToolbarGroupCards();
    QWidget* BuildGroupCellContent(const Core::ToolbarButtonInfo* tool);
    QWidget* BuildMemberCell(int card, int member, const QString& token);
    void UpdateGroupColumns();
    void RenderToolbarPool();
    void RenderToolbarUsage();
    std::unique_ptr<QWidget> CreateCaptureToolbarIcon(const Core::ToolbarButtonInfo& tool);
    std::unique_ptr<QWidget> CreateToolbarIcon(const Core::ToolbarButtonInfo* tool, int size);
    ToolbarEditorCell* BuildDraggableCell(QWidget* content, ToolbarDragSource prepare, bool draggable);

    // What the last render built.
    const QList<QPointer<QWidget>>& CardRows() const { return _toolbarCardRows; }
    const QList<QPointer<QWidget>>& CardBorders() const { return _toolbarCardBorders; }
    QWidget* NewGroupTile() const { return _toolbarNewGroupTile; }
    QWidget* NewGroupButton() const { return _toolbarNewGroupButton; }

private:
    // Cards, then the new-group tile, in reading order over the columns.
    void PlaceGroupCells();

    SettingsWindow& m_window;
    ToolbarEditorModel& m_model;
    bool _toolbarLoaded = false;
    int m_loads = 0;
    int m_sceneChanges = 0;
    int m_groupColumns = 1;
    QList<QPointer<QWidget>> _toolbarCardRows;
    QList<QPointer<QWidget>> _toolbarCardBorders;
    QPointer<QWidget> _toolbarNewGroupTile;
    QPointer<QWidget> _toolbarNewGroupDash;
    QPointer<QWidget> _toolbarNewGroupButton;
    QPointer<QWidget> _toolbarNewGroupText;
};

} // namespace Ostrane::Windows
