#include "core/diagnostics/SwallowedClickDetector.h"

#include <algorithm>

namespace Ostrane::Services {
namespace {

bool IsJudged(const SwallowedClickDetector::Judge& judge, quint64 window, QPoint point)
{
    if (!judge)
        return true;
    try {
        return judge(window, point);
    } catch (...) {
        return true;
    }
}

} // namespace

SwallowedClickDetector::Arming SwallowedClickDetector::Arm(const PhysicalLeftPress& press,
                                                           const QSet<quint64>& observedWindows, const Judge& judge,
                                                           qint64 now)
{
    Disarm();
    const auto own = std::find_if(press.WindowsUnderPoint.cbegin(), press.WindowsUnderPoint.cend(),
                                  [&](quint64 window) { return observedWindows.contains(window); });
    if (own == press.WindowsUnderPoint.cend())
        return Arming::NotOwnWindow;
    if (!IsJudged(judge, *own, press.ScreenPoint))
        return Arming::NotJudged;
    if (press.IdleMs > MaxIdleMs)
        return Arming::StaleState;
    m_armed = now;
    return Arming::Armed;
}

SwallowedClickDetector::Verdict SwallowedClickDetector::Check(qint64 now, qint64 lastOwnPress)
{
    if (!m_armed || now - *m_armed < JudgeDelayMs)
        return Verdict::Pending;
    const qint64 armedAt = *m_armed;
    Disarm();
    if (lastOwnPress >= armedAt - OwnPressSlackMs)
        return Verdict::Reached;
    return AllowReport(now) ? Verdict::Swallowed : Verdict::Pending;
}

bool SwallowedClickDetector::AllowReport(qint64 now)
{
    if (m_reportCount >= MaxReportsPerRun)
        return false;
    if (m_lastReport != Never && now - m_lastReport < ReportSpacingMs)
        return false;
    ++m_reportCount;
    m_lastReport = now;
    return true;
}

} // namespace Ostrane::Services
