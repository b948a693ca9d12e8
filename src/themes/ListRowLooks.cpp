#include "themes/ListRowLooks.h"

#include <QEvent>
#include <QListView>
#include <QPainter>

namespace Ostrane::Themes {

void ListRowLooks::Watch(QListView& view)
{
    view.viewport()->installEventFilter(this);
}

void ListRowLooks::Forget(QListView& view)
{
    view.viewport()->removeEventFilter(this);
    if (m_painting == view.viewport())
        m_painting = nullptr;
}

std::optional<ListItemLook> ListRowLooks::Of(const QStyleOption& option, const QWidget* widget, const QPainter* painter)
{
    const QListView* view = ListItemLook::StyledListBox(widget);
    // A widget is painted only from its own paint event, which this sees
    // first; any other device (a drag image) is not that paint.
    if (view == nullptr || painter == nullptr || m_painting.isNull() || m_painting != view->viewport() ||
        painter->device() != view->viewport())
        return ListItemLook::Of(option, widget);
    const QStringList states = ListItemLook::StatesOf(option);
    if (const auto found = m_looks.constFind(states); found != m_looks.cend())
        return *found;
    const std::optional<ListItemLook> look = ListItemLook::Of(view, states);
    m_looks.insert(states, look);
    return look;
}

bool ListRowLooks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        m_painting = watched;
        m_looks.clear();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Ostrane::Themes
