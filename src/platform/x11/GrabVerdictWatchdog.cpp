#include "platform/x11/GrabVerdictWatchdog.h"

#include <chrono>

namespace Ostrane::Platform::X11 {

GrabVerdictWatchdog::GrabVerdictWatchdog(int timeoutMs, Release release)
    : m_timeoutMs(timeoutMs)
    , m_release(std::move(release))
    , m_thread([this] { Run(); })
{}

GrabVerdictWatchdog::~GrabVerdictWatchdog()
{
    {
        const std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void GrabVerdictWatchdog::Arm(quint32 time, quint32 detail)
{
    {
        const std::lock_guard guard(m_lock);
        m_state = State::Armed;
        ++m_arming;
        m_time = time;
        m_detail = detail;
    }
    m_changed.notify_all();
}

bool GrabVerdictWatchdog::Disarm()
{
    const std::lock_guard guard(m_lock);
    const bool inTime = m_state == State::Armed;
    m_state = State::Idle;
    return inTime;
}

void GrabVerdictWatchdog::Run()
{
    std::unique_lock guard(m_lock);
    while (!m_stop) {
        m_changed.wait(guard, [this] { return m_stop || m_state == State::Armed; });
        if (m_stop)
            break;
        const quint64 arming = m_arming;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
        const bool settled = m_changed.wait_until(
            guard, deadline, [this, arming] { return m_stop || m_state != State::Armed || m_arming != arming; });
        if (settled)
            continue;
        // Still under the lock: a verdict arriving now waits until the
        // release went out and then learns that it came too late.
        m_state = State::Released;
        m_release(m_time, m_detail);
    }
}

} // namespace Ostrane::Platform::X11
