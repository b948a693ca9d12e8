#include "app/App.h"

#include "app/AdminModeCoordinator.h"
#include "app/AppActionEditorShell.h"
#include "app/AppScriptEnv.h"
#include "app/AutostartCoordinator.h"
#include "app/CommandIpc.h"
#include "app/ElevationHelper.h"
#include "app/Program.h"
#include "app/capture/CaptureEntry.h"
#include "app/memory/IdleOcrRelease.h"
#include "app/memory/MemoryCleanup.h"
#include "app/pin/ClipboardPin.h"
#include "app/tooltips/ToolTipHold.h"
#include "app/tray/TrayIconController.h"
#include "app/tray/TrayMenuModel.h"
#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "base/logging/StartupProfiler.h"
#include "base/util/ExceptionText.h"
#include "core/actions/ActionKeyboardBinding.h"
#include "core/actions/ActionMouseBinding.h"
#include "core/actions/ActionStepCatalog.h"
#include "core/actions/ActionsStore.h"
#include "core/capture/BitmapConversion.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/capture/selection/SelectionHistory.h"
#include "core/cloudsync/CloudAutoSyncService.h"
#include "core/deps/DependencyManager.h"
#include "core/diagnostics/LeftClickSentinel.h"
#include "core/diagnostics/UiStallWatchdog.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/recording/FfmpegLocator.h"
#include "core/recording/RecordPresets.h"
#include "core/recording/TempSpace.h"
#include "core/scripting/ScriptExecutor.h"
#include "core/settings/AppSettings.h"
#include "core/statistics/UsageStatistics.h"
#include "core/update/UpdateService.h"
#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollSession.h"
#include "platform/appearance/SystemColorSchemeWatcher.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/gestures/MouseActionGesture.h"
#include "platform/input/HotKeyManager.h"
#include "platform/messaging/MessageOnlyWindow.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/InvalidOperationError.h"
#include "platform/windows/WindowPresentationHelper.h"
#include "services/ai/AiVisionEntry.h"
#include "services/capture/CaptureAutoOcrService.h"
#include "services/capture/CaptureFeatureFlows.h"
#include "services/capture/CaptureSession.h"
#include "services/gestures/GlobalMouseActionService.h"
#include "services/recording/RecordFlow.h"
#include "services/sticker/StickerArchiveStore.h"
#include "services/sticker/StickerTextBackfillService.h"
#include "services/translation/TranslationFlow.h"
#include "themes/ApplicationPalette.h"
#include "themes/OztStyle.h"
#include "themes/ThemeResolver.h"
#include "windows/ai/AiPromptInputWindows.h"
#include "windows/ai/AiVisionWindows.h"
#include "windows/capture/CaptureFeatureWindows.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/deps/DepProgressCards.h"
#include "windows/history/CaptureHistoryWindow.h"
#include "windows/longscroll/LongScrollControlWindow.h"
#include "windows/recording/RecordFlowWindows.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/sticker/StickerRegistry.h"
#include "windows/sticker/StickerRestoreService.h"
#include "windows/sticker/StickerToastWindow.h"
#include "windows/sticker/StickerWindow.h"
#include "windows/translation/TranslationFlowWindows.h"
#include "windows/update/UpdateWindow.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <exception>

namespace Ostrane::App {
namespace {

using Core::AppLogger;
using Platform::UiDispatcher;
using Priority = Platform::UiDispatcher::Priority;

const QString ActionPrefix = QStringLiteral("action:");
// CapsLock, Tab and Space held as modifiers.
constexpr quint32 LeadKeyMask = 0x70000;

QString MessageOf(const std::exception& exception)
{
    return QString::fromUtf8(exception.what());
}

// Runs one shutdown step; a failure is logged and the next step still runs.
template<class Step> void ShutdownStep(const QString& failureText, bool withException, Step&& step)
{
    try {
        step();
    } catch (const std::exception& exception) {
        if (withException)
            AppLogger::Error(failureText, exception);
        else
            AppLogger::Warn(failureText + MessageOf(exception));
    } catch (...) {
        AppLogger::Error(failureText);
    }
}

} // namespace

App::App(QObject* parent)
    : QObject(parent)
{
    // Stickers that close during the shutdown leave the session file alone.
    Services::StickerArchiveStore::SetExitingProbe([] { return IsExiting(); });
    Windows::DepProgressCards::Install(std::make_shared<Windows::DepProgressCards>([guard = QPointer<App>(this)] {
        if (guard)
            guard->OpenSettingsDeps();
    }));
    Services::TranslationFlow::SetWindows(std::make_shared<Windows::TranslationFlowWindows>());
    Services::AiVisionEntry::SetWindows(std::make_shared<Windows::AiVisionWindows>());
    Services::AiVisionEntry::SetPromptInput(std::make_shared<Windows::AiPromptInputWindows>());
    Services::CaptureFeatureFlows::SetWindows(std::make_shared<Windows::CaptureFeatureWindows>());
    m_memoryCleanup = std::make_unique<MemoryCleanup>([this] { return CaptureRunning(); });
    m_idleOcrRelease = new IdleOcrRelease(
        [] { return !Windows::StickerRegistry::Open().isEmpty(); }, [this] { return CaptureRunning(); },
        MemoryCleanupPoster(QStringLiteral("OcrQuietEvict")), IdleOcrRelease::DefaultGrace, this);
    Windows::StickerRegistry::SetMemoryFreedHandler([guard = QPointer<App>(this)](const QString& reason) {
        if (!guard)
            return;
        guard->RequestMemoryCleanup(reason);
        if (reason == u"StickerClosed")
            guard->m_idleOcrRelease->Arm();
    });
    // Told on the run's thread.
    Core::Capture::PaddleOcrService::SetRunEndedHandler([guard = QPointer<App>(this)] {
        UiDispatcher::Post(Priority::Background, [guard] {
            if (!guard)
                return;
            guard->RequestMemoryCleanup(QStringLiteral("OcrRunEnded"));
            guard->m_idleOcrRelease->Arm();
        });
    });
    CreateCaptureEntry();
    CreateClipboardPin();
    // The overlay's toolbar-settings button, after it has cancelled the capture.
    Windows::CaptureWindow::SetToolbarSettingsOpener(
        [this] { ShowSettingsWindow(false, Windows::SettingsPage::Toolbar); });
}

void App::CreateClipboardPin()
{
    ClipboardPin::Shell shell;
    shell.PinCaptureSelection = [this] {
        if (!CaptureOverlayVisible())
            return false;
        m_captureEntry->ActiveCaptureSession()->Window()->RaiseStickerRequested();
        return true;
    };
    m_clipboardPin = std::make_unique<ClipboardPin>(std::move(shell));
}

bool App::CaptureOverlayVisible() const
{
    const Services::CaptureSession* session = m_captureEntry ? m_captureEntry->ActiveCaptureSession() : nullptr;
    return session && session->Window() && session->Window()->IsOverlayVisible();
}

void App::HandleQuickSticker()
{
    m_clipboardPin->HandleQuickSticker();
}

QCoro::Task<void> App::GrabSelectedTextThenPinAsync()
{
    return m_clipboardPin->GrabSelectedTextThenPinAsync();
}

void App::PinFromClipboardContent()
{
    m_clipboardPin->PinFromClipboardContent();
}

void App::ShowStickerFromClipboardText(const QString& text, const std::optional<QString>& html)
{
    m_clipboardPin->ShowStickerFromClipboardText(text, html);
}

bool App::TextGrabRunning() const
{
    return m_clipboardPin->TextGrabRunning();
}

void App::RequestMemoryCleanup(const QString& reason)
{
    m_memoryCleanup->Request(reason);
}

std::function<void()> App::MemoryCleanupPoster(const QString& reason)
{
    return [guard = QPointer<App>(this), reason] {
        UiDispatcher::Post(Priority::Background, [guard, reason] {
            if (guard)
                guard->RequestMemoryCleanup(reason);
        });
    };
}

void App::ForceMemoryCleanup(const QString& reason)
{
    m_memoryCleanup->Force(reason);
}

void App::CreateCaptureEntry()
{
    CaptureEntry::Shell shell;
    shell.CancelGesture = [](const Gesture& gesture) { CancelGesture(gesture); };
    shell.RequestMemoryCleanup = [this](const QString& reason) { RequestMemoryCleanup(reason); };
    shell.IsExiting = [] { return IsExiting(); };
    shell.IsRecordingRunning = [] { return Services::RecordFlow::IsRunning(); };
    shell.WriteClipboardText = [](const QString& text) { Core::ClipboardService::SetText(text); };
    shell.HotkeysSuspended = [this] { return m_hotkeysSuspended.load(); };
    m_captureEntry = std::make_unique<CaptureEntry>(std::move(shell));
}

void App::CreateTrayIcon()
{
    TrayIconController::Shell shell;
    shell.StartCapture = [this] { (void)RunCaptureAsync(std::nullopt, {}, {}); };
    shell.Exit = [] {
        s_isExiting = true;
        SaveOpenStickers();
        QCoreApplication::exit(Program::ExitNormal);
    };
    shell.ShutdownAfterTrayClose = [this] { (void)ShutdownAfterTrayClose(); };
    shell.IsElevated = &ElevationHelper::IsElevated;
    shell.QuickSticker = [this] { HandleQuickSticker(); };
    shell.ShowCaptureHistory = [this] {
        Windows::CaptureHistoryWindow::SetEnvironment({{}, {}, [this] { ShowSettingsWindow(false, std::nullopt); }});
        Windows::CaptureHistoryWindow::ShowHistory();
    };
    shell.ShowUsageStats = [this] { ShowSettingsWindow(true); };
    shell.ShowSettings = [this] { ShowSettingsWindow(false); };
    shell.SyncSettingsAdminMode = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* settings = qobject_cast<Windows::SettingsWindow*>(widget); settings && settings->isVisible())
                settings->SyncAdminModeFromExternal();
        }
    };
    shell.ApplyThemeVariant = [this] { ApplyThemeVariant(); };
    m_tray = std::make_unique<TrayIconController>(std::move(shell));
    m_tray->Show();
    UpdateTrayMenuHotkeys();
}

void App::ApplyThemeVariant()
{
    Themes::ThemeResolver::Instance().ApplyThemeMode(Core::AppSettings::Load()->ThemeMode);
    Themes::ApplicationPalette::Follow();
    FollowSystemColorScheme();
    if (m_tray)
        m_tray->UpdateTrayIcon();
}

void App::FollowSystemColorScheme()
{
    if (m_colorSchemeWatcher)
        return;
    auto* watcher = new Platform::SystemColorSchemeWatcher(this);
    m_colorSchemeWatcher = watcher;
    // A fixed light or dark mode reads the same on every change.
    connect(watcher, &Platform::SystemColorSchemeWatcher::Changed, this, [this] {
        if (!IsExiting())
            ApplyThemeVariant();
    });
}

void App::ShowSettingsWindow(bool showUsage, std::optional<Windows::SettingsPage> page)
{
    if (!page && showUsage)
        page = Windows::SettingsPage::Stats;
    if (m_settingsWindow) {
        AppLogger::Info(QStringLiteral("App.ShowSettingsWindow: 复用已有设置窗口"));
        Services::WindowPresentationHelper::BringToForeground(m_settingsWindow);
        if (page)
            m_settingsWindow->NavigateToPage(*page);
        return;
    }
    AppLogger::Info(QStringLiteral("App.ShowSettingsWindow: 创建设置窗口"));
    Windows::SettingsWindow::Environment environment;
    // The window may outlive the shell during exit.
    const QPointer<App> self(this);
    environment.AutoSync = [self] { return self ? self->m_autoSync.get() : nullptr; };
    environment.ApplyAutostart = [](const Core::AppSettings& settings) {
        return AutostartCoordinator::Apply(&settings);
    };
    environment.ApplyThemeVariant = [self] {
        if (self)
            self->ApplyThemeVariant();
    };
    if (!m_actionEditorShell)
        m_actionEditorShell = std::make_shared<AppActionEditorShell>(*this);
    environment.ActionEditorShell = [self]() -> std::shared_ptr<Services::IActionEditorShell> {
        if (!self)
            return nullptr;
        return self->m_actionEditorShell;
    };
    environment.ToggleAdminMode = &AdminModeCoordinator::ToggleAsync;
    environment.IsElevated = &ElevationHelper::IsElevated;
    environment.Shutdown = [] {
        s_isExiting = true;
        SaveOpenStickers();
        QCoreApplication::exit(Program::ExitNormal);
    };
    auto* window = new Windows::SettingsWindow(showUsage, page, true, std::move(environment));
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsWindow = window;
    connect(window, &Windows::SettingsWindow::ActionsChanged, this, &App::OnSettingsActionsChanged);
    connect(window, &Windows::SettingsWindow::Opened, this, [this, window] {
        if (m_mouseActionService)
            m_mouseActionService->SetExemptWindow(static_cast<Platform::NativeHandle>(window->winId()));
    });
    connect(window, &Windows::SettingsWindow::Closed, this, [this, window] {
        AppLogger::Info(QStringLiteral("App.ShowSettingsWindow: 设置窗口已关闭"));
        window->disconnect(this);
        if (m_mouseActionService)
            m_mouseActionService->SetExemptWindow(0);
        m_settingsWindow.clear();
        if (m_autoSync)
            m_autoSync->RequestCheck();
        RequestMemoryCleanup(QStringLiteral("SettingsClosed"));
    });
    Services::WindowPresentationHelper::ShowSmoothly(window);
}

void App::OpenSettingsDeps()
{
    ShowSettingsWindow(false, Windows::SettingsPage::Deps);
    if (m_settingsWindow)
        m_settingsWindow->NavigateToDeps();
}

Windows::SettingsWindow* App::SettingsWindowInstance() const
{
    return m_settingsWindow.data();
}

AutoSyncGate::State App::AutoSyncState() const
{
    AutoSyncGate::State state;
    state.Exiting = IsExiting();
    state.CaptureRunning = CaptureRunning();
    state.RecordingRunning = Services::RecordFlow::IsRunning();
    state.RunningScripts = RunningScripts();
    state.SettingsWindowOpen = m_settingsWindow != nullptr;
    state.ManualCloudTransfer = m_settingsWindow && m_settingsWindow->ManualCloudTransferRunning();
    return state;
}

bool App::CanApplyAutomaticConfigurationNow() const
{
    return AutoSyncGate::CanApplyNow(AutoSyncState());
}

QCoro::Task<bool> App::ApplyAutomaticCloudConfigurationAsync(Core::CloudSync::CloudSnapshot snapshot,
                                                             QString expectedLocalHash, bool allowWhileSettingsOpen)
{
    if (!AutoSyncGate::MayApply(AutoSyncState(), allowWhileSettingsOpen))
        co_return false;
    const QString shadowMode = Core::AppSettings::Current()->StickerShadowMode;
    const bool checkerboard = Core::AppSettings::Current()->StickerTransparentCheckerboard;
    AutoSyncGate::ApplyUnderLock(Core::AppSettings::SettingsDirectory(), snapshot, expectedLocalHash,
                                 Core::AppSettings::Current()->CloudSyncSecrets);
    Core::RecordPresets::Reload();
    // The stickers' shadow, glow and checkerboard follow these two.
    if (Core::AppSettings::Current()->StickerShadowMode != shadowMode ||
        Core::AppSettings::Current()->StickerTransparentCheckerboard != checkerboard)
        Windows::StickerWindow::RefreshAllAlphaBacking();
    if (m_settingsWindow)
        m_settingsWindow->ReloadAllFromDisk();
    ApplyThemeVariant();
    RegisterActionHotkeys();
    for (Windows::StickerWindow* sticker : StickerWindows())
        sticker->RefreshCloudShortcuts();
    co_return true;
}

void App::UpdateTrayMenuHotkeys()
{
    if (!m_tray)
        return;
    const auto shown = [](const std::optional<HotKeyChord>& chord) -> std::optional<QKeySequence> {
        if (!chord)
            return std::nullopt;
        return TrayMenuModel::BuildTrayGesture(static_cast<int>(chord->Modifiers), static_cast<int>(chord->VirtualKey));
    };
    m_tray->UpdateTrayMenuHotkeys(shown(m_trayCaptureGesture), shown(m_trayPinGesture));
}

void App::NotifyRecordState(bool recording)
{
    if (m_tray)
        m_tray->NotifyRecordState(recording);
}

App::~App() = default;

void App::Initialize()
{
    AppLogger::Debug(QStringLiteral("App.Initialize: 开始加载 Avalonia XAML"));
    {
        // The look is built in code; nothing declarative to load.
        const auto timing = Core::PerformanceTimer::Measure(QStringLiteral("App.Initialize XAML 加载"));
    }
    Core::StartupProfiler::Mark(QStringLiteral("XamlLoaded"));
    AppLogger::Debug(QStringLiteral("App.Initialize: Avalonia XAML 加载完成"));
}

void App::RunStartupStep(const QString& failureText, const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& exception) {
        AppLogger::Warn(failureText + MessageOf(exception));
    } catch (...) {
        AppLogger::Warn(failureText + QStringLiteral("未知异常"));
    }
}

void App::OnFrameworkInitializationCompleted()
{
    Core::StartupProfiler::Mark(QStringLiteral("FrameworkInit"));
    AppLogger::Debug(QStringLiteral("App.OnFrameworkInitializationCompleted: Avalonia 框架初始化完成"));

    RunStartupStep(QStringLiteral("配置全局 ToolTip 悬停时长异常: "), [] { ToolTipHold::Install(); });

    RunStartupStep(QStringLiteral("App: 应用主题异常: "), [this] { ApplyThemeVariant(); });
    RunStartupStep(QStringLiteral("App: 选区历史绑定异常: "), [] {
        Core::Capture::SelectionHistory::Bind(Core::Capture::CaptureRectHistoryStore::OfCurrentSettings());
    });

    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setStyle(new Themes::OztStyle);
        connect(application, &QCoreApplication::aboutToQuit, this, &App::OnDesktopExit);
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { OnSessionCommitDataRequest(); });
        AppLogger::Debug(QStringLiteral("App.OnFrameworkInitializationCompleted: ShutdownMode=OnExplicitShutdown"));
    } else {
        AppLogger::Warn(
            QStringLiteral("App.OnFrameworkInitializationCompleted: ApplicationLifetime 不是 ClassicDesktop"));
    }

    RegisterActionHotkeys();
    Core::StartupProfiler::Mark(QStringLiteral("HotkeysReady"));

    RunStartupStep(QStringLiteral("App: 录屏临时区清扫异常: "), [] { Core::TempSpace::SweepOnStartup(); });
    RunStartupStep(QStringLiteral("App: FFmpeg 预热探测异常: "),
                   [] { Core::FfmpegLocator::WarmUp(Core::AppSettings::Current()->RecFfmpegPath); });

    RunStartupStep(QStringLiteral("App: 托盘图标初始化异常: "), [this] { CreateTrayIcon(); });
    RunStartupStep(QStringLiteral("App: 录屏流程接线异常: "), [this] {
        Services::RecordFlowHost host;
        Windows::FillRecordFlowWindows(host);
        host.NotifyRecordState = [this](bool recording) { NotifyRecordState(recording); };
        Services::RecordFlow::SetHost(std::move(host));
    });
    TryShowStartupNotification();

    // The tray's tooltip already tells the rights; a relaunch says what it did.
    if (ElevationHelper::IsElevated()) {
        if (Program::IsAdminRelay())
            Windows::StickerToastWindow::ShowAtTopCore(QStringLiteral("已以管理员模式重启"), true);
    } else if (Program::IsDeadminRelay()) {
        Windows::StickerToastWindow::ShowAtTopCore(QStringLiteral("已以普通权限重启"), true);
    }
    Core::StartupProfiler::Mark(QStringLiteral("TrayReady"));

    RunStartupStep(QStringLiteral("App.OnFrameworkInitializationCompleted: 同步自启状态异常: "),
                   [this] { ApplyAutostart(); });

    (void)RunDeferredStartupWorkAsync();
    InstallUpdateHooks();
    (void)SilentCheckUpdateAsync();

    SubscribeBackgroundRecognition();
    StartOcrEvictionTimer();
    StartIpcServer();
    RunPendingCommandLine();
    CreateAutoSync();

    Core::StartupProfiler::Mark(QStringLiteral("FrameworkInitCompleted"));
    UiDispatcher::Post(Priority::Loaded, [] { Windows::StickerRestoreService::RestoreActiveSession(); });
    TryStartHorizontalVerificationFromEnvironment();
    // Background work waits behind everything else: the program may be gone by then.
    UiDispatcher::Post(Priority::Background, [self = QPointer<App>(this)] {
        if (!self || self->IsExiting() || !self->m_captureEntry)
            return;
        (void)self->m_captureEntry->RunWarmupAsync();
    });
}

void App::ApplyAutostart()
{
    // Never elevated here, so an elevated relay never has to hand over to an
    // unelevated copy. Current's fields belong to the UI thread: the pool
    // thread gets a copy.
    const auto settings = std::make_shared<Core::AppSettings>(*Core::AppSettings::Current());
    m_autostartApply = QtConcurrent::run([settings] {
        AutostartCoordinator::Apply(settings.get());
        Core::StartupProfiler::Mark(QStringLiteral("AutostartApplied(bg)"));
    });
}

QCoro::Task<void> App::RunDeferredStartupWorkAsync()
{
    const auto guarded = [](const QString& name, const std::function<void()>& step) {
        try {
            step();
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("App: 后台启动任务异常（") + name + QStringLiteral("）: ") +
                            MessageOf(exception));
        }
    };
    co_await QtConcurrent::run([guarded] {
        guarded(QStringLiteral("KillStaleOcrProcesses"),
                [] { Core::Capture::PaddleOcrService::KillStaleOcrProcesses(); });
        guarded(QStringLiteral("StartAdoption"), [] { Core::DependencyManager::StartAdoption(); });
    });
    // Both watch the UI thread's events, so they start on it; an exit that
    // came first has already stopped them for good.
    if (IsExiting())
        co_return;
    guarded(QStringLiteral("UiStallWatchdog"), [] { Core::UiStallWatchdog::Start(); });
    guarded(QStringLiteral("LeftClickSentinel"), [] { Services::LeftClickSentinel::Start(); });
    Core::StartupProfiler::Mark(QStringLiteral("DeferredStartupWork"));
}

void App::InstallUpdateHooks()
{
    Windows::UpdateWindow::Environment hooks;
    hooks.ExecutablePath = [] { return ElevationHelper::ResolveExecutablePath(); };
    // As the tray's exit: no session changes from closing stickers, then the save.
    hooks.PrepareExit = [] {
        s_isExiting = true;
        try {
            SaveOpenStickers();
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("App: 保存贴图会话异常"), exception);
        }
    };
    // The new copy waits for the single-instance lock this process lets go.
    hooks.Start = [](const QString&) { return ElevationHelper::TryRestartSelf(); };
    hooks.Exit = [] { QCoreApplication::exit(Program::ExitNormal); };
    Windows::UpdateWindow::SetApplicationHooks(std::move(hooks));
}

QCoro::Task<void> App::SilentCheckUpdateAsync()
{
    try {
        if (!Core::AppSettings::Current()->CheckUpdateOnStartup) {
            AppLogger::Info(QStringLiteral("SilentCheckUpdate: 用户已关闭启动自动检查，跳过"));
            co_return;
        }
        // The check outlives neither this shell nor its exit.
        const QPointer<App> alive(this);
        QTimer delay;
        delay.setSingleShot(true);
        delay.start(1500);
        co_await delay;
        if (!alive || IsExiting())
            co_return;
        const Core::UpdateInfo info = co_await Core::UpdateService::CheckAsync();
        if (Core::UpdateService::HasNewer(info) && alive && !IsExiting()) {
            AppLogger::Info(QStringLiteral("SilentCheckUpdate: 发现新版本 v") + info.Version +
                            QStringLiteral(" (Build ") + QString::number(info.Build) + QStringLiteral(")"));
            // No owner, on top and to the front.
            auto* window = new Windows::UpdateWindow(true, info);
            window->setWindowFlag(Qt::WindowStaysOnTopHint);
            window->Start();
        } else
            AppLogger::Info(QStringLiteral("SilentCheckUpdate: 已是最新版本 v") +
                            Core::UpdateService::CurrentVersion());
    } catch (const std::exception& exception) {
        AppLogger::Info(QStringLiteral("SilentCheckUpdate: 检查失败(静默跳过): ") + MessageOf(exception));
    }
}

void App::SubscribeBackgroundRecognition()
{
    connect(&Core::CaptureHistoryStore::Instance(), &Core::CaptureHistoryStore::ItemRecorded, this,
            &Services::CaptureAutoOcrService::OnItemRecorded, Qt::DirectConnection);
    (void)Services::StickerTextBackfillService::RunScheduledAsync();
}

void App::StartOcrEvictionTimer()
{
    m_ocrEvictionTimer = new QTimer(this);
    m_ocrEvictionTimer->setInterval(OcrEvictPeriodMs);
    connect(m_ocrEvictionTimer, &QTimer::timeout, this, [this] {
        UiDispatcher::Post(Priority::Background, [self = QPointer<App>(this)] {
            // The clean-up follows the disposal, which frees the models.
            if (self)
                Services::CaptureSession::TryEvictIdleOcr(std::chrono::seconds(OcrIdleSeconds),
                                                          self->MemoryCleanupPoster(QStringLiteral("OcrIdleEvict")));
        });
    });
    m_ocrEvictionTimer->start();
}

void App::StartIpcServer()
{
    try {
        m_ipcServer =
            std::make_unique<CommandIpc>([this](const QString& text) { OnPipeCommand(text); }, Program::PipeName);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("IPC: 启动命令监听失败"), exception);
    }
}

void App::RunPendingCommandLine()
{
    if (const std::optional<QString> script = Program::TakePendingScript(); script && !script->isEmpty())
        UiDispatcher::Post(Priority::Default, [this, text = *script] { RunScript(text); });
    if (const std::optional<QString> action = Program::TakePendingAction(); action && !action->isEmpty())
        UiDispatcher::Post(Priority::Default, [this, name = *action] { RunAction(name); });
}

void App::CreateAutoSync()
{
    try {
        m_autoSync = std::make_unique<Core::CloudSync::CloudAutoSyncService>(
            [this] { return CanApplyAutomaticConfigurationNow(); },
            [this](Core::CloudSync::CloudSnapshot snapshot, QString expectedLocalHash, bool userChosen) {
                return ApplyAutomaticCloudConfigurationAsync(std::move(snapshot), std::move(expectedLocalHash),
                                                             userChosen);
            });
    } catch (const std::exception& exception) {
        m_autoCloudSyncError = QStringLiteral("自动同步无法启动：") + Core::ExceptionTypeName(exception) +
                               QStringLiteral("。请检查配置目录权限或重启应用。");
        AppLogger::Warn(QStringLiteral("App: 自动云同步启动失败 ") + MessageOf(exception));
    }
}

void App::TryShowStartupNotification()
{
    try {
        if (Core::AppSettings::Load()->ShowStartupNotification)
            AppLogger::Info(QStringLiteral("App.TryShowStartupNotification: 已更新托盘提示为 Tamrix"));
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("App.TryShowStartupNotification: 失败 ") + MessageOf(exception));
    }
}

std::optional<App::HorizontalVerification> App::ParseHorizontalVerification(const QString& region,
                                                                            const QString& finishMs)
{
    if (region.trimmed().isEmpty())
        return std::nullopt;
    const QStringList parts = region.split(QLatin1Char(','));
    QList<int> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        if (!ok)
            break;
        numbers.append(number);
    }
    if (parts.size() != 4 || numbers.size() != 4 || numbers[2] <= 1 || numbers[3] <= 1) {
        AppLogger::Warn(QStringLiteral("Horizontal verification ignored: invalid region=") + region);
        return std::nullopt;
    }
    HorizontalVerification request;
    request.Region = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    bool ok = false;
    const int finish = finishMs.trimmed().toInt(&ok);
    if (ok)
        request.AutoFinishMs = std::clamp(finish, 2'000, 60'000);
    return request;
}

void App::TryStartHorizontalVerificationFromEnvironment()
{
    const std::optional<HorizontalVerification> request =
        ParseHorizontalVerification(qEnvironmentVariable("TAMRIX_VERIFY_HORIZONTAL_REGION"),
                                    qEnvironmentVariable("TAMRIX_VERIFY_HORIZONTAL_FINISH_MS"));
    if (!request)
        return;
    UiDispatcher::Post(Priority::Default, [request = *request] { (void)RunHorizontalVerificationAsync(request); });
}

QCoro::Task<void> App::RunHorizontalVerificationAsync(HorizontalVerification request)
{
    const QRect& region = request.Region;
    AppLogger::Info(QStringLiteral("Horizontal verification starting. Region=") + QString::number(region.x()) +
                    QLatin1Char(',') + QString::number(region.y()) + QLatin1Char(',') +
                    QString::number(region.width()) + QLatin1Char(',') + QString::number(region.height()) +
                    QStringLiteral(", AutoFinish=") + QString::number(request.AutoFinishMs) + QStringLiteral("ms"));
    try {
        LongScroll::LongScrollOptions options(region);
        options.Axis = LongScroll::ScrollAxis::Horizontal;
        options.MaxFixedLayerAlongLengthPx = 180;
        options.CaptureIntervalMs = 180;
        options.EnableFixedLayers = false;
        options.UseDarkTheme = false;
        options.VerificationAutoFinishAfterMs = request.AutoFinishMs;
        const LongScroll::LongScrollSession session(options);
        Windows::LongScrollControlWindowFactory windows;
        LongScroll::LegacyLongScrollSession::Environment environment;
        environment.Windows = &windows;
        LongScroll::LegacyLongScrollSession run(session, std::move(environment));
        LongScroll::LongScrollResult result = co_await run.RunAsync();
        AppLogger::Info(QStringLiteral("Horizontal verification completed. Success=") +
                        (result.IsCancelled ? QStringLiteral("False") : QStringLiteral("True")) +
                        QStringLiteral(", Message=") + result.Message);
        result.Dispose();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("Horizontal verification failed"), exception);
    }
}

// Shutdown

void App::SaveOpenStickers()
{
    Services::StickerArchiveStore::SaveActiveSession();
}

void App::RequestShutdown()
{
    // Set before the save: stickers closing on the way out leave the session alone.
    s_isExiting = true;
    try {
        SaveOpenStickers();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App: 保存贴图会话异常"), exception);
    }
    QCoreApplication::exit(Program::ExitNormal);
}

void App::OnSessionCommitDataRequest()
{
    try {
        SaveOpenStickers();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App: 保存贴图会话异常"), exception);
    }
}

QCoro::Task<void> App::ShutdownAfterTrayClose()
{
    s_isExiting = true;
    m_ipcServer.reset();
    StopWarmup();
    Core::Capture::BitmapConversion::ShutdownCaptureTargetPreparation();
    try {
        SaveOpenStickers();
    } catch (...) {
        // Ending matters more than the archive here.
    }
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(40);
    co_await delay;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QCoreApplication::exit(Program::ExitNormal);
    else
        AppLogger::Warn(QStringLiteral("App.ShutdownAfterTrayClose: 无 ClassicDesktop lifetime，无法正常 Shutdown"));
}

void App::StopWarmup()
{
    if (m_captureEntry)
        m_captureEntry->Shutdown();
}

void App::OnDesktopExit()
{
    if (m_exited)
        return;
    m_exited = true;
    s_isExiting = true;

    ShutdownStep(QStringLiteral("App.OnDesktopExit: 释放命令监听异常"), true, [this] {
        m_ipcServer.reset();
        if (m_autoSync)
            m_autoSync->Dispose();
        StopWarmup();
        Core::Capture::BitmapConversion::ShutdownCaptureTargetPreparation();
    });

    AppLogger::Info(QStringLiteral("App.OnDesktopExit: 应用退出，开始释放热键"));
    ShutdownStep(QStringLiteral("App.OnDesktopExit: 释放动作热键异常"), true, [this] { UnregisterActionHotkeys(); });
    AppLogger::Info(QStringLiteral("App.OnDesktopExit: 动作热键已释放"));

    ShutdownStep(QStringLiteral("释放全局鼠标异常"), true, [this] {
        if (m_mouseActionService)
            m_mouseActionService->Dispose();
    });
    ShutdownStep(QStringLiteral("App.OnDesktopExit: 释放共享 OCR 异常"), true, [] {
        Services::CaptureSession::ShutdownSharedOcr();
        AppLogger::Info(QStringLiteral("App.OnDesktopExit: 共享 OCR 引擎已释放"));
    });
    ShutdownStep(QStringLiteral("App.OnDesktopExit: 统计落盘异常："), false, [] { Core::UsageStatistics::Flush(); });
    // A capture taken just before the exit still reaches the history.
    ShutdownStep(QStringLiteral("App.OnDesktopExit: 等待历史写入异常："), false,
                 [] { Core::CaptureHistoryStore::WaitForPendingWrites(); });
    ShutdownStep(QStringLiteral("App.OnDesktopExit: 停止 UI 卡顿哨兵异常："), false,
                 [] { Core::UiStallWatchdog::Stop(); });
    ShutdownStep(QStringLiteral("App.OnDesktopExit: 停止左键哨兵异常："), false,
                 [] { Services::LeftClickSentinel::Stop(); });
    if (m_ocrEvictionTimer)
        m_ocrEvictionTimer->stop();
    m_autostartApply.waitForFinished();
    AppLogger::Shutdown(QStringLiteral("App.OnDesktopExit"));
}

// Dispatch

void App::OnPipeCommand(const QString& text)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    UiDispatcher::Post(Priority::Input, [this, text, stopwatch] { DispatchCommand(text, stopwatch.elapsed()); });
}

void App::DispatchCommand(const QString& text, qint64 queuedMs)
{
    if (IsExiting())
        return;
    AppLogger::Info(QStringLiteral("IPC: 派发命令，UI 排队=") + QString::number(queuedMs) + QStringLiteral("ms"));
    if (text.startsWith(ActionPrefix))
        RunAction(text.mid(ActionPrefix.size()));
    else
        RunScript(text);
}

QList<Core::ActionDefinition> App::LoadActions()
{
    return Core::ActionsStore::Load(Core::ActionsStore::DefaultPath());
}

void App::RegisterActionHotkeys()
{
    if (m_hotkeysSuspended)
        return;
    UnregisterActionHotkeys();
    try {
        m_actions = LoadActions();
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.RegisterActionHotkeys: 加载动作表失败"), exception);
        m_actions.clear();
    }

    m_plainCaptureActionIds.clear();
    for (const Core::ActionDefinition& action : std::as_const(m_actions)) {
        if (action.Enabled && action.HotKeyVirtualKey != 0 && IsPlainCaptureAction(action))
            m_plainCaptureActionIds.append(action.Id);
    }

    QSet<quint64> seen;
    for (const Core::ActionDefinition& action : std::as_const(m_actions)) {
        if (!action.Enabled || action.HotKeyVirtualKey == 0)
            continue;
        const QString text = FormatHotKey(action.HotKeyModifiers, action.HotKeyVirtualKey);
        const quint64 key = (quint64{action.HotKeyModifiers} << 32) | action.HotKeyVirtualKey;
        if (seen.contains(key)) {
            AppLogger::Warn(QStringLiteral("App.RegisterActionHotkeys: 动作「") + action.Name +
                            QStringLiteral("」热键 ") + text + QStringLiteral(" 与其他动作冲突，跳过注册"));
            continue;
        }
        seen.insert(key);
        if ((action.HotKeyModifiers & LeadKeyMask) != 0)
            continue;
        RegisterHotkey(action, text);
    }

    const auto gestureOf = [](const Core::ActionDefinition& action) -> std::optional<HotKeyChord> {
        if (action.HotKeyVirtualKey == 0 || (action.HotKeyModifiers & LeadKeyMask) != 0)
            return std::nullopt;
        return HotKeyChord{action.HotKeyModifiers, action.HotKeyVirtualKey};
    };
    for (const Core::ActionDefinition& action : std::as_const(m_actions)) {
        if (action.Id == u"builtin.capture")
            m_trayCaptureGesture = gestureOf(action);
        else if (action.Id == u"builtin.pin")
            m_trayPinGesture = gestureOf(action);
    }
    UpdateTrayMenuHotkeys();
    ConfigureGestureService();
}

void App::ConfigureGestureService()
{
    const bool needed =
        m_mouseActionService ||
        std::any_of(m_actions.cbegin(), m_actions.cend(), [](const Core::ActionDefinition& action) {
            return action.Enabled && (Core::ActionMouseBinding::IsSupported(action) ||
                                      (action.HotKeyVirtualKey != 0 && (action.HotKeyModifiers & LeadKeyMask) != 0));
        });
    if (!needed)
        return;
    try {
        Services::GlobalMouseActionService& service = EnsureKeyboardInputService();
        service.SetExemptWindow(m_settingsWindow ? static_cast<Platform::NativeHandle>(m_settingsWindow->winId()) : 0);
        service.Configure(m_actions);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.RegisterActionHotkeys: 全局鼠标配置失败"), exception);
    }
}

Services::GlobalMouseActionService& App::EnsureKeyboardInputService()
{
    if (m_mouseActionService)
        return *m_mouseActionService;
    Services::GlobalMouseActionService::Callbacks callbacks;
    // The service calls these on its input thread.
    callbacks.DispatchMouse = [this](const Core::ActionDefinition& action, const Gesture& gesture) {
        UiDispatcher::Post(Priority::Input, [this, action, gesture] { RunMouseAction(action, gesture); });
    };
    callbacks.CanDispatchMouse = [this](const Core::ActionDefinition& action) {
        if (m_captureRunning || m_hotkeysSuspended)
            return false;
        if (action.MouseTrigger == Core::ActionDefinition::TriggerClick)
            return true;
        return !Services::RecordFlow::IsRunning();
    };
    callbacks.DispatchKeyboard = [this](const Core::ActionDefinition& action) {
        UiDispatcher::Post(Priority::Input, [this, action] {
            const auto found =
                std::find_if(m_actions.cbegin(), m_actions.cend(), [&action](const Core::ActionDefinition& candidate) {
                    return candidate.Id == action.Id && candidate.Enabled &&
                           candidate.HotKeyModifiers == action.HotKeyModifiers &&
                           candidate.HotKeyVirtualKey == action.HotKeyVirtualKey;
                });
            if (found != m_actions.cend() && CanDispatchKeyboardAction(*found))
                RunActionById(found->Id);
        });
    };
    callbacks.CanDispatchKeyboard = [this](const Core::ActionDefinition& action) {
        return CanDispatchKeyboardAction(action);
    };
    callbacks.IsInteractiveOwnWindow = [](Platform::NativeHandle window) {
        // Only a capture session's overlay takes keys in its own window; no
        // session runs in this build.
        Q_UNUSED(window);
        return false;
    };
    m_mouseActionService = std::make_unique<Services::GlobalMouseActionService>(std::move(callbacks));
    return *m_mouseActionService;
}

void App::RunMouseAction(const Core::ActionDefinition& action, const Gesture& gesture)
{
    if (gesture && AppLogger::IsVerbose()) {
        const qint64 age = Platform::MouseActionGesture::SteadyNow() - gesture->StartTime();
        AppLogger::Debug(QStringLiteral("PERF GlobalMouse.Dispatch age=") + QString::number(double(age), 'f', 2) +
                         QStringLiteral("ms action=") + action.Id);
    }
    const auto found =
        std::find_if(m_actions.cbegin(), m_actions.cend(), [&action](const Core::ActionDefinition& candidate) {
            return candidate.Id == action.Id && candidate.Enabled &&
                   candidate.MouseModifiers == action.MouseModifiers && candidate.MouseButton == action.MouseButton &&
                   candidate.MousePrefixKey == action.MousePrefixKey && candidate.MouseTrigger == action.MouseTrigger &&
                   candidate.Script == action.Script;
        });
    if (found == m_actions.cend() || m_captureRunning || m_hotkeysSuspended) {
        CancelGesture(gesture);
        return;
    }
    if (gesture && gesture->Read().Cancelled) {
        CancelGesture(gesture);
        return;
    }
    RunScript(Core::ActionStepCatalog::ExecutionScript(*found), gesture);
}

void App::RegisterHotkey(const Core::ActionDefinition& action, const QString& text)
{
    try {
        if (!m_hotkeyWindow)
            m_hotkeyWindow = std::make_unique<Platform::MessageOnlyWindow>();
        const QString id = action.Id;
        // Runs on the window's pump thread: only posts.
        auto manager = std::make_unique<Core::HotKeyManager>(
            [this, id] { UiDispatcher::Post(Priority::Input, [this, id] { RunActionById(id); }); }, m_nextHotkeyId++,
            m_hotkeyWindow.get());
        if (manager->Register(action.HotKeyModifiers, action.HotKeyVirtualKey)) {
            m_actionHotkeys.push_back(std::move(manager));
            AppLogger::Info(QStringLiteral("已注册动作热键：") + action.Name + QStringLiteral(" = ") + text);
        } else {
            AppLogger::Warn(QStringLiteral("动作「") + action.Name + QStringLiteral("」热键 ") + text +
                            QStringLiteral(" 注册失败（已被系统或其他软件占用），错误码: ") +
                            QString::number(manager->LastError()));
            manager->Dispose();
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.RegisterActionHotkeys 注册动作热键异常: ") + action.Name, exception);
    }
}

void App::UnregisterActionHotkeys()
{
    for (const std::unique_ptr<Core::HotKeyManager>& manager : m_actionHotkeys) {
        try {
            manager->Dispose();
        } catch (...) {
            // The others still go.
        }
    }
    m_actionHotkeys.clear();
    m_hotkeyWindow.reset();
}

void App::OnSettingsActionsChanged()
{
    try {
        RegisterActionHotkeys();
        AppLogger::Info(QStringLiteral("App.OnSettingsActionsChanged: 动作热键已按新动作表重注册"));
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.OnSettingsActionsChanged 异常"), exception);
    }
}

void App::SuspendGlobalHotkeys()
{
    if (m_hotkeysSuspended)
        return;
    m_hotkeysSuspended = true;
    if (m_mouseActionService) {
        try {
            m_mouseActionService->SetRecordingPaused(true);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("App.SuspendGlobalHotkeys: 暂停键鼠监听失败"), exception);
        }
    }
    for (const std::unique_ptr<Core::HotKeyManager>& manager : m_actionHotkeys) {
        try {
            manager->Unregister();
        } catch (...) {
            // Kept in the list; the resume registers anew.
        }
    }
    SetSessionHotkeysSuspended(true);
}

void App::SetSessionHotkeysSuspended(bool suspended)
{
    Services::CaptureSession* session = m_captureEntry ? m_captureEntry->ActiveCaptureSession() : nullptr;
    if (!session)
        return;
    session->GlobalHotkeysSuspended = suspended;
    session->UpdateRecordingShortcutRegistration();
}

void App::ResumeGlobalHotkeys()
{
    if (!m_hotkeysSuspended)
        return;
    m_hotkeysSuspended = false;
    RegisterActionHotkeys();
    SetSessionHotkeysSuspended(false);
    if (m_mouseActionService) {
        try {
            m_mouseActionService->SetRecordingPaused(false);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("App.ResumeGlobalHotkeys: 恢复键鼠识别失败"), exception);
        }
    }
}

bool App::IsPlainCaptureAction(const Core::ActionDefinition& action)
{
    QList<Core::Scripting::ScriptCommand> commands;
    QString error;
    if (!Core::Scripting::ScriptExecutor::TryParse(action.Script, commands, error, false) || commands.size() != 1)
        return false;
    const Core::Scripting::ScriptCommand& command = commands.first();
    return (command.Method() == u"screenshot" || command.Method() == u"screenshotandedit") &&
           command.Arguments().isEmpty();
}

bool App::CanDispatchKeyboardAction(const Core::ActionDefinition& action) const
{
    if (m_hotkeysSuspended)
        return false;
    if (!m_captureRunning)
        return true;
    // Only a running session in its recording state takes a plain capture key.
    const Services::CaptureSession* session = m_captureEntry ? m_captureEntry->ActiveCaptureSession() : nullptr;
    return session && session->CanHandleCaptureRecordingShortcut() && m_plainCaptureActionIds.contains(action.Id);
}

bool App::TryHandleRecordingCaptureShortcut(const Core::ActionDefinition& action)
{
    Services::CaptureSession* session = m_captureEntry ? m_captureEntry->ActiveCaptureSession() : nullptr;
    if (!m_captureRunning || m_hotkeysSuspended || !session || !IsPlainCaptureAction(action) ||
        !session->CanHandleCaptureRecordingShortcut())
        return false;
    return session->TryHandleRecordingShortcut();
}

QString App::FormatHotKey(quint32 modifiers, quint32 virtualKey)
{
    QStringList parts;
    Core::ActionKeyboardBinding::AddModifierNames(parts, modifiers);
    if (virtualKey >= 112 && virtualKey <= 123)
        parts.append(QLatin1Char('F') + QString::number(virtualKey - 111));
    else if (virtualKey >= 65 && virtualKey <= 90)
        parts.append(QChar(char16_t(virtualKey)));
    else
        parts.append(QStringLiteral("VK_") + QString::number(virtualKey, 16).toUpper());
    return parts.join(QLatin1Char('+'));
}

void App::RunActionById(const QString& id)
{
    const auto found = std::find_if(m_actions.cbegin(), m_actions.cend(),
                                    [&id](const Core::ActionDefinition& action) { return action.Id == id; });
    if (found == m_actions.cend() || !found->Enabled)
        return;
    const Core::ActionDefinition action = *found;
    if (TryHandleRecordingCaptureShortcut(action))
        return;
    AppLogger::Info(QStringLiteral("App: 动作热键触发「") + action.Name + QStringLiteral("」"));
    RunScript(Core::ActionStepCatalog::ExecutionScript(action));
}

void App::RunAction(const QString& nameOrId)
{
    if (nameOrId.trimmed().isEmpty())
        return;
    if (m_actions.isEmpty()) {
        try {
            m_actions = LoadActions();
        } catch (...) {
            // Stays empty: the lookup below reports the action as not found.
        }
    }
    auto found = std::find_if(m_actions.cbegin(), m_actions.cend(),
                              [&nameOrId](const Core::ActionDefinition& action) { return action.Id == nameOrId; });
    if (found == m_actions.cend())
        found = std::find_if(m_actions.cbegin(), m_actions.cend(), [&nameOrId](const Core::ActionDefinition& action) {
            return action.Name.compare(nameOrId, Qt::CaseInsensitive) == 0;
        });
    if (found == m_actions.cend()) {
        AppLogger::Warn(QStringLiteral("App.RunAction: 未找到动作「") + nameOrId + QStringLiteral("」"));
        return;
    }
    if (!found->Enabled) {
        AppLogger::Warn(QStringLiteral("App.RunAction: 动作「") + found->Name + QStringLiteral("」已停用，忽略调用"));
        return;
    }
    const Core::ActionDefinition action = *found;
    AppLogger::Info(QStringLiteral("App.RunAction: 执行动作「") + action.Name + QStringLiteral("」"));
    RunScript(Core::ActionStepCatalog::ExecutionScript(action));
}

void App::CancelGesture(const Gesture& gesture)
{
    if (gesture)
        gesture->Cancel();
}

void App::RunScript(const QString& script, const Gesture& gesture)
{
    (void)RunScriptAsync(script, gesture);
}

QCoro::Task<bool> App::RunScriptAsync(QString script, Gesture gesture)
{
    bool result = false;
    std::optional<QString> failure;
    try {
        result = co_await RunScriptOrThrowAsync(script, gesture);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("App.RunScript: 脚本执行异常"), exception);
        failure = MessageOf(exception);
    } catch (...) {
        AppLogger::Error(QStringLiteral("App.RunScript: 脚本执行异常"));
        failure = QString();
    }
    if (failure) {
        CancelGesture(gesture);
        Windows::StickerToastWindow::ShowAtTop(QStringLiteral("动作未完成：") + *failure);
        result = false;
    }
    co_return result;
}

QCoro::Task<bool> App::RunScriptOrThrowAsync(QString script, Gesture gesture)
{
    // Counted until the coroutine ends, thrown or not.
    ++m_runningScripts;
    const auto counted = qScopeGuard([this] { --m_runningScripts; });
    AppLogger::Info(QStringLiteral("App.RunScript: 开始执行脚本"));
    QList<Core::Scripting::ScriptCommand> commands;
    QString parseError;
    if (!Core::Scripting::ScriptExecutor::TryParse(script, commands, parseError, true))
        throw std::invalid_argument(parseError.toStdString());
    AppScriptEnv environment(*this, gesture, commands.size() > 1);
    bool result = false;
    try {
        result = co_await Core::Scripting::ScriptExecutor::ExecuteAsync(script, environment);
    } catch (...) {
        environment.Dispose();
        throw;
    }
    environment.Dispose();
    co_return result;
}

QCoro::Task<bool> App::RunCaptureAsync(std::optional<QString> mode, Gesture gesture, ImageHandler imageHandler)
{
    // The gesture service reads this flag from its input thread.
    m_captureRunning = true;
    const bool completed =
        co_await m_captureEntry->RunCaptureAsync(std::move(mode), std::move(gesture), std::move(imageHandler));
    m_captureRunning = m_captureEntry->CaptureRunning();
    co_return completed;
}

QList<Windows::StickerWindow*> App::StickerWindows()
{
    return Windows::StickerRegistry::Open();
}

} // namespace Ostrane::App
