#include "windows/sticker/StickerFrameScheduler.h"

#include <QEvent>

namespace Ostrane::Windows {

StickerFrameScheduler::StickerFrameScheduler(QObject* parent)
    : QObject(parent)
{}

void StickerFrameScheduler::SetWindow(QWindow* window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        if (!m_pending.isEmpty()) {
            m_requested = true;
            m_window->requestUpdate();
        }
    }
}

void StickerFrameScheduler::Request(const QString& purpose, std::function<void()> callback)
{
    const quint64 generation = ++m_generations[purpose];
    m_pending.insert(purpose, Pending{generation, std::move(callback)});
    if (!m_requested && m_window) {
        m_requested = true;
        m_window->requestUpdate();
    }
}

void StickerFrameScheduler::Cancel(const QString& purpose)
{
    ++m_generations[purpose];
    m_pending.remove(purpose);
}

bool StickerFrameScheduler::IsPending(const QString& purpose) const
{
    return m_pending.contains(purpose);
}

quint64 StickerFrameScheduler::Generation(const QString& purpose) const
{
    return m_generations.value(purpose);
}

void StickerFrameScheduler::RunFrame()
{
    m_requested = false;
    const QHash<QString, Pending> due = std::exchange(m_pending, {});
    for (auto it = due.cbegin(); it != due.cend(); ++it) {
        // A callback of an earlier frame may have cancelled or replaced this one.
        if (m_generations.value(it.key()) != it->Generation || m_pending.contains(it.key()))
            continue;
        if (it->Callback)
            it->Callback();
    }
}

bool StickerFrameScheduler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::UpdateRequest && m_requested)
        RunFrame();
    return QObject::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
