#include "core/diagnostics/LeftClickSentinel.h"

#include "base/logging/AppLogger.h"
#include "platform/x11/X11RawButtonMonitor.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace Ostrane::Services {
namespace {

using Core::AppLogger;
using namespace std::chrono_literals;

constexpr auto ErrorPause = 500ms;

qint64 NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString HexWindow(quint64 window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}

class SentinelObserver;

struct SentinelState
{
    QMutex Lock; // start and the window judge
    bool Started = false;
    SwallowedClickDetector::Judge Judge;
    std::atomic<bool> StopRequested{false};
    std::atomic<qint64> LastOwnPress{SwallowedClickDetector::Never};
    std::atomic<std::shared_ptr<const QSet<quint64>>> Observed{std::make_shared<const QSet<quint64>>()};
    std::unique_ptr<QThread> Thread;     // UI thread only
    QPointer<SentinelObserver> Observer; // UI thread only
    QMutex MonitorLock;
    Platform::X11RawButtonMonitor* Monitor = nullptr; // while the thread waits on it
};

SentinelState& State()
{
    static SentinelState state;
    return state;
}

// UI thread: notes every left press any of the program's windows receives
// (handled or not, popups included: that press did reach the program) and
// publishes the windows whose presses are judged whenever a window appears,
// goes or changes its native window.
class SentinelObserver : public QObject
{
public:
    explicit SentinelObserver(QObject* parent)
        : QObject(parent)
    {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (watched->isWindowType() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                State().LastOwnPress.store(NowMs());
            break;
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            if (auto* window = qobject_cast<QWindow*>(watched)) {
                if (event->type() == QEvent::WindowBlocked)
                    m_blocked.insert(window);
                else
                    m_blocked.remove(window);
                Publish();
            }
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::PlatformSurface:
            if (watched->isWindowType())
                SchedulePublish();
            break;
        default:
            break;
        }
        return false;
    }

    // Once the window's change is complete, and once for a burst of them.
    void SchedulePublish()
    {
        if (m_publishQueued)
            return;
        m_publishQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_publishQueued = false;
                Publish();
            },
            Qt::QueuedConnection);
    }

    void Publish()
    {
        try {
            auto observed = std::make_shared<QSet<quint64>>();
            QSet<QWindow*> stillBlocked;
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (m_blocked.contains(window))
                    stillBlocked.insert(window);
                if (IsObservable(window) && !m_blocked.contains(window))
                    observed->insert(static_cast<quint64>(window->winId()));
            }
            m_blocked = stillBlocked;
            State().Observed.store(std::move(observed));
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("LeftClickSentinel.EnsureObservers 异常: ") +
                            QString::fromUtf8(error.what()));
        }
    }

private:
    // Ordinary windows only: menus, drop-downs and tooltips are popups.
    static bool IsObservable(const QWindow* window)
    {
        if (!window->handle() || !window->isVisible())
            return false;
        switch (window->type()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool:
        case Qt::SplashScreen:
            return true;
        default:
            return false;
        }
    }

    QSet<QWindow*> m_blocked; // windows a modal window keeps from input
    bool m_publishQueued = false;
};

// Report files of earlier versions on the desktop.
void RemoveDesktopLeftovers()
{
    try {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (desktop.isEmpty())
            return;
        int removed = 0;
        const QDir directory(desktop);
        for (const QString& name : directory.entryList({QStringLiteral("tamrix-leftclick-*.txt")}, QDir::Files)) {
            if (QFile::remove(directory.filePath(name)))
                ++removed;
        }
        if (removed > 0)
            AppLogger::Info(QStringLiteral("LeftClickSentinel: 已自动清理桌面遗留临时日志 ") +
                            QString::number(removed) + QStringLiteral(" 份"));
    } catch (...) {
    }
}

void LogArming(SwallowedClickDetector::Arming outcome, const PhysicalLeftPress& press)
{
    switch (outcome) {
    case SwallowedClickDetector::Arming::Armed:
        if (AppLogger::IsVerbose())
            AppLogger::Debug(QStringLiteral("LeftClickSentinel: 已布防 (") + QString::number(press.ScreenPoint.x()) +
                             u',' + QString::number(press.ScreenPoint.y()) + u')');
        break;
    case SwallowedClickDetector::Arming::NotOwnWindow:
        if (AppLogger::IsVerbose()) {
            const QString top = press.WindowsUnderPoint.isEmpty() ? QStringLiteral("root")
                                                                  : HexWindow(press.WindowsUnderPoint.constFirst());
            AppLogger::Debug(QStringLiteral("LeftClickSentinel: 不判定，按下点不在本进程窗口客户区（顶层 ") + top +
                             QStringLiteral("）"));
        }
        break;
    case SwallowedClickDetector::Arming::NotJudged:
        AppLogger::Debug(QStringLiteral("LeftClickSentinel: 不判定，该窗口的点击可穿透"));
        break;
    case SwallowedClickDetector::Arming::StaleState:
        AppLogger::Warn(QStringLiteral("LeftClickSentinel: 忽略一次疑似误报——物理按键位为陈旧状态（距上次系统输入 ") +
                        QString::number(press.IdleMs) + QStringLiteral("ms，无对应输入事件）"));
        break;
    }
}

void Report()
{
    try {
        AppLogger::Warn(QStringLiteral("LeftClickSentinel: 命中「左键在到达本进程前被吞」——现场报告=") +
                        QStringLiteral("仅内存日志（Release 未启用文件落盘）"));
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("LeftClickSentinel: 写现场报告失败: "), error);
    }
}

void PauseAfterError()
{
    const qint64 until = NowMs() + ErrorPause.count();
    while (!State().StopRequested.load() && NowMs() < until)
        QThread::msleep(20);
}

// The monitor Stop interrupts, for as long as the loop waits on it.
class PublishedMonitor
{
public:
    explicit PublishedMonitor(Platform::X11RawButtonMonitor* monitor)
    {
        QMutexLocker locker(&State().MonitorLock);
        State().Monitor = monitor;
    }
    ~PublishedMonitor()
    {
        QMutexLocker locker(&State().MonitorLock);
        State().Monitor = nullptr;
    }
    PublishedMonitor(const PublishedMonitor&) = delete;
    PublishedMonitor& operator=(const PublishedMonitor&) = delete;
};

// Sleeps until a raw press arrives, an armed press falls due or Stop: an
// idle desktop never wakes the thread.
void RunLoop(Platform::X11RawButtonMonitor::OpenResult& opened)
{
    RemoveDesktopLeftovers();
    if (!opened.Monitor) {
        AppLogger::Warn(QStringLiteral("LeftClickSentinel: 无法读取物理左键（") + opened.Error +
                        QStringLiteral("），本次运行不做检测"));
        return;
    }
    Platform::X11RawButtonMonitor& monitor = *opened.Monitor;
    const PublishedMonitor published(&monitor);
    SentinelState& state = State();
    SwallowedClickDetector detector;

    while (!state.StopRequested.load()) {
        try {
            std::optional<std::chrono::milliseconds> timeout;
            if (const std::optional<qint64> due = detector.DueAt())
                timeout = std::chrono::milliseconds(std::max<qint64>(*due - NowMs(), 0));
            const QList<Platform::RawLeftPress> presses = monitor.WaitForLeftPresses(timeout);
            const qint64 readAt = NowMs();
            if (monitor.IsBroken()) {
                AppLogger::Warn(QStringLiteral("LeftClickSentinel: 与 X 服务器的连接已断开，停止检测"));
                return;
            }
            for (const Platform::RawLeftPress& raw : presses) {
                const qint64 now = NowMs();
                PhysicalLeftPress press;
                press.ScreenPoint = raw.RootPoint;
                press.WindowsUnderPoint.reserve(raw.WindowStack.size());
                for (const quint32 window : raw.WindowStack)
                    press.WindowsUnderPoint.append(window);
                // A raw event is an input event itself, so the last input is
                // this press, read moments ago.
                press.IdleMs = now - readAt;
                press.LocalTime = QDateTime::currentDateTime();
                SwallowedClickDetector::Judge judge;
                {
                    QMutexLocker locker(&state.Lock);
                    judge = state.Judge;
                }
                const auto observed = state.Observed.load();
                LogArming(detector.Arm(press, *observed, judge, now), press);
            }
            switch (detector.Check(NowMs(), state.LastOwnPress.load())) {
            case SwallowedClickDetector::Verdict::Swallowed:
                Report();
                break;
            case SwallowedClickDetector::Verdict::Reached:
                AppLogger::Debug(QStringLiteral("LeftClickSentinel: 本进程已收到该次左键"));
                break;
            case SwallowedClickDetector::Verdict::Pending:
                break;
            }
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("LeftClickSentinel.Loop 异常: ") + QString::fromUtf8(error.what()));
            detector.Disarm();
            PauseAfterError();
        }
    }
}

} // namespace

void LeftClickSentinel::Start()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The observer filters the application's events, which only works from
    // the thread the application lives in.
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [] { Start(); }, Qt::QueuedConnection);
        return;
    }
    SentinelState& state = State();
    QMutexLocker locker(&state.Lock);
    if (state.Started)
        return;
    state.Started = true;
    if (!app || QGuiApplication::platformName() != u"xcb") {
        AppLogger::Warn(QStringLiteral("LeftClickSentinel: 仅在 X11 桌面上可用，未启动"));
        return;
    }
    auto* observer = new SentinelObserver(app);
    app->installEventFilter(observer);
    observer->Publish();
    state.Observer = observer;

    // Subscribed before Start returns, so no press after it goes unseen;
    // only the waiting happens on the sentinel's thread.
    auto opened = std::make_shared<Platform::X11RawButtonMonitor::OpenResult>(Platform::X11RawButtonMonitor::Open());
    state.Thread.reset(QThread::create([opened] { RunLoop(*opened); }));
    state.Thread->setObjectName(QStringLiteral("Tamrix.LeftClickSentinel"));
    state.Thread->start();
    AppLogger::Info(QStringLiteral("LeftClickSentinel: 已启动（物理按键状态 vs 本进程投递的分歧检测）"));
}

void LeftClickSentinel::Stop()
{
    SentinelState& state = State();
    state.StopRequested.store(true);
    {
        QMutexLocker locker(&state.MonitorLock);
        if (state.Monitor)
            state.Monitor->Interrupt();
    }
    if (state.Thread) {
        state.Thread->wait();
        state.Thread.reset();
    }
    delete state.Observer.data();
}

void LeftClickSentinel::SetWindowJudge(SwallowedClickDetector::Judge judge)
{
    SentinelState& state = State();
    QMutexLocker locker(&state.Lock);
    state.Judge = std::move(judge);
}

} // namespace Ostrane::Services
