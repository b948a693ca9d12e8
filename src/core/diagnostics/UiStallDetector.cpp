#include "core/diagnostics/UiStallDetector.h"

#include "base/logging/AppLogger.h"
#include "base/logging/StartupProfiler.h"
#include "base/util/Numeric.h"

#include <QString>

#include <exception>

namespace Ostrane::Core {

std::shared_ptr<UiStallDetector> UiStallDetector::Create(double thresholdMs, Clock clock, Post post)
{
    return std::shared_ptr<UiStallDetector>(new UiStallDetector(thresholdMs, std::move(clock), std::move(post)));
}

UiStallDetector::UiStallDetector(double thresholdMs, Clock clock, Post post)
    : m_thresholdMs(thresholdMs)
    , m_clock(std::move(clock))
    , m_post(std::move(post))
{}

qint64 UiStallDetector::Now() const
{
    return std::max<qint64>(m_clock().count(), 1);
}

double UiStallDetector::AgeMs(qint64 reading) const
{
    return static_cast<double>(Now() - reading) / 1e6;
}

bool UiStallDetector::Probe()
{
    try {
        const qint64 pending = m_pending.load();
        if (pending != 0) {
            const double age = AgeMs(pending);
            if (age >= m_thresholdMs && m_reported.exchange(1) == 0)
                Report(age, true);
            return true;
        }
        if (m_tracksActivity.load() && m_uiEvents.load() == m_eventsAtHeartbeat.load()) {
            // Rest first, then look again: an event in between either shows
            // in the count or has already claimed the wake-up.
            m_resting.store(true);
            if (m_uiEvents.load() == m_eventsAtHeartbeat.load() || !m_resting.exchange(false))
                return false;
        }
        m_reported.store(0);
        m_pending.store(Now());
        std::weak_ptr<UiStallDetector> weak = weak_from_this();
        const bool posted = m_post([weak] {
            if (const auto self = weak.lock())
                self->Heartbeat();
        });
        if (!posted)
            m_pending.store(0); // nothing will answer; never mistake that for a stall
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("UI卡顿哨兵: 探测异常 ") + QString::fromUtf8(error.what()));
    }
    return true;
}

bool UiStallDetector::NoteUiEvent()
{
    m_uiEvents.fetch_add(1);
    return m_resting.load() && m_resting.exchange(false);
}

void UiStallDetector::Heartbeat()
{
    try {
        const qint64 taken = m_pending.exchange(0);
        if (taken == 0)
            return;
        m_eventsAtHeartbeat.store(m_uiEvents.load());
        const double delay = AgeMs(taken);
        RaiseWorstDelay(delay);
        if (delay >= m_thresholdMs && m_reported.exchange(1) == 0)
            Report(delay, false);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("UI卡顿哨兵: 心跳处理异常 ") + QString::fromUtf8(error.what()));
    }
}

void UiStallDetector::RaiseWorstDelay(double delayMs)
{
    double worst = m_worstDelayMs.load();
    while (delayMs > worst && !m_worstDelayMs.compare_exchange_weak(worst, delayMs)) {
    }
}

void UiStallDetector::Report(double lengthMs, bool stillGoing)
{
    const int n = m_stallCount.fetch_add(1) + 1;
    AppLogger::Warn(QStringLiteral("UI卡顿哨兵: 主线程无响应 ") + QString::number(RoundHalfEven(lengthMs), 'f', 0) +
                    QStringLiteral("ms（") + (stillGoing ? QStringLiteral("仍在持续") : QStringLiteral("已恢复")) +
                    QStringLiteral("），本次运行第 ") + QString::number(n) + QStringLiteral(" 次，") +
                    StartupProfiler::GcSnapshot());
}

} // namespace Ostrane::Core
