#include "controls/MotionClock.h"

#include <chrono>
#include <utility>

namespace Ostrane::Controls {

MotionClock::MotionClock()
    : MotionClock(&MotionClock::SteadyNanoseconds)
{}

MotionClock::MotionClock(Source source)
    : m_source(std::move(source))
{}

qint64 MotionClock::SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MotionClock::Start()
{
    if (m_running)
        return;
    m_startedAt = m_source();
    m_running = true;
}

void MotionClock::Stop()
{
    if (!m_running)
        return;
    m_banked += m_source() - m_startedAt;
    m_running = false;
}

double MotionClock::ElapsedSeconds() const
{
    const qint64 elapsed = m_banked + (m_running ? m_source() - m_startedAt : 0);
    return static_cast<double>(elapsed) / 1e9;
}

} // namespace Ostrane::Controls
