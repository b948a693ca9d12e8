#include "services/recording/RecordFlow.h"

#include "base/logging/AppLogger.h"
#include "core/deps/DependencyGate.h"
#include "core/deps/DependencyManager.h"
#include "core/recording/DegradeReason.h"
#include "core/recording/RecordCountdown.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/BuiltinShortcutsStore.h"
#include "platform/input/HotKeyManager.h"
#include "platform/monitors/MonitorHelper.h"
#include "platform/session/SessionNotification.h"
#include "platform/x11/X11RawKeyWatchHook.h"
#include "platform/x11/X11RawMouseWatchHook.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <exception>
#include <optional>

namespace Ostrane::Services {

namespace {

using Core::AppLogger;
using Core::BuiltinShortcutsStore;
using Core::HotKeyManager;
using Core::RecordFlowOutcome;

// One outcome for any number of waiters; they resume from the event loop,
// never inside the completing call.
class FinishSource
{
public:
    FinishSource()
    {
        m_promise.start();
        m_future = m_promise.future();
    }
    void Complete(RecordFlowOutcome outcome)
    {
        if (m_done)
            return;
        m_done = true;
        m_promise.addResult(outcome);
        m_promise.finish();
    }
    QFuture<RecordFlowOutcome> Future() const { return m_future; }

private:
    QPromise<RecordFlowOutcome> m_promise;
    QFuture<RecordFlowOutcome> m_future;
    bool m_done = false;
};

// Read from any thread; written on the UI thread (set under FlowLock).
std::atomic_bool g_flowActive{false};

struct FlowState
{
    QMutex FlowLock;
    bool StartPending = false;
    bool SessionRunning = false;
    bool SessionPaused = false;
    bool Stopping = false;
    std::optional<Core::RecordingOptions> Options;
    std::shared_ptr<Core::IRecordingSession> Session;
    std::shared_ptr<IRecordOverlay> Overlay;
    std::shared_ptr<FinishSource> Finish;
    RecordFlow::Callback OnStarted;
    RecordFlow::Callback OnCancelled;
    RecordFlow::FailCallback OnFailOut;
    double DpiScale = 1.0;
    QStringList DegradeNotes;
    bool KeycapOn = false;
    bool RippleOn = false;
    std::unique_ptr<Platform::SessionNotification> SessionWatch;
    std::unique_ptr<HotKeyManager> StopKey;
    std::unique_ptr<HotKeyManager> PauseKey;
    std::unique_ptr<HotKeyManager> RestartKey;
    std::unique_ptr<Platform::X11RawKeyWatchHook> KeyboardHook;
    std::unique_ptr<Platform::X11RawMouseWatchHook> MouseHook;
    QSet<quint32> PressedKeys;
    std::optional<QRect> BoardRect;
    // 1 left, 2 right, 4 middle.
    quint32 MouseButtons = 0;
    bool AnnotationTyping = false;
    RecordFlowHost Host;
    bool HostSet = false;
};

FlowState& S()
{
    static FlowState state;
    return state;
}

RecordFlowHost& Host()
{
    FlowState& s = S();
    if (!s.HostSet) {
        s.HostSet = true;
        s.Host.Schedule = [](int delayMs, RecordFlowHost::Action action) {
            QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(action));
        };
        s.Host.VirtualScreen = [] { return Platform::MonitorHelper::GetVirtualScreenRect(); };
    }
    return s.Host;
}

void PostToUi(std::function<void()> action)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

QString DegradeName(int reason)
{
    static const QStringList names{QStringLiteral("MicLost"),        QStringLiteral("SystemAudioLost"),
                                   QStringLiteral("DiskLow"),        QStringLiteral("ScreenLocked"),
                                   QStringLiteral("CaptureStalled"), QStringLiteral("EngineFallback")};
    return reason >= 0 && reason < names.size() ? names[reason] : QString::number(reason);
}

QString RegionText(const QRect& r)
{
    return QStringLiteral("{X=%1,Y=%2,Width=%3,Height=%4}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void DisposeSession(const std::shared_ptr<Core::IRecordingSession>& session, bool abort)
{
    if (!session)
        return;
    try {
        if (abort)
            session->Abort();
        session->Dispose();
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("RecordFlow: 释放录制会话失败"), error);
    }
}

void CompleteFinish(RecordFlowOutcome outcome)
{
    if (S().Finish)
        S().Finish->Complete(outcome);
}

std::unique_ptr<HotKeyManager> RegisterRecordKey(const QMap<QString, BuiltinShortcutsStore::BuiltinShortcut>& map,
                                                 const QString& shortcutId, quint32 hotkeyId,
                                                 std::function<void()> action)
{
    const auto found = map.constFind(shortcutId);
    if (found == map.constEnd())
        return {};
    const BuiltinShortcutsStore::BuiltinShortcut& shortcut = *found;
    const quint32 virtualKey = BuiltinShortcutsStore::VirtualKeyOf(shortcut.Key);
    if (virtualKey == 0) {
        AppLogger::Warn(QStringLiteral("RecordFlow: 「") + shortcut.Name +
                        QStringLiteral("」绑的键换算不出 Win32 键码，本次不注册"));
        return {};
    }
    auto manager = std::make_unique<HotKeyManager>([action] { PostToUi(action); }, qint32(hotkeyId));
    if (manager->Register(BuiltinShortcutsStore::WinModifiersOf(shortcut.Modifiers), virtualKey)) {
        AppLogger::Info(QStringLiteral("RecordFlow: 已注册录制期热键「") + shortcut.Name + QStringLiteral("」= ") +
                        BuiltinShortcutsStore::Format(shortcut));
        return manager;
    }
    AppLogger::Warn(QStringLiteral("RecordFlow: 「") + shortcut.Name +
                    QStringLiteral("」热键注册失败（已被系统或其他软件占用），错误码: ") +
                    QString::number(manager->LastError()));
    manager->Dispose();
    return {};
}

} // namespace

void RecordFlow::SetHost(RecordFlowHost host)
{
    RecordFlowHost& current = Host();
    if (!host.Schedule)
        host.Schedule = std::move(current.Schedule);
    if (!host.VirtualScreen)
        host.VirtualScreen = std::move(current.VirtualScreen);
    current = std::move(host);
}

bool RecordFlow::IsRunning()
{
    return g_flowActive.load();
}

void RecordFlow::Begin(const Core::RecordingOptions& options, double scale, Callback onStarted, Callback onCancelled,
                       FailCallback onFailOut)
{
    FlowState& s = S();
    {
        QMutexLocker lock(&s.FlowLock);
        if (g_flowActive.load())
            return;
        g_flowActive = true;
    }
    if (options.Engine == Core::RecordEngine::Ffmpeg)
        EnsureFfmpegGuidance();

    const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
    s.Options = options;
    s.RippleOn = settings->RecLastVisRipple.value_or(settings->RecVisRipple) && options.DrawMouse;
    s.KeycapOn = settings->RecLastVisKeycap.value_or(settings->RecVisKeycap);
    s.DpiScale = scale > 0 ? scale : 1.0;
    s.StartPending = true;
    s.Stopping = false;
    s.DegradeNotes.clear();
    s.PressedKeys.clear();
    s.BoardRect.reset();
    s.AnnotationTyping = false;
    s.Finish = std::make_shared<FinishSource>();
    s.OnStarted = std::move(onStarted);
    s.OnCancelled = std::move(onCancelled);
    s.OnFailOut = std::move(onFailOut);

    if (s.Overlay)
        CloseOverlay();

    RecordFlowHost& host = Host();
    if (!host.CreateOverlay) {
        // Nothing to record with before the application wired the windows.
        AppLogger::Error(QStringLiteral("RecordFlow: 录制窗口未接线，无法开录"));
        g_flowActive = false;
        CompleteFinish(RecordFlowOutcome::Failed);
        FailOut(QStringLiteral("录制引擎启动失败"));
        return;
    }
    std::shared_ptr<IRecordOverlay> overlay = host.CreateOverlay();
    const QRect virtualScreen = host.VirtualScreen ? host.VirtualScreen() : options.Region;
    overlay->Setup(options.Region, virtualScreen, s.DpiScale);
    // An overlay left over from an earlier flow (under its preview) no
    // longer drives the flow.
    const std::weak_ptr<IRecordOverlay> weak = overlay;
    const auto current = [weak] {
        const auto locked = weak.lock();
        return locked && locked == S().Overlay;
    };
    RecordOverlayEvents events;
    events.CountdownFinished = [current] {
        if (current())
            StartSession();
    };
    events.CountdownCancelRequested = [current] {
        if (current())
            CancelBeforeStart();
    };
    events.PauseToggleRequested = [current] {
        if (current())
            TogglePause();
    };
    events.CompleteRequested = [current] {
        if (current())
            StopForComplete();
    };
    events.RestartRequested = [current] {
        if (current())
            RestartRecording();
    };
    events.FxChanged = [current](bool keycapOn, bool rippleOn) {
        if (current())
            SetFxState(keycapOn, rippleOn);
    };
    events.AnnotationModeChanged = [current] {
        if (current())
            SyncAnnotationBoardRect();
    };
    events.AnnotationTypingChanged = [current](bool typing) {
        if (current())
            S().AnnotationTyping = typing;
    };
    overlay->Wire(std::move(events));
    s.Overlay = overlay;
    overlay->Show();

    InstallKeyboardHook();
    if (s.RippleOn)
        InstallMouseHook();
    RunCountdownOrStart();

    AppLogger::Info(QStringLiteral("RecordFlow: 会话启动。Region=") + RegionText(options.Region) +
                    QStringLiteral(" Preset=") + options.EffectivePresetId() + QStringLiteral(" Audio=") +
                    Core::AudioLayoutName(options.Audio) + QStringLiteral(" Countdown=") +
                    QString::number(options.CountdownSec));
}

void RecordFlow::EnsureFfmpegGuidance()
{
    try {
        if (!Core::DependencyManager::IsReady(QStringLiteral("ffmpeg"))) {
            Core::DependencyGate::KickOff(QStringLiteral("ffmpeg"));
            AppLogger::Info(QStringLiteral("RecordFlow: FFmpeg 缺失，已开运行组件进度卡就地下载"));
        }
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordFlow: FFmpeg 组件卡唤起失败（不阻断录制）：") +
                        QString::fromUtf8(error.what()));
    }
}

void RecordFlow::RunCountdownOrStart()
{
    FlowState& s = S();
    if (!s.Options || s.Options->CountdownSec <= 0) {
        Host().Schedule(StartDelayMs, [] { StartSession(); });
        return;
    }
    if (s.Overlay)
        s.Overlay->StartCountdown(s.Options->CountdownSec);
}

void RecordFlow::StartSession()
{
    FlowState& s = S();
    if (!s.StartPending)
        return;
    if (!s.Options) {
        CancelBeforeStart();
        return;
    }
    std::shared_ptr<Core::IRecordingSession> session;
    try {
        if (s.Overlay)
            s.Overlay->EnsureControlBarCreated();
        // Dropped from whichever thread lets go last; deleted on its own.
        session = std::shared_ptr<Core::IRecordingSession>(
            new Core::RecordingSessionFactory::SelectedRecordingSession(*s.Options, Host().Engines),
            [](Core::IRecordingSession* doomed) { doomed->deleteLater(); });
        Core::IRecordingSession* const raw = session.get();
        QObject* const ui = QCoreApplication::instance();
        const auto live = [raw] { return S().Session.get() == raw; };
        QObject::connect(
            raw, &Core::IRecordingSession::ProgressChanged, ui,
            [live](qint64 elapsedMs) {
                if (live() && S().Overlay)
                    S().Overlay->SetElapsed(std::chrono::milliseconds(elapsedMs));
            },
            Qt::QueuedConnection);
        QObject::connect(
            raw, &Core::IRecordingSession::PauseStateChanged, ui,
            [live](bool paused) {
                if (!live())
                    return;
                S().SessionPaused = paused;
                if (S().Overlay)
                    S().Overlay->SetPaused(paused);
            },
            Qt::QueuedConnection);
        QObject::connect(
            raw, &Core::IRecordingSession::Degraded, ui,
            [live](Core::DegradeReason reason, const QString& detail) {
                if (live())
                    OnDegraded(int(reason), detail);
            },
            Qt::QueuedConnection);
        QObject::connect(
            raw, &Core::IRecordingSession::Completed, ui,
            [live](const QString& path, double durationSec) {
                if (live())
                    OnCompleted(path, durationSec);
            },
            Qt::QueuedConnection);
        QObject::connect(
            raw, &Core::IRecordingSession::Failed, ui,
            [live](const QString& message) {
                if (live())
                    OnFailed(message);
            },
            Qt::QueuedConnection);

        QString error;
        if (session->Start(error)) {
            s.Session = session;
            s.StartPending = false;
            s.SessionRunning = true;
            s.SessionPaused = false;
            s.Stopping = false;
            if (s.Overlay)
                s.Overlay->EnterRecording(Core::AppSettings::Current()->RecShowBadge, s.KeycapOn, s.RippleOn);
            RegisterPauseStopHotkeys();
            StartSessionWatch();
            if (Host().NotifyRecordState)
                Host().NotifyRecordState(true);
            AppLogger::Info(QStringLiteral("RecordFlow: 录制已开始。Master=") + session->MasterMp4Path());
            if (const Callback started = std::exchange(s.OnStarted, {}))
                started();
            return;
        }

        DisposeSession(session, true);
        session.reset();
        s.StartPending = false;
        CloseOverlay();
        TeardownInfra();
        g_flowActive = false;
        QString message = error.isEmpty() ? QStringLiteral("录制引擎启动失败") : error;
        AppLogger::Warn(QStringLiteral("RecordFlow: 启动失败：") + message);
        if (message.contains(QStringLiteral("ffmpeg"), Qt::CaseInsensitive))
            message += QStringLiteral("\n未检测到 FFmpeg，可在「设置 → 运行组件」中下载安装。");
        CompleteFinish(RecordFlowOutcome::Failed);
        FailOut(message);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("RecordFlow: 启动录制异常"), exception);
        const QString message = QStringLiteral("录制启动异常：") + QString::fromUtf8(exception.what());
        if (s.StartPending) {
            if (session && s.Session != session)
                DisposeSession(session, true);
            CancelBeforeStart();
        } else {
            // The engine runs already: the cancel path would leave it recording.
            DisposeSession(std::exchange(s.Session, {}), true);
            s.SessionRunning = false;
            CloseOverlay();
            TeardownInfra();
            g_flowActive = false;
            CompleteFinish(RecordFlowOutcome::Failed);
        }
        FailOut(message);
    }
}

void RecordFlow::FailOut(const QString& message)
{
    if (const FailCallback failOut = std::exchange(S().OnFailOut, {})) {
        failOut(message);
        return;
    }
    if (Host().ShowToast)
        Host().ShowToast(QStringLiteral("录屏未能重新起跑：") + message);
}

void RecordFlow::CancelBeforeStart()
{
    FlowState& s = S();
    if (!s.StartPending)
        return;
    s.StartPending = false;
    CloseOverlay();
    TeardownInfra();
    g_flowActive = false;
    CompleteFinish(RecordFlowOutcome::Abandoned);
    AppLogger::Info(QStringLiteral("RecordFlow: 倒计时取消，回到截图界面"));
    if (const Callback cancelled = std::exchange(s.OnCancelled, {}))
        cancelled();
}

void RecordFlow::RequestComplete()
{
    if (!IsRunning())
        return;
    PostToUi([] {
        FlowState& s = S();
        if (s.StartPending) {
            if (s.Overlay)
                s.Overlay->RequestCountdownCancel();
            return;
        }
        StopForComplete();
    });
}

void RecordFlow::TogglePause()
{
    FlowState& s = S();
    if (!s.Session || !s.SessionRunning || s.Stopping)
        return;
    if (s.Session->IsPaused())
        s.Session->Resume();
    else
        s.Session->Pause();
}

void RecordFlow::StopForComplete()
{
    FlowState& s = S();
    if (!s.Session || !s.SessionRunning || s.Stopping)
        return;
    s.Stopping = true;
    if (s.Overlay) {
        s.Overlay->ClearKeyEffects();
        s.Overlay->SetFinishing();
    }
    std::shared_ptr<Core::IRecordingSession> session = s.Session;
    QThreadPool::globalInstance()->start([session] {
        try {
            session->Stop();
        } catch (const std::exception& error) {
            const QString message = QStringLiteral("停止失败：") + QString::fromUtf8(error.what());
            Core::IRecordingSession* const raw = session.get();
            PostToUi([raw, message] {
                if (S().Session.get() == raw)
                    OnFailed(message);
            });
        }
    });
}

void RecordFlow::RestartRecording()
{
    FlowState& s = S();
    if (!s.Session || !s.SessionRunning || s.Stopping)
        return;
    DisposeSession(std::exchange(s.Session, {}), true);
    s.SessionRunning = false;
    s.StartPending = true;
    s.DegradeNotes.clear();
    s.PressedKeys.clear();
    s.OnStarted = {};
    s.OnCancelled = {};
    s.OnFailOut = {};
    UnregisterPauseStopHotkeys();
    StopSessionWatch();
    if (Host().NotifyRecordState)
        Host().NotifyRecordState(false);
    if (s.Overlay)
        s.Overlay->PrepareForRestart();
    RunCountdownOrStart();
    AppLogger::Info(QStringLiteral("RecordFlow: 已作废本段并重跑开录倒计时。Countdown=") +
                    QString::number(s.Options ? s.Options->CountdownSec : 0));
}

void RecordFlow::OnDegraded(int reason, const QString& detail)
{
    FlowState& s = S();
    s.DegradeNotes.append(DegradeName(reason) + QStringLiteral("：") + detail);
    if (!s.Overlay)
        return;
    if (s.DegradeNotes.size() == 1)
        s.Overlay->NotifyDegrade(s.DegradeNotes.first());
    else
        s.Overlay->NotifyDegrade(s.DegradeNotes.first() + QStringLiteral("（另有 ") +
                                 QString::number(s.DegradeNotes.size() - 1) +
                                 QStringLiteral(" 项降级，悬停徽标查看）"));
}

void RecordFlow::OnCompleted(const QString& masterPath, double durationSec)
{
    FlowState& s = S();
    const std::shared_ptr<Core::IRecordingSession> session = std::exchange(s.Session, {});
    RecordPreviewRequest request;
    request.WindowsEngine =
        (session ? session->Engine() : (s.Options ? s.Options->Engine : Core::RecordEngine::Auto)) ==
        Core::RecordEngine::Windows;
    request.MasterSize = session ? session->MasterSizePx() : QSize();
    DisposeSession(session, false);
    TeardownInfra();
    s.SessionRunning = false;
    g_flowActive = false;
    CompleteFinish(RecordFlowOutcome::Completed);
    AppLogger::Info(QStringLiteral("RecordFlow: 录制完成，时长 ") + FormatRecordDuration(durationSec) +
                    QStringLiteral("，母带 ") + masterPath);

    request.MasterPath = masterPath;
    request.SessionDir = masterPath.isEmpty() ? QString() : QFileInfo(masterPath).absolutePath();
    request.DurationSec = durationSec;
    request.DpiScale = s.DpiScale;
    request.PresetId = s.Options ? s.Options->EffectivePresetId() : QString();
    request.Rect = s.Options ? s.Options->Region : QRect();
    ShowPreviewSticker(request);
}

void RecordFlow::ShowPreviewSticker(const RecordPreviewRequest& given)
{
    FlowState& s = S();
    RecordPreviewRequest request = given;
    if (request.Rect.width() < 2 || request.Rect.height() < 2) {
        const QRect screen = Host().VirtualScreen ? Host().VirtualScreen() : QRect(0, 0, 640, 360);
        request.Rect = QRect(0, 0, 640, 360);
        request.Rect.moveCenter(screen.center());
    }
    const std::shared_ptr<IRecordOverlay> overlay = s.Overlay;
    try {
        if (!Host().ShowPreview)
            throw std::runtime_error("no preview sticker");
        const std::weak_ptr<IRecordOverlay> weak = overlay;
        Host().ShowPreview(request, overlay, [weak] {
            const std::shared_ptr<IRecordOverlay> own = weak.lock();
            if (!own)
                return;
            if (own == S().Overlay)
                CloseOverlay();
            else
                own->CloseOverlay();
        });
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("RecordFlow: 预览贴图拉起失败"), error);
        CloseOverlay();
        if (Host().ShowToast)
            Host().ShowToast(QStringLiteral("预览窗口拉起失败，母带仍在临时目录：") + request.MasterPath);
    }
}

void RecordFlow::OnFailed(const QString& message)
{
    FlowState& s = S();
    DisposeSession(std::exchange(s.Session, {}), false);
    CloseOverlay();
    TeardownInfra();
    s.SessionRunning = false;
    g_flowActive = false;
    CompleteFinish(RecordFlowOutcome::Failed);
    AppLogger::Warn(QStringLiteral("RecordFlow: 录制失败：") + message);
    if (Host().ShowToast)
        Host().ShowToast(QStringLiteral("录制失败：") + message);
}

void RecordFlow::CloseOverlay()
{
    FlowState& s = S();
    s.BoardRect.reset();
    s.AnnotationTyping = false;
    if (const std::shared_ptr<IRecordOverlay> overlay = std::exchange(s.Overlay, {}))
        overlay->CloseOverlay();
}

void RecordFlow::TeardownInfra()
{
    UnregisterPauseStopHotkeys();
    S().KeyboardHook.reset();
    UninstallMouseHook();
    S().PressedKeys.clear();
    StopSessionWatch();
    if (Host().NotifyRecordState)
        Host().NotifyRecordState(false);
}

void RecordFlow::StartSessionWatch()
{
    FlowState& s = S();
    if (s.SessionWatch)
        return;
    try {
        s.SessionWatch = std::make_unique<Platform::SessionNotification>();
        if (!s.SessionWatch->IsRegistered())
            AppLogger::Warn(QStringLiteral("RecordFlow: WTSRegisterSessionNotification 失败，本段录制无锁屏自动暂停"));
        QObject::connect(
            s.SessionWatch.get(), &Platform::SessionNotification::SessionLocked, QCoreApplication::instance(),
            [] {
                if (S().Session && S().SessionRunning)
                    S().Session->AutoPause();
            },
            Qt::QueuedConnection);
    } catch (const std::exception& error) {
        s.SessionWatch.reset();
        AppLogger::Warn(QStringLiteral("RecordFlow: 锁屏监听启动失败（不阻断录制）：") +
                        QString::fromUtf8(error.what()));
    }
}

void RecordFlow::StopSessionWatch()
{
    if (const std::unique_ptr<Platform::SessionNotification> watch = std::exchange(S().SessionWatch, {}))
        watch->Dispose();
}

void RecordFlow::RegisterPauseStopHotkeys()
{
    FlowState& s = S();
    if (s.StopKey || s.PauseKey || s.RestartKey)
        return;
    try {
        const auto map = BuiltinShortcutsStore::LoadGroupMap(QStringLiteral("record"));
        s.StopKey = RegisterRecordKey(map, QStringLiteral("record.stop"), StopHotkeyId, [] { StopForComplete(); });
        s.PauseKey = RegisterRecordKey(map, QStringLiteral("record.pause"), PauseHotkeyId, [] { TogglePause(); });
        s.RestartKey =
            RegisterRecordKey(map, QStringLiteral("record.restart"), RestartHotkeyId, [] { RestartRecording(); });
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordFlow: 临时热键注册失败（不阻断录制）：") +
                        QString::fromUtf8(error.what()));
        UnregisterPauseStopHotkeys();
    }
}

void RecordFlow::UnregisterPauseStopHotkeys()
{
    FlowState& s = S();
    for (std::unique_ptr<HotKeyManager>* key : {&s.StopKey, &s.PauseKey, &s.RestartKey}) {
        if (const std::unique_ptr<HotKeyManager> manager = std::exchange(*key, {}))
            manager->Dispose();
    }
}

int RecordFlow::RegisteredHotkeyCount()
{
    const FlowState& s = S();
    return int(bool(s.StopKey)) + int(bool(s.PauseKey)) + int(bool(s.RestartKey));
}

void RecordFlow::InstallKeyboardHook()
{
    FlowState& s = S();
    if (s.KeyboardHook)
        return;
    try {
        auto hook = std::make_unique<Platform::X11RawKeyWatchHook>(
            [](quint32 virtualKey, bool down) { PostToUi([virtualKey, down] { OnKeyEvent(virtualKey, down); }); });
        if (const quint32 error = hook->Start(); error != 0) {
            AppLogger::Warn(QStringLiteral("RecordFlow: 键盘监听启动失败（不阻断录制），错误码: ") +
                            QString::number(error));
            return;
        }
        s.KeyboardHook = std::move(hook);
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("RecordFlow: 键盘监听启动失败（不阻断录制）：") +
                        QString::fromUtf8(error.what()));
    }
}

void RecordFlow::InstallMouseHook()
{
    FlowState& s = S();
    if (s.MouseHook)
        return;
    Platform::X11RawMouseWatchHook::InstallResult installed = Platform::X11RawMouseWatchHook::Install(
        [](const Platform::MouseHookEvent& event) { PostToUi([event] { OnMouseEvent(event); }); });
    if (!installed.Hook) {
        AppLogger::Warn(QStringLiteral("RecordFlow: 鼠标监听启动失败（不阻断录制）：") + installed.Error);
        return;
    }
    s.MouseHook = std::move(installed.Hook);
}

void RecordFlow::UninstallMouseHook()
{
    FlowState& s = S();
    s.MouseButtons = 0;
    s.MouseHook.reset();
}

void RecordFlow::SetFxState(bool keycapOn, bool rippleOn)
{
    FlowState& s = S();
    s.KeycapOn = keycapOn;
    s.RippleOn = rippleOn;
    if (rippleOn) {
        InstallMouseHook();
    } else {
        UninstallMouseHook();
        if (s.Overlay)
            s.Overlay->ClearMouseEffects();
    }
    if (!keycapOn) {
        s.PressedKeys.clear();
        PostToUi([] {
            if (S().Overlay)
                S().Overlay->ClearKeyEffects();
        });
    }
}

void RecordFlow::SyncAnnotationBoardRect()
{
    FlowState& s = S();
    if (s.Overlay && s.Overlay->ActiveMode() != 0) {
        s.BoardRect = s.Overlay->Selection();
        return;
    }
    s.BoardRect.reset();
    s.AnnotationTyping = false;
}

void RecordFlow::OnKeyEvent(quint32 virtualKey, bool down)
{
    FlowState& s = S();
    if (!g_flowActive.load())
        return;
    constexpr quint32 Delete = 46;
    constexpr quint32 Escape = 27;
    // Keyboards report the left or right Ctrl, seldom the generic one.
    const bool ctrlHeld = s.PressedKeys.contains(17) || s.PressedKeys.contains(162) || s.PressedKeys.contains(163);
    if (down && virtualKey == Delete && ctrlHeld)
        RequestComplete();
    if (down && virtualKey == Escape) {
        if (s.StartPending) {
            PostToUi([] {
                if (S().Overlay)
                    S().Overlay->RequestCountdownCancel();
            });
        } else if (s.BoardRect) {
            PostToUi([] {
                if (S().Overlay)
                    S().Overlay->LeaveAnnotationTool();
            });
        }
    }
    if (s.KeycapOn && s.SessionRunning && down) {
        s.PressedKeys.insert(virtualKey);
        const QString text = BuildKeyDisplayText(virtualKey);
        if (!text.isEmpty() && !s.AnnotationTyping)
            PostToUi([text] {
                if (S().Overlay)
                    S().Overlay->ShowKeycap(text);
            });
        return;
    }
    if (!down)
        s.PressedKeys.remove(virtualKey);
}

bool RecordFlow::IsPointOnAnnotationBoard(const QPoint& screen)
{
    const std::optional<QRect>& board = S().BoardRect;
    return board && board->contains(screen);
}

void RecordFlow::OnMouseEvent(const Platform::MouseHookEvent& event)
{
    using Platform::MouseHookEvent;
    FlowState& s = S();
    if (!g_flowActive.load() || !s.SessionRunning || !s.RippleOn)
        return;
    // Drawing on the board is the user's annotation, not a click to show.
    if (IsPointOnAnnotationBoard(event.Point))
        return;
    const QPoint point = event.Point;
    const auto press = [&](quint32 bit, int button) {
        s.MouseButtons |= bit;
        PostToUi([point, button] {
            if (S().Overlay)
                S().Overlay->TriggerMouseDown(point, button);
        });
    };
    const auto release = [&](quint32 bit, int button) {
        s.MouseButtons &= ~bit;
        PostToUi([point, button] {
            if (S().Overlay)
                S().Overlay->TriggerMouseUp(point, button);
        });
    };
    switch (event.Message) {
    case MouseHookEvent::WmMouseMove:
        if (s.MouseButtons != 0)
            PostToUi([point] {
                if (S().Overlay)
                    S().Overlay->TriggerMouseMove(point);
            });
        return;
    case MouseHookEvent::WmLButtonDown:
    case MouseHookEvent::WmLButtonDblClk:
        press(1, 0);
        return;
    case MouseHookEvent::WmLButtonUp:
        release(1, 0);
        return;
    case MouseHookEvent::WmRButtonDown:
        press(2, 1);
        return;
    case MouseHookEvent::WmRButtonUp:
        release(2, 1);
        return;
    case MouseHookEvent::WmMButtonDown:
        press(4, 2);
        return;
    case MouseHookEvent::WmMButtonUp:
        release(4, 2);
        return;
    case MouseHookEvent::WmMouseWheel: {
        const bool up = qint16(event.MouseData >> 16) > 0;
        PostToUi([point, up] {
            if (S().Overlay)
                S().Overlay->TriggerMouseWheel(point, up);
        });
        return;
    }
    default:
        return;
    }
}

void RecordFlow::RememberFxChoice(bool keycapOn, bool rippleOn)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    try {
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
        if (settings->RecLastVisKeycap == keycapOn && settings->RecLastVisRipple == rippleOn)
            return;
        settings->RecLastVisKeycap = keycapOn;
        settings->RecLastVisRipple = rippleOn;
        if (!settings->Save())
            return; // Save has logged why
        AppLogger::Info(QStringLiteral("RecordFlow: 键鼠特效记为上次使用 键帽=") + flag(keycapOn) +
                        QStringLiteral(" 涟漪=") + flag(rippleOn));
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("RecordFlow: 键鼠特效未能保存为上次使用"), error);
    }
}

QCoro::Task<Core::RecordFlowOutcome> RecordFlow::WaitFinishAsync()
{
    const std::shared_ptr<FinishSource> finish = S().Finish;
    if (!finish)
        co_return RecordFlowOutcome::Failed;
    QFuture<RecordFlowOutcome> future = finish->Future();
    const RecordFlowOutcome outcome = co_await future;
    co_return outcome;
}

QString FormatRecordDuration(double seconds)
{
    qint64 ticks = qint64(std::llround(seconds * 1e7));
    const bool negative = ticks < 0;
    if (negative)
        ticks = -ticks;
    const qint64 fraction = ticks % 10000000;
    qint64 totalSeconds = ticks / 10000000;
    const qint64 days = totalSeconds / 86400;
    totalSeconds %= 86400;
    QString text = negative ? QStringLiteral("-") : QString();
    if (days > 0)
        text += QString::number(days) + QLatin1Char('.');
    text += QStringLiteral("%1:%2:%3")
                .arg(totalSeconds / 3600, 2, 10, QLatin1Char('0'))
                .arg((totalSeconds / 60) % 60, 2, 10, QLatin1Char('0'))
                .arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
    if (fraction > 0)
        text += QStringLiteral(".%1").arg(fraction, 7, 10, QLatin1Char('0'));
    return text;
}

} // namespace Ostrane::Services
