#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace Ostrane::Windows {

// Elapsed time on a millisecond clock that tests can replace.
class AiStopwatch
{
public:
    using Clock = std::function<qint64()>;

    explicit AiStopwatch(Clock clock)
        : m_clock(std::move(clock))
    {}

    void Restart()
    {
        m_start = m_clock();
        m_stoppedAt.reset();
    }
    void Stop()
    {
        if (!m_stoppedAt)
            m_stoppedAt = m_clock();
    }
    qint64 ElapsedMilliseconds() const
    {
        if (!m_start)
            return 0;
        return (m_stoppedAt ? *m_stoppedAt : m_clock()) - *m_start;
    }
    double ElapsedSeconds() const { return double(ElapsedMilliseconds()) / 1000.0; }

private:
    Clock m_clock;
    std::optional<qint64> m_start;
    std::optional<qint64> m_stoppedAt;
};

} // namespace Ostrane::Windows
