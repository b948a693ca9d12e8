#pragma once

#include "windows/settings/ToolbarEditorCell.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <memory>

class QMenu;
class QMouseEvent;
class QWidget;

namespace Ostrane::Core {
struct ToolbarButtonInfo;
}

namespace Ostrane::Controls {
class ListReorderBehavior;
class StyledPath;
class StyledRectangle;
} // namespace Ostrane::Controls

namespace Ostrane::Windows {

class SettingsWindow;
class ToolbarEditorModel;
class ToolbarPointerRelay;

// The toolbar page of the settings window drawn from the editor model: the
// bar preview with its cell menus, the group cards, the pool and the usage
// lines, and the page's commands (scene switch, new group, reset). Every
// render rebuilds these controls. The window owns it; UI thread only.
class SettingsToolbarPage
{
public:
    SettingsToolbarPage(SettingsWindow& window, ToolbarEditorModel& model);
    ~SettingsToolbarPage();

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

    // Dragging. The handlers return whether they took the event.
    bool OnToolbarCellPointerPressed(ToolbarEditorCell* cell, QMouseEvent* press);
    bool OnToolbarPoolPointerPressed(QWidget* item, QMouseEvent* press, const QString& tool);
    bool OnToolbarItemPointerMoved(QMouseEvent* move);
    bool OnToolbarCellPointerReleased(QMouseEvent* release);
    bool OnToolbarPoolPointerReleased(QMouseEvent* release);
    // Esc while a drag holds the pointer: back to the page as it was, unsaved.
    bool CancelToolbarDragByKey();
    void ResetToolbarDrag();

    void UpdateToolbarDragDropVisuals(const QPointF& p);
    void UpdateGroupDropPlaceholder(int card, const QPointF& offset);
    void RemoveGroupDropPlaceholder();
    void UpdateGroupAreaBlankVisuals(bool on);
    void UpdateToolbarDropPlaceholder(const QPointF& q);
    void UpdateToolbarPoolDropMask(const QPointF& p);
    // A card index and the point's offset from that card's row, or -1.
    int HitGroupCard(const QPointF& p, QPointF* offset) const;
    bool PointerInsideGroupArea(const QPointF& p) const;
    bool PointerInsidePreview(const QPointF& q) const;
    bool PointerOverPool(const QPointF& p) const;
    int ComputeRowSlotIndex(int card, const QPointF& point, const QWidget* skip) const;
    int ComputeToolbarDropIndex(const QPointF& q) const;

    // The drag under way, for the tests and the benchmark.
    const ToolbarDragSource& Drag() const { return _toolbarDrag; }
    bool DragStarted() const { return _toolbarDragStarted; }
    bool BlankHintOn() const { return _toolbarBlankHintOn; }
    QWidget* BarPlaceholder() const;
    QWidget* GroupPlaceholder() const;
    int GroupPlaceholderCard() const { return _toolbarGroupPlaceholderCard; }
    Controls::ListReorderBehavior& ReorderBehavior() const { return *_toolbarReorder; }

    // What the last render built.
    const QList<QPointer<QWidget>>& CardRows() const { return _toolbarCardRows; }
    const QList<QPointer<QWidget>>& CardBorders() const { return _toolbarCardBorders; }
    QWidget* NewGroupTile() const { return _toolbarNewGroupTile; }
    QWidget* NewGroupButton() const { return _toolbarNewGroupButton; }

private:
    // A release ends here whatever the drop did; the render waits for the
    // event loop, since the released control is one of those it replaces.
    void FinishRelease();
    void ShowDropResult(const ToolbarDropResult& result);
    QPointF WindowPoint(const QMouseEvent* event) const;
    QPointF PreviewPoint(const QMouseEvent* event) const;
    // The slot the group placeholder marks in card's row, or -1.
    int GroupPlaceholderSlot(int card) const;
    // The card drop of a release at window point p; false when p is over no card.
    bool ReleaseOverCard(const QPointF& p);
    void RemoveBarPlaceholder();
    // The bar index of a drop: the bar placeholder's place, else the cell under q.
    int ComputeBarDropIndex(const QPointF& q) const;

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

    std::unique_ptr<ToolbarPointerRelay> m_pointerRelay;
    // Owned here so that no cancel reaches a page already gone.
    std::unique_ptr<Controls::ListReorderBehavior> _toolbarReorder;
    ToolbarDragSource _toolbarDrag;
    QPointer<QWidget> _toolbarDragVisual;
    QPointer<Controls::StyledRectangle> _toolbarBarPlaceholder;
    QPointer<QWidget> _toolbarOverRow;
    QPointer<QWidget> _toolbarOverCard;
    QPointer<Controls::StyledRectangle> _toolbarGroupPlaceholder;
    int _toolbarGroupPlaceholderCard = -1;
    bool _toolbarDragStarted = false;
    bool _toolbarBlankHintOn = false;
};

} // namespace Ostrane::Windows
