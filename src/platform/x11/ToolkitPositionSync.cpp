#include "platform/windows/ToolkitPositionSync.h"

#include "platform/native/NativeMethods.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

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
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            m_checkPending = true;
        } else if (event->type() == QEvent::Paint && m_checkPending) {
            m_checkPending = false;
            // Not from inside the paint: a move there would repaint.
            QMetaObject::invokeMethod(this, &PositionSyncFilter::Check, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Check()
    {
        if (!m_window || !m_window->isVisible() || !m_window->internalWinId())
            return;
        QRect native;
        if (!NativeMethods::GetWindowRect(m_window->internalWinId(), native))
            return;
        const QPoint server = (QPointF(native.topLeft()) / m_window->devicePixelRatioF()).toPoint();
        const QPoint toolkit = m_window->geometry().topLeft();
        if (server == toolkit)
            return;
        qCDebug(lcPositionSync) << m_window << "stands at" << server << "not" << toolkit;
        // Asking for where it already stands makes the window manager confirm
        // the position, which the toolkit then trusts.
        m_window->move(server - (toolkit - m_window->pos()));
    }

    QPointer<QWidget> m_window;
    bool m_checkPending = false;
};

} // namespace

void ToolkitPositionSync::Watch(QWidget* window)
{
    if (window == nullptr || !window->isWindow() ||
        window->findChild<PositionSyncFilter*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    new PositionSyncFilter(window);
}

} // namespace Ostrane::Platform
