#include "windows/sticker/IdleBackingStoreRelease.h"

#include <QBackingStore>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace Ostrane::Windows {

IdleBackingStoreRelease::IdleBackingStoreRelease(QWidget& window, std::function<bool()> mayRelease,
                                                 std::chrono::milliseconds idleSpan)
    : QObject(&window)
    , m_window(window)
    , m_mayRelease(std::move(mayRelease))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleSpan);
    connect(&m_idle, &QTimer::timeout, this, &IdleBackingStoreRelease::Release);
    m_window.installEventFilter(this);
}

bool IdleBackingStoreRelease::IsReleased() const
{
    const QBackingStore* store = m_window.backingStore();
    return store && store->size().isEmpty();
}

bool IdleBackingStoreRelease::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::UpdateRequest) {
        // A store of the wrong size is sized anew and filled before this paint.
        m_idle.start();
    } else if (watched == m_native && event->type() == QEvent::Expose && IsReleased()) {
        // With nothing dirty the toolkit would show the empty store: the
        // window is drawn again instead.
        m_window.update();
        m_idle.start();
    }
    return false;
}

void IdleBackingStoreRelease::Release()
{
    QBackingStore* store = m_window.backingStore();
    if (!store || !m_window.isVisible() || store->size().isEmpty())
        return;
    if (m_mayRelease && !m_mayRelease()) {
        m_idle.start();
        return;
    }
    WatchNativeWindow();
    store->resize(QSize(0, 0));
}

void IdleBackingStoreRelease::WatchNativeWindow()
{
    QWindow* native = m_window.windowHandle();
    if (native == m_native)
        return;
    if (m_native)
        m_native->removeEventFilter(this);
    m_native = native;
    if (m_native)
        m_native->installEventFilter(this);
}

} // namespace Ostrane::Windows
