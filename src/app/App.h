#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace Ostrane::Platform {
class MouseActionGesture;
}

namespace Ostrane::Windows {
class StickerWindow;
}

namespace Ostrane::App {

class CommandIpc;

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
    void RunScript(const QString& script, const Gesture& gesture = {});
    // True when the script ran to its end.
    QCoro::Task<bool> RunScriptAsync(QString script, Gesture gesture = {});

    void RegisterActionHotkeys();
    void UnregisterActionHotkeys();
    void SuspendGlobalHotkeys();
    void ResumeGlobalHotkeys();
    bool HotkeysSuspended() const { return m_hotkeysSuspended; }

    // One capture through the capture entry; true when it completed.
    QCoro::Task<bool> RunCaptureAsync(std::optional<QString> mode, Gesture gesture, ImageHandler imageHandler);

    // The sticker windows that exist now, oldest first.
    static QList<Windows::StickerWindow*> StickerWindows();

    static bool IsExiting() { return s_isExiting.load(); }
    int RunningScripts() const { return m_runningScripts.load(); }
    bool CaptureRunning() const { return m_captureRunning; }
    const QString& AutoCloudSyncError() const { return m_autoCloudSyncError; }
    int NextHotkeyId() const { return m_nextHotkeyId; }

    // For tests: clears the process-wide exit flag.
    static void ResetExitingForTesting() { s_isExiting = false; }

private:
    static void CancelGesture(const Gesture& gesture);
    static void SaveOpenStickers();
    void RunStartupStep(const QString& failureText, const std::function<void()>& step);
    void ApplyAutostart();
    void SubscribeBackgroundRecognition();
    void StartOcrEvictionTimer();
    void RunPendingCommandLine();
    void CreateAutoSync();
    void StopWarmup();
    static QCoro::Task<void> RunDeferredStartupWorkAsync();
    static QCoro::Task<void> SilentCheckUpdateAsync();
    static QCoro::Task<void> RunHorizontalVerificationAsync(HorizontalVerification request);

    // Written on the UI thread; the deferred start-up work reads it too.
    static inline std::atomic_bool s_isExiting{false};

    bool m_captureRunning = false;
    bool m_hotkeysSuspended = false;
    int m_nextHotkeyId = FirstHotkeyId;
    std::atomic_int m_runningScripts{0};
    QString m_autoCloudSyncError;
    std::unique_ptr<CommandIpc> m_ipcServer;
    QTimer* m_ocrEvictionTimer = nullptr;
    bool m_exited = false;
};

} // namespace Ostrane::App
