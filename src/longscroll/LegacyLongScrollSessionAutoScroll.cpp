#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollLogText.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "longscroll/LongScrollFrameQueue.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/NativeMethods.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstdlib>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

constexpr int IntervalStepMs = 20;
constexpr int WheelNotch = 120;
constexpr int VerticalUnansweredLimit = 10;
constexpr int HorizontalUnansweredLimit = 80;
constexpr qint64 NoResponseTimeoutMs = 1200;
constexpr qint64 AlignmentTimeoutMs = 3000;
constexpr qint64 AnswerWaitMs = 250;
constexpr qint64 ScreenSettleMs = 80;
constexpr qint64 StationaryFreshMs = 250;
constexpr int TickLeaveWaitMs = 3000;
constexpr int TickLeavePollMs = 8;

const QString EndReachedSuffix = QStringLiteral("，滚动以开始捕获");
const QString NeverAnswered = QStringLiteral("自动滚动已停止：目标窗口未响应滚动，请改用手动滚动");
const QString NoLongerAnswering = QStringLiteral("自动滚动已停止：窗口不再响应滚动注入，已拼接内容将保留");
const QString AlignmentTimedOut = QStringLiteral("当前画面暂时无法对齐，请向回滚动少许补齐，已拼接内容保留");
const QString HandsOff = QStringLiteral("自动滚动进行中：请勿操作鼠标键盘，工具正在自动滚动页面");

QString AutoScrollBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString DirectionName(int direction)
{
    return direction < 0 ? QStringLiteral("Leading") : QStringLiteral("Trailing");
}

int ClampInterval(int interval)
{
    return std::clamp(interval, LegacyLongScrollSession::AutoScrollMinIntervalMs,
                      LegacyLongScrollSession::AutoScrollMaxIntervalMs);
}

} // namespace

void LegacyLongScrollSession::OnAutoScrollClicked()
{
    try {
        if (!m_autoScrollEnabled.load()) {
            if (!m_autoScrollDirectionChosen) {
                int last = 0;
                {
                    const std::lock_guard guard(m_canvasLock);
                    last = m_lastExtensionDirection;
                }
                if (last != 0)
                    m_autoScrollDirection = last < 0 ? -1 : 1;
            }
            m_endReached = false;
        }
        SetAutoScrollEnabled(!m_autoScrollEnabled.load());
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LegacyLongScrollSession: OnAutoScrollClicked 异常: ") +
                        QString::fromUtf8(exception.what()));
    }
}

void LegacyLongScrollSession::OnAutoScrollDirectionFlip()
{
    try {
        const int direction = m_autoScrollDirection.load() < 0 ? 1 : -1;
        m_autoScrollDirection = direction;
        m_autoScrollDirectionChosen = true;
        const bool running = m_autoScrollEnabled.load();
        if (running) {
            m_endReached = false;
            m_lastResponseTime = m_environment.Clock.Now();
        }
        AppLogger::Info(QStringLiteral("LongScroll.AutoScrollDirectionFlip: direction=") + DirectionName(direction) +
                        QStringLiteral(", running=") + AutoScrollBool(running));
        PostAutoScrollBarState(true);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LegacyLongScrollSession: OnAutoScrollDirectionFlip 异常: ") +
                        QString::fromUtf8(exception.what()));
    }
}

void LegacyLongScrollSession::OnAutoScrollIntervalWheel(int delta)
{
    if (delta == 0)
        return;
    const int steps = std::max(1, std::abs(delta) / WheelNotch);
    // The wheel turned away from the user scrolls faster.
    const int interval =
        ClampInterval(m_autoScrollIntervalMs.load() + (delta > 0 ? -IntervalStepMs : IntervalStepMs) * steps);
    m_autoScrollIntervalMs = interval;
    if (m_autoScrollEnabled.load())
        ChangeAutoScrollTimer(interval, interval);
    if (m_controlBar)
        m_controlBar->SetAutoScrollIntervalMs(interval);
}

void LegacyLongScrollSession::SetAutoScrollEnabled(bool enabled)
{
    const bool previous = m_autoScrollEnabled.exchange(enabled);
    AppLogger::Info(QStringLiteral("LongScroll.AutoScrollState: enabled=") + AutoScrollBool(enabled) +
                    QStringLiteral(", previous=") + AutoScrollBool(previous) + QStringLiteral(", axis=") +
                    ScrollAxisName(m_options.Axis) + QStringLiteral(", direction=") +
                    DirectionName(m_autoScrollDirection.load()) + QStringLiteral(", interval=") +
                    QString::number(m_autoScrollIntervalMs.load()) + QStringLiteral("ms"));
    PostAutoScrollBarState(true);
    if (!enabled) {
        ChangeAutoScrollTimer(LongScrollPeriodicTimer::Infinite, LongScrollPeriodicTimer::Infinite);
        return;
    }
    m_injectionSerial = 0;
    m_lastInjectionTime = 0;
    m_serialAtLastResponse = 0;
    m_autoScrollResponses = 0;
    m_lastResponseTime = m_environment.Clock.Now();
    m_injectionLogCount = 0;
    m_responseLogCount = 0;
    m_outsideCount = 0;
    MoveCursorToCaptureRegionCenterForAutoScroll();
    EnsureAutoScrollTimer();
    ChangeAutoScrollTimer(0, m_autoScrollIntervalMs.load());
}

void LegacyLongScrollSession::StopAutoScrollInternal()
{
    const bool previous = m_autoScrollEnabled.exchange(false);
    if (previous)
        AppLogger::Info(QStringLiteral("LongScroll.AutoScrollState: enabled=False, previous=True, axis=") +
                        ScrollAxisName(m_options.Axis) + QStringLiteral(", reason=internal-stop, injections=") +
                        QString::number(m_injectionSerial.load()) + QStringLiteral(", responses=") +
                        QString::number(m_autoScrollResponses.load()));
    ChangeAutoScrollTimer(LongScrollPeriodicTimer::Infinite, LongScrollPeriodicTimer::Infinite);
    PostAutoScrollBarState(false);
}

void LegacyLongScrollSession::PostAutoScrollBarState(bool withDirection)
{
    const QPointer<QObject> context = m_context.get();
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [this, context, withDirection] {
        if (!context || !m_controlBar)
            return;
        m_controlBar->SetAutoScrollEnabled(m_autoScrollEnabled.load());
        m_controlBar->SetAutoScrollIntervalMs(m_autoScrollIntervalMs.load());
        if (!withDirection)
            return;
        m_controlBar->SetAutoScrollDirection(m_autoScrollDirection.load());
        m_controlBar->UpdateAutoScrollDirectionIcon();
        // The button's width follows its text.
        PlaceControlWindow();
    });
}

void LegacyLongScrollSession::MoveCursorToCaptureRegionCenterForAutoScroll()
{
    const QRect region = m_captureRect;
    if (region.width() < 1 || region.height() < 1)
        return;
    const QPoint center(std::min(region.left() + region.width() / 2, region.left() + region.width() - 1),
                        std::min(region.top() + region.height() / 2, region.top() + region.height() - 1));
    const bool moved =
        m_environment.MoveCursor ? m_environment.MoveCursor(center) : Platform::NativeMethods::SetCursorPos(center);
    if (!moved)
        AppLogger::Warn(QStringLiteral("LongScroll.AutoScroll: SetCursorPos failed. ") +
                        Platform::NativeMethods::FailureText(u"SetCursorPos", Platform::NativeMethods::GetLastError()));
}

void LegacyLongScrollSession::EnsureAutoScrollTimer()
{
    const std::lock_guard guard(m_autoScrollTimerLock);
    if (m_autoScrollTimer)
        return;
    m_autoScrollIntervalMs = ClampInterval(m_autoScrollIntervalMs.load());
    std::function<void()> callback = [this] { RunAutoScrollTimerCallback(); };
    m_autoScrollTimer = m_environment.CreateTimer ? m_environment.CreateTimer(std::move(callback))
                                                  : LongScrollPeriodicTimer::CreateOnPool(std::move(callback));
    if (m_autoScrollTimer)
        m_autoScrollTimer->Change(LongScrollPeriodicTimer::Infinite, LongScrollPeriodicTimer::Infinite);
}

void LegacyLongScrollSession::ChangeAutoScrollTimer(int dueMs, int periodMs)
{
    const std::lock_guard guard(m_autoScrollTimerLock);
    if (m_autoScrollTimer)
        m_autoScrollTimer->Change(dueMs, periodMs);
}

void LegacyLongScrollSession::DisposeAutoScrollTimer()
{
    std::unique_ptr<LongScrollPeriodicTimer> timer;
    {
        const std::lock_guard guard(m_autoScrollTimerLock);
        timer = std::move(m_autoScrollTimer);
    }
    // Waits for a tick that runs; the tick takes the lock above.
    timer.reset();
}

bool LegacyLongScrollSession::WaitForAutoScrollTickToLeave()
{
    for (int waited = 0; m_tickGuard.load() != 0; waited += TickLeavePollMs) {
        if (waited >= TickLeaveWaitMs)
            return false;
        QThread::msleep(TickLeavePollMs);
    }
    return true;
}

void LegacyLongScrollSession::RunAutoScrollTimerCallback()
{
    if (m_tickGuard.exchange(1) == 1)
        return;
    struct Release
    {
        std::atomic<int>& Guard;
        ~Release() { Guard = 0; }
    } release{m_tickGuard};
    AutoScrollTick();
}

void LegacyLongScrollSession::AutoScrollTick()
{
    try {
        if (m_saveAsPause.load() || !m_autoScrollEnabled.load() || !m_running.load() || IsFinishing())
            return;
        if (m_endReached.load()) {
            SetAutoScrollEnabled(false);
            if (m_controlBar) {
                const QString text = FormatOutputSize(GetDisplayHeight()) + EndReachedSuffix;
                Post([this, text] {
                    if (m_controlBar)
                        m_controlBar->SetStatus(text);
                });
            }
            return;
        }
        if (m_maximumReached.load() || CanvasLength() >= m_options.MaxAlongLengthPx()) {
            ShowMaxHeightNotice();
            return;
        }
        const std::optional<QPoint> cursor =
            m_environment.CursorPosition ? m_environment.CursorPosition() : std::nullopt;
        if (!cursor) {
            AppLogger::Warn(QStringLiteral("LongScroll.AutoScrollTick: GetCursorPos failed; no input injected."));
            return;
        }
        if (!m_captureRect.contains(*cursor)) {
            const int count = ++m_outsideCount;
            if (Thinned(count, 3, 25))
                AppLogger::Info(
                    QStringLiteral("LongScroll.AutoScrollTick: cursor outside capture region, injection paused. "
                                   "count=") +
                    QString::number(count) + QStringLiteral(", cursor=(") + QString::number(cursor->x()) +
                    QLatin1Char(',') + QString::number(cursor->y()) + QStringLiteral("), region=") +
                    Core::RectLogText(m_captureRect));
            return;
        }
        m_outsideCount = 0;

        const LongScrollClock& clock = m_environment.Clock;
        const qint64 now = clock.Now();
        const bool horizontal = m_options.Axis == ScrollAxis::Horizontal;
        const int interval = m_autoScrollIntervalMs.load();
        const int unanswered = m_injectionSerial.load() - m_serialAtLastResponse.load();
        const int threshold = horizontal ? HorizontalUnansweredLimit : VerticalUnansweredLimit;
        const qint64 timeout = std::max<qint64>(NoResponseTimeoutMs, 4 * qint64(interval));
        if (unanswered >= threshold && clock.ElapsedMs(m_lastResponseTime.load(), now) >= timeout) {
            StopAutoScrollInternal();
            UpdateStatusHint(m_autoScrollResponses.load() > 0 ? NoLongerAnswering : NeverAnswered, true, false);
            return;
        }
        if (m_alignmentPending.load()) {
            const qint64 since = m_alignmentPendingSince.load();
            if (since != 0 && clock.ElapsedMs(since, now) > AlignmentTimeoutMs) {
                StopAutoScrollInternal();
                UpdateStatusHint(AlignmentTimedOut, true, true);
            }
            return;
        }
        if (ShouldWaitForAutoScroll(now))
            return;

        const int serialSoFar = m_injectionSerial.load();
        if (horizontal && m_autoScrollResponses.load() == 0 && serialSoFar > 0 && serialSoFar % 10 == 0)
            UpdateStatusHint(HandsOff, false, false);

        const bool trailing = m_autoScrollDirection.load() > 0;
        const quint32 flag =
            horizontal ? Platform::NativeMethods::MouseEventfHWheel : Platform::NativeMethods::MouseEventfWheel;
        // Two notches a step sideways: one moves most pages too little to tell.
        const int wheelDelta =
            horizontal ? (trailing ? 2 * WheelNotch : -2 * WheelNotch) : (trailing ? -WheelNotch : WheelNotch);
        if (m_saveAsPause.load())
            return;
        m_lastInjectionTime = now;
        const bool injected = m_environment.InjectWheel
                                  ? m_environment.InjectWheel(flag, wheelDelta)
                                  : Platform::NativeMethods::mouse_event(flag, 0, 0, wheelDelta, 0);
        if (!injected)
            throw std::runtime_error(
                Platform::NativeMethods::FailureText(u"mouse_event", Platform::NativeMethods::GetLastError())
                    .toStdString());
        const int serial = ++m_injectionSerial;
        const int logCount = ++m_injectionLogCount;
        if (Thinned(logCount, 5, 25))
            AppLogger::Info(QStringLiteral("LongScroll.AutoScrollInject: serial=") + QString::number(serial) +
                            QStringLiteral(", axis=") + ScrollAxisName(m_options.Axis) +
                            QStringLiteral(", direction=") + DirectionName(trailing ? 1 : -1) +
                            QStringLiteral(", wheelDelta=") + QString::number(wheelDelta) +
                            QStringLiteral(", cursor=(") + QString::number(cursor->x()) + QLatin1Char(',') +
                            QString::number(cursor->y()) + QLatin1Char(')'));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LongScroll.AutoScrollInject failed: ") + QString::fromUtf8(exception.what()));
    }
}

bool LegacyLongScrollSession::ShouldWaitForAutoScroll(qint64 now) const
{
    if (m_alignmentPending.load() || m_busy.load())
        return true;
    if (m_queue && m_queue->Count() > 0)
        return true;
    const LongScrollClock& clock = m_environment.Clock;
    const qint64 lastChange = m_lastScreenChange.load();
    const qint64 stationary = m_lastStationary.load();
    // An animating page must not stall the scroll.
    const bool animating = m_autoScrollEnabled.load() && stationary != 0 && stationary <= now &&
                           clock.ElapsedMs(stationary, now) <= StationaryFreshMs && stationary >= lastChange &&
                           stationary >= m_lastEstimate.load();
    if (!animating && lastChange != 0 && clock.ElapsedMs(lastChange, now) < ScreenSettleMs)
        return true;
    const qint64 lastInjection = m_lastInjectionTime.load();
    const qint64 reference = lastInjection != 0 ? lastInjection : m_lastResponseTime.load();
    if (m_injectionSerial.load() <= m_serialAtLastResponse.load())
        return false;
    return clock.ElapsedMs(reference, now) < AnswerWaitMs;
}

void LegacyLongScrollSession::MarkAutoScrollResponse()
{
    if (!m_autoScrollEnabled.load())
        return;
    const int serial = m_injectionSerial.load();
    m_serialAtLastResponse = serial;
    m_lastResponseTime = m_environment.Clock.Now();
    const int responses = ++m_autoScrollResponses;
    const int logCount = ++m_responseLogCount;
    if (Thinned(logCount, 5, 25))
        AppLogger::Info(QStringLiteral("LongScroll.AutoScrollResponse: count=") + QString::number(responses) +
                        QStringLiteral(", injectionSerial=") + QString::number(serial) + QStringLiteral(", total=") +
                        QString::number(CanvasLength()));
}

void LegacyLongScrollSession::SetAlignmentPending()
{
    m_alignmentPending = 1;
    qint64 expected = 0;
    m_alignmentPendingSince.compare_exchange_strong(expected, m_environment.Clock.Now());
}

void LegacyLongScrollSession::ClearAlignmentState()
{
    m_alignmentPending = 0;
    m_alignmentPendingSince = 0;
    ClearRealignmentHint();
}

} // namespace Ostrane::LongScroll
