#pragma once

namespace Ostrane::Windows {

// When a layered-surface sync may be posted: at most one is pending, and a
// frame whose geometry will not settle is retried at most MaxRetries times
// before it is given up until the next request.
class PinSyncGate
{
public:
    static constexpr int MaxRetries = 8;

    enum class Retry
    {
        Posted,
        Exhausted,
        Ignored,
    };

    // True: post a sync now (the retry count starts over).
    bool Request()
    {
        if (m_pending)
            return false;
        m_pending = true;
        m_retries = 0;
        return true;
    }

    Retry ScheduleRetry()
    {
        if (m_pending)
            return Retry::Ignored;
        if (m_retries >= MaxRetries)
            return Retry::Exhausted;
        ++m_retries;
        m_pending = true;
        return Retry::Posted;
    }

    // The posted sync runs.
    void Ran() { m_pending = false; }
    bool Pending() const { return m_pending; }
    int Retries() const { return m_retries; }

private:
    bool m_pending = false;
    int m_retries = 0;
};

} // namespace Ostrane::Windows
