#pragma once

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QSet>

#include <functional>
#include <limits>
#include <optional>

namespace Ostrane::Services {

// A physical left press, as the input system saw it.
struct PhysicalLeftPress
{
    QPoint ScreenPoint;
    // Native windows containing the point, outermost first.
    QList<quint64> WindowsUnderPoint;
    // Milliseconds since the last input of the system; -1 when unknown.
    qint64 IdleMs = -1;
    QDateTime LocalTime;
};

// Decides whether a physical left press over one of the program's windows
// never reached the program, and limits how often that is reported. Times
// are milliseconds of one monotonic clock, passed in by the caller.
class SwallowedClickDetector
{
public:
    static constexpr qint64 JudgeDelayMs = 400;
    static constexpr qint64 OwnPressSlackMs = 200;
    static constexpr qint64 MaxIdleMs = 1499;
    static constexpr int MaxReportsPerRun = 5;
    static constexpr qint64 ReportSpacingMs = 60'000;
    static constexpr qint64 Never = std::numeric_limits<qint64>::min();

    // Whether a press on this window at this point is meant for it; a throw
    // counts as yes.
    using Judge = std::function<bool(quint64 window, QPoint screenPoint)>;

    enum class Arming
    {
        Armed,
        NotOwnWindow, // another program's window, an own popup, a title bar, a blocked window
        NotJudged,
        StaleState
    };
    // Replaces any earlier arming with the outcome for this press.
    Arming Arm(const PhysicalLeftPress& press, const QSet<quint64>& observedWindows, const Judge& judge, qint64 now);

    enum class Verdict
    {
        Pending,  // nothing armed, or not due yet
        Reached,  // the program saw a left press in time
        Swallowed // it did not, and the report limits allow a report
    };
    // Judges an armed press once JudgeDelayMs have passed, then disarms.
    // A swallowed press beyond the report limits gives Pending.
    Verdict Check(qint64 now, qint64 lastOwnPress);

    void Disarm() { m_armed.reset(); }
    bool IsArmed() const { return m_armed.has_value(); }
    // When Check judges the armed press; nothing while disarmed.
    std::optional<qint64> DueAt() const
    {
        return m_armed ? std::optional<qint64>(*m_armed + JudgeDelayMs) : std::nullopt;
    }

private:
    bool AllowReport(qint64 now);

    std::optional<qint64> m_armed; // the arming tick
    int m_reportCount = 0;
    qint64 m_lastReport = Never;
};

} // namespace Ostrane::Services
