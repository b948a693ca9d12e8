#pragma once

#include "controls/Grid.h"
#include "windows/settings/ToolbarDragSource.h"

#include <QString>

#include <functional>

class QMenu;

namespace Ostrane::Windows {

// The grid that wraps one cell of the toolbar editor: it keeps what the
// cell drags and, for bar cells, opens the cell's menu on a right click or
// Shift+F10. The menu is made when it opens, from the state of the render
// that built the cell.
class ToolbarEditorCell : public Controls::Grid
{
    Q_OBJECT

public:
    ToolbarEditorCell(QWidget* content, ToolbarDragSource source, bool draggable);

    QWidget* Content() const { return m_content; }
    const ToolbarDragSource& Source() const { return m_source; }
    bool Draggable() const { return m_draggable; }

    // A new menu each time, owned by whoever opens it.
    void SetMenuFactory(std::function<QMenu*()> factory) { m_menuFactory = std::move(factory); }
    bool HasMenu() const { return static_cast<bool>(m_menuFactory); }
    // Opens the menu at a global point; the menu deletes itself once closed.
    QMenu* OpenMenu(const QPoint& globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_content;
    ToolbarDragSource m_source;
    bool m_draggable;
    std::function<QMenu*()> m_menuFactory;
};

} // namespace Ostrane::Windows
