#include "platform/windows/ToolkitPositionSync.h"

#include "platform/native/NativeMethods.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace Ostrane::Platform {

namespace {

Q_LOGGING_CATEGORY(lcPositionSync, "tamrix.platform.positionsync")

class PositionSyncFilter : public QObject
{
public:
    explicit PositionSyncFilter(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QStringLiteral("ToolkitPositionSync"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            // The expose comes to the native window, not to the widget.
            if (QWindow* native = m_window->windowHandle(); native != nullptr && native != m_native) {
                m_native = native;
                native->installEventFilter(this);
            }
            m_checkOnExpose = true;
        } else if (watched == m_native && event->type() == QEvent::Expose && m_checkOnExpose && m_native->isExposed()) {
            m_checkOnExpose = false;
            ScheduleCheck();
        } else if (watched == m_window && event->type() == QEvent::Move && event->spontaneous() &&
                   m_window->isVisible()) {
            // A position the server reported, possibly a stale one.
            ScheduleCheck();
        }
        return false;
    }

private:
    void ScheduleCheck()
    {
        m_believed = m_window->geometry().topLeft();
        if (m_checkScheduled)
            return;
        m_checkScheduled = true;
        QMetaObject::invokeMethod(this, &PositionSyncFilter::Check, Qt::QueuedConnection);
    }

    void Check()
    {
        m_checkScheduled = false;
        if (!m_window || !m_window->isVisible() || !m_window->internalWinId())
            return;
        const QPoint toolkit = m_window->geometry().topLeft();
        // Moved by the program since: the server may not have that move yet.
        if (toolkit != m_believed)
            return;
        const std::optional<QPoint> server = ToolkitPositionSync::ServerPosition(m_window);
        if (!server || *server == toolkit)
            return;
        qCDebug(lcPositionSync) << m_window << "stands at" << *server << "not" << toolkit;
        // Asking for where it already stands makes the window manager confirm
        // the position, which the toolkit then trusts.
        m_window->move(*server - (toolkit - m_window->pos()));
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_native;
    QPoint m_believed;
    bool m_checkOnExpose = false;
    bool m_checkScheduled = false;
};

} // namespace

void ToolkitPositionSync::Watch(QWidget* window)
{
    if (window == nullptr || !window->isWindow() ||
        window->findChild<QObject*>(QStringLiteral("ToolkitPositionSync"), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    new PositionSyncFilter(window);
}

std::optional<QPoint> ToolkitPositionSync::ServerPosition(const QWidget* window)
{
    QRect native;
    if (window == nullptr || !window->internalWinId() || !NativeMethods::GetWindowRect(window->internalWinId(), native))
        return std::nullopt;
    return (QPointF(native.topLeft()) / window->devicePixelRatioF()).toPoint();
}

} // namespace Ostrane::Platform
