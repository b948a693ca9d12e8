#include "controls/WindowResizeGrips.h"

#include "platform/x11/ToolkitConnection.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace Ostrane::Controls {

namespace {

const char* const EdgesProperty = "tamrixResizeEdges";

Qt::CursorShape CursorFor(Qt::Edges edges)
{
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    return left || right ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

WindowResizeGrips::WindowResizeGrips(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    for (const Qt::Edges edges : {Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
                                  Qt::Edges(Qt::BottomEdge), Qt::LeftEdge | Qt::TopEdge, Qt::RightEdge | Qt::TopEdge,
                                  Qt::LeftEdge | Qt::BottomEdge, Qt::RightEdge | Qt::BottomEdge}) {
        auto* grip = new QWidget(window);
        grip->setProperty(EdgesProperty, int(edges));
        grip->setCursor(CursorFor(edges));
        grip->setAttribute(Qt::WA_NoSystemBackground);
        grip->installEventFilter(this);
        m_grips.append(grip);
    }
    window->installEventFilter(this);
    Place();
}

bool WindowResizeGrips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
            event->type() == QEvent::WindowStateChange || event->type() == QEvent::ChildAdded)
            Place();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* press = static_cast<QMouseEvent*>(event);
    QWindow* handle = m_window->windowHandle();
    if (press->button() != Qt::LeftButton || handle == nullptr)
        return false;
    Platform::X11::ToolkitConnection::ReleasePointerGrab();
    handle->startSystemResize(Qt::Edges(watched->property(EdgesProperty).toInt()));
    return true;
}

void WindowResizeGrips::Place()
{
    const bool resizable = !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int w = m_window->width(), h = m_window->height(), t = Thickness;
    for (QWidget* grip : std::as_const(m_grips)) {
        const Qt::Edges edges(grip->property(EdgesProperty).toInt());
        const int x = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? w - t : t;
        const int y = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? h - t : t;
        const int gw = edges & (Qt::LeftEdge | Qt::RightEdge) ? t : w - 2 * t;
        const int gh = edges & (Qt::TopEdge | Qt::BottomEdge) ? t : h - 2 * t;
        grip->setGeometry(x, y, gw, gh);
        grip->setVisible(resizable);
        grip->raise();
    }
}

} // namespace Ostrane::Controls
