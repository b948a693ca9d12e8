#include "longscroll/LongScrollFrameQueue.h"

#include <algorithm>

namespace Ostrane::LongScroll {

int LongScrollFrameQueue::CapacityFor(qint64 frameBytes)
{
    return static_cast<int>(std::clamp<qint64>(qint64(64) * 1024 * 1024 / std::max<qint64>(frameBytes, 1), 8, 64));
}

bool LongScrollFrameQueue::TryAdd(CapturedFrame&& frame)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_addingCompleted || m_cancelled || static_cast<int>(m_frames.size()) >= m_capacity)
            return false;
        m_frames.push_back(std::move(frame));
    }
    m_ready.notify_one();
    return true;
}

std::optional<CapturedFrame> LongScrollFrameQueue::Take()
{
    std::unique_lock lock(m_lock);
    m_ready.wait(lock, [this] { return m_cancelled || !m_frames.empty() || m_addingCompleted; });
    if (m_cancelled || m_frames.empty())
        return std::nullopt;
    CapturedFrame frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

std::optional<CapturedFrame> LongScrollFrameQueue::TryTake()
{
    const std::lock_guard guard(m_lock);
    if (m_frames.empty())
        return std::nullopt;
    CapturedFrame frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

void LongScrollFrameQueue::CompleteAdding()
{
    {
        const std::lock_guard guard(m_lock);
        m_addingCompleted = true;
    }
    m_ready.notify_all();
}

void LongScrollFrameQueue::Cancel()
{
    {
        const std::lock_guard guard(m_lock);
        m_cancelled = true;
    }
    m_ready.notify_all();
}

int LongScrollFrameQueue::Count() const
{
    const std::lock_guard guard(m_lock);
    return static_cast<int>(m_frames.size());
}

bool LongScrollFrameQueue::IsAddingCompleted() const
{
    const std::lock_guard guard(m_lock);
    return m_addingCompleted;
}

} // namespace Ostrane::LongScroll
