#pragma once

#include "app/sync/AutoSyncGate.h"
#include "core/actions/ActionDefinition.h"
#include "core/cloudsync/CloudSnapshot.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace Ostrane::Core {
class HotKeyManager;
}

namespace Ostrane::Core::CloudSync {
class CloudAutoSyncService;
}

namespace Ostrane::Platform {
class MessageOnlyWindow;
class MouseActionGesture;
} // namespace Ostrane::Platform

namespace Ostrane::Services {
class GlobalMouseActionService;
}

namespace Ostrane::Windows {
class SettingsWindow;
class StickerWindow;
enum class SettingsPage;
} // namespace Ostrane::Windows

namespace Ostrane::App {

class AppActionEditorShell;

class CaptureEntry;
class ClipboardPin;
class CommandIpc;
class MemoryCleanup;
class IdleOcrRelease;
class TrayIconController;

// The tray program: brings the services up in their fixed order, runs every
// trigger (pipe, command line, hotkeys) through one dispatch on the UI
// thread, and releases everything in the fixed order on every way out.
// There is no main window: the program runs until it is told to end.
class App final : public QObject
{
    Q_OBJECT

public:
    class AppScriptEnv;

    using Gesture = std::shared_ptr<Platform::MouseActionGesture>;
    // Receives the captured image of a "Workflow" capture with its rectangle
    // in screen pixels.
    using ImageHandler = std::function<void(const QImage& image, const QRect& screenRect)>;

    static constexpr int FirstHotkeyId = 21328;
    static constexpr int OcrEvictPeriodMs = 60'000;
    static constexpr int OcrIdleSeconds = 600;

    // A hotkey as stored: modifier bits and a virtual-key code.
    struct HotKeyChord
    {
        quint32 Modifiers = 0;
        quint32 VirtualKey = 0;
        friend bool operator==(const HotKeyChord&, const HotKeyChord&) = default;
    };

    struct HorizontalVerification
    {
        QRect Region;
        int AutoFinishMs = 12'000;
    };

    explicit App(QObject* parent = nullptr);
    ~App() override;

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Once, on the UI thread, before anything else.
    void Initialize();
    // The start-up sequence, once, on the UI thread.
    void OnFrameworkInitializationCompleted();
    // Runs last on every way out (connected to the application's
    // aboutToQuit): releases what start-up took, the logger last.
    void OnDesktopExit();

    // The desktop session asks the program to end (SIGTERM, SIGINT, SIGHUP):
    // the open stickers are saved, then the event loop ends with 0.
    void RequestShutdown();
    // The session manager's request to save state before a possible logout.
    void OnSessionCommitDataRequest();
    // Hand-over to a relaunched copy.
    QCoro::Task<void> ShutdownAfterTrayClose();

    void StartIpcServer();
    void TryShowStartupNotification();
    void TryStartHorizontalVerificationFromEnvironment();
    // The self-check's region and auto-finish time from the two variables'
    // texts; none when the region is absent. An invalid region logs its
    // warning and gives none.
    static std::optional<HorizontalVerification> ParseHorizontalVerification(const QString& region,
                                                                             const QString& finishMs);

    // Dispatch.
    // Called by the command pipe on its worker thread: posts the text to
    // the UI thread at input priority.
    void OnPipeCommand(const QString& text);
    // "action:" + name or id runs that action; any other text is a script.
    void DispatchCommand(const QString& text, qint64 queuedMs);
    void RunAction(const QString& nameOrId);
    void RunActionById(const QString& id);
    // A mouse binding or lead-key chord fired; runs only while the table
    // still holds that very binding.
    void RunMouseAction(const Core::ActionDefinition& action, const Gesture& gesture);
    // The gesture and lead-key service, made on first need.
    Services::GlobalMouseActionService& EnsureKeyboardInputService();
    bool HasKeyboardInputService() const { return m_mouseActionService != nullptr; }
    void RunScript(const QString& script, const Gesture& gesture = {});
    // True when the script ran to its end.
    QCoro::Task<bool> RunScriptAsync(QString script, Gesture gesture = {});
    // The same run without the failure toast: failures are thrown.
    QCoro::Task<bool> RunScriptOrThrowAsync(QString script, Gesture gesture = {});

    // (Re)loads actions.ini and rebuilds every trigger.
    void RegisterActionHotkeys();
    void UnregisterActionHotkeys();
    // The settings window or the action editor saved the table.
    void OnSettingsActionsChanged();
    void SuspendGlobalHotkeys();
    void ResumeGlobalHotkeys();
    // The running capture session follows the shell's hotkey suspension.
    void SetSessionHotkeysSuspended(bool suspended);
    bool HotkeysSuspended() const { return m_hotkeysSuspended.load(); }
    bool CanDispatchKeyboardAction(const Core::ActionDefinition& action) const;
    bool TryHandleRecordingCaptureShortcut(const Core::ActionDefinition& action);
    // Exactly one argument-less screenShot or screenShotAndEdit call.
    static bool IsPlainCaptureAction(const Core::ActionDefinition& action);
    // "Ctrl+Alt+A", "F3", "Shift+VK_31": for log lines.
    static QString FormatHotKey(quint32 modifiers, quint32 virtualKey);

    const QList<Core::ActionDefinition>& Actions() const { return m_actions; }
    const QStringList& PlainCaptureActionIds() const { return m_plainCaptureActionIds; }
    // The chords shown at the tray's capture and pin items; none when the
    // action's hotkey has no plain key form.
    const std::optional<HotKeyChord>& TrayCaptureGesture() const { return m_trayCaptureGesture; }
    const std::optional<HotKeyChord>& TrayPinGesture() const { return m_trayPinGesture; }
    // The action hotkeys held by the system now.
    int RegisteredHotkeyCount() const { return static_cast<int>(m_actionHotkeys.size()); }

    // One capture through the capture entry; true when it completed.
    QCoro::Task<bool> RunCaptureAsync(std::optional<QString> mode, Gesture gesture, ImageHandler imageHandler);
    // The tray's tooltip follows a recording.
    void NotifyRecordState(bool recording);
    // The saved theme mode becomes the look of every window and of the tray;
    // following the system, later changes of the desktop's choice follow too.
    void ApplyThemeVariant();

    // The quick pin: the capture's selection, the selected text or the
    // clipboard as a sticker.
    void HandleQuickSticker();
    QCoro::Task<void> GrabSelectedTextThenPinAsync();
    void PinFromClipboardContent();
    void ShowStickerFromClipboardText(const QString& text, const std::optional<QString>& html);
    bool TextGrabRunning() const;
    // The running capture's overlay is on screen.
    bool CaptureOverlayVisible() const;
    ClipboardPin& Pin() const { return *m_clipboardPin; }

    // At the UI thread's idle priority; skipped during a capture and more
    // often than once in 5 s.
    void RequestMemoryCleanup(const QString& reason);
    // Asks for the clean-up from any thread.
    std::function<void()> MemoryCleanupPoster(const QString& reason);
    void ForceMemoryCleanup(const QString& reason);
    MemoryCleanup& MemoryCleaner() const { return *m_memoryCleanup; }

    // One settings window: raised again and sent to the page when open.
    // page wins over showUsage (the statistics page).
    void ShowSettingsWindow(bool showUsage, std::optional<Windows::SettingsPage> page = std::nullopt);
    // The components page with its download list.
    void OpenSettingsDeps();
    Windows::SettingsWindow* SettingsWindowInstance() const;

    // The two callbacks of automatic configuration sync.
    AutoSyncGate::State AutoSyncState() const;
    bool CanApplyAutomaticConfigurationNow() const;
    Core::CloudSync::CloudAutoSyncService* AutoSync() const { return m_autoSync.get(); }
    // False, nothing changed, when the gate refuses; raises
    // AutoSyncGate::LocalChangedError when the local files changed since the
    // engine looked at them.
    QCoro::Task<bool> ApplyAutomaticCloudConfigurationAsync(Core::CloudSync::CloudSnapshot snapshot,
                                                            QString expectedLocalHash, bool allowWhileSettingsOpen);
    CaptureEntry* Captures() const { return m_captureEntry.get(); }
    TrayIconController* Tray() const { return m_tray.get(); }

    // The open sticker windows in opening order (closing ones left out).
    static QList<Windows::StickerWindow*> StickerWindows();

    static bool IsExiting() { return s_isExiting.load(); }
    int RunningScripts() const { return m_runningScripts.load(); }
    bool CaptureRunning() const { return m_captureRunning.load(); }
    const QString& AutoCloudSyncError() const { return m_autoCloudSyncError; }
    int NextHotkeyId() const { return m_nextHotkeyId; }

    // For tests: clears the process-wide exit flag.
    static void ResetExitingForTesting() { s_isExiting = false; }

private:
    static void CancelGesture(const Gesture& gesture);
    static void SaveOpenStickers();
    static QList<Core::ActionDefinition> LoadActions();
    void RegisterHotkey(const Core::ActionDefinition& action, const QString& text);
    void ConfigureGestureService();
    void RunStartupStep(const QString& failureText, const std::function<void()>& step);
    void ApplyAutostart();
    void SubscribeBackgroundRecognition();
    void StartOcrEvictionTimer();
    void RunPendingCommandLine();
    void CreateAutoSync();
    void StopWarmup();
    void CreateCaptureEntry();
    void CreateClipboardPin();
    void FollowSystemColorScheme();
    void CreateTrayIcon();
    void UpdateTrayMenuHotkeys();
    static QCoro::Task<void> RunDeferredStartupWorkAsync();
    QCoro::Task<void> SilentCheckUpdateAsync();
    static void InstallUpdateHooks();
    static QCoro::Task<void> RunHorizontalVerificationAsync(HorizontalVerification request);

    // Written on the UI thread; the deferred start-up work reads it too.
    static inline std::atomic_bool s_isExiting{false};

    // Also read by the gesture service's input thread.
    std::atomic_bool m_captureRunning{false};
    std::atomic_bool m_hotkeysSuspended{false};
    int m_nextHotkeyId = FirstHotkeyId;
    std::atomic_int m_runningScripts{0};
    // Shared with the editors, which may outlive the shell during exit.
    std::shared_ptr<AppActionEditorShell> m_actionEditorShell;
    QList<Core::ActionDefinition> m_actions;
    // The window outlives the hotkeys registered on it, also when the shell
    // goes without its exit handler (a start-up that threw).
    std::unique_ptr<Platform::MessageOnlyWindow> m_hotkeyWindow;
    std::vector<std::unique_ptr<Core::HotKeyManager>> m_actionHotkeys;
    std::unique_ptr<Services::GlobalMouseActionService> m_mouseActionService;
    QStringList m_plainCaptureActionIds;
    std::optional<HotKeyChord> m_trayCaptureGesture = HotKeyChord{3, 0x41};
    std::optional<HotKeyChord> m_trayPinGesture = HotKeyChord{0, 0x72};
    QString m_autoCloudSyncError;
    std::unique_ptr<CommandIpc> m_ipcServer;
    std::unique_ptr<CaptureEntry> m_captureEntry;
    std::unique_ptr<ClipboardPin> m_clipboardPin;
    std::unique_ptr<MemoryCleanup> m_memoryCleanup;
    IdleOcrRelease* m_idleOcrRelease = nullptr;
    QObject* m_colorSchemeWatcher = nullptr;
    QPointer<Windows::SettingsWindow> m_settingsWindow;
    std::unique_ptr<Core::CloudSync::CloudAutoSyncService> m_autoSync;
    std::unique_ptr<TrayIconController> m_tray;
    QTimer* m_ocrEvictionTimer = nullptr;
    // The start-up's autostart apply; the exit waits for its few file operations.
    QFuture<void> m_autostartApply;
    bool m_exited = false;
};

} // namespace Ostrane::App
