#include "windows/saved/SavedNotificationCountdown.h"

#include <algorithm>

namespace Ostrane::Windows {

using std::chrono::milliseconds;

SavedNotificationCountdown::SavedNotificationCountdown(Clock clock)
    : m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
        };
    }
}

void SavedNotificationCountdown::Start(milliseconds duration)
{
    m_remaining = duration;
    m_deadline = m_clock() + duration;
    m_running = true;
}

void SavedNotificationCountdown::Pause()
{
    if (!m_running)
        return;
    m_remaining = std::max(milliseconds(0), m_deadline - m_clock());
    m_running = false;
}

void SavedNotificationCountdown::Resume()
{
    if (m_running)
        return;
    if (m_remaining <= milliseconds(0))
        m_remaining = TickInterval;
    m_deadline = m_clock() + m_remaining;
    m_running = true;
}

bool SavedNotificationCountdown::Tick()
{
    if (!m_running || m_clock() < m_deadline)
        return false;
    m_running = false;
    return true;
}

} // namespace Ostrane::Windows
