#include "controls/SystemMoveGesture.h"

#include "platform/x11/ToolkitConnection.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace Ostrane::Controls {

bool SystemMoveGesture::Filter(QWidget* handle, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressedAt = mouse->globalPosition().toPoint();
        m_started = false;
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressedAt || !mouse->buttons().testFlag(Qt::LeftButton))
            return false;
        if ((mouse->globalPosition().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return true;
        m_pressedAt.reset();
        QWindow* window = handle->window()->windowHandle();
        if (window == nullptr)
            return true;
        Platform::X11::ToolkitConnection::ReleasePointerGrab();
        // A move the window manager refuses is no error.
        m_started = window->startSystemMove();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_pressedAt.reset();
        return false;
    default:
        return false;
    }
}

} // namespace Ostrane::Controls
