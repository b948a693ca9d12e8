#include "windows/settings/ToolbarEditorCell.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace Ostrane::Windows {

ToolbarEditorCell::ToolbarEditorCell(QWidget* content, ToolbarDragSource source, bool draggable)
    : m_content(content)
    , m_source(std::move(source))
    , m_draggable(draggable)
{
    Add(content);
}

QMenu* ToolbarEditorCell::OpenMenu(const QPoint& globalPos)
{
    if (!m_menuFactory)
        return nullptr;
    QMenu* menu = m_menuFactory();
    if (!menu)
        return nullptr;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return menu;
}

void ToolbarEditorCell::contextMenuEvent(QContextMenuEvent* event)
{
    if (OpenMenu(event->globalPos()))
        event->accept();
    else
        Grid::contextMenuEvent(event);
}

void ToolbarEditorCell::keyPressEvent(QKeyEvent* event)
{
    const bool shiftF10 =
        event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
    if (shiftF10 && OpenMenu(mapToGlobal(QPoint(0, height())))) {
        event->accept();
        return;
    }
    Grid::keyPressEvent(event);
}

} // namespace Ostrane::Windows
