#include "platform/gestures/MouseActionGesture.h"

#include <chrono>
#include <cstdlib>

namespace Ostrane::Platform {

MouseActionGesture::MouseActionGesture(QPoint start, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&MouseActionGesture::SteadyNow))
    , m_start(start)
{
    m_startTime = m_clock();
    m_lastUpdate = m_startTime;
    m_state.Current = start;
}

void MouseActionGesture::Update(QPoint point, bool released)
{
    const qint64 now = m_clock();
    const std::lock_guard guard(m_lock);
    m_state.Current = point;
    m_lastUpdate = now;
    ++m_updateCount;
    m_state.Released = m_state.Released || released;
    if (std::abs(point.x() - m_start.x()) >= MoveThreshold || std::abs(point.y() - m_start.y()) >= MoveThreshold)
        m_state.Moved = true;
}

MouseActionGesture::State MouseActionGesture::Read() const
{
    const std::lock_guard guard(m_lock);
    return m_state;
}

MouseActionGesture::TimedState MouseActionGesture::ReadTimed() const
{
    const std::lock_guard guard(m_lock);
    return {m_lastUpdate, m_updateCount, m_state};
}

void MouseActionGesture::Cancel()
{
    const std::lock_guard guard(m_lock);
    m_state.Cancelled = true;
}

QPoint MouseActionGesture::StartPoint() const
{
    const std::lock_guard guard(m_lock);
    return m_start;
}

qint64 MouseActionGesture::StartTime() const
{
    const std::lock_guard guard(m_lock);
    return m_startTime;
}

qint64 MouseActionGesture::SteadyNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace Ostrane::Platform
