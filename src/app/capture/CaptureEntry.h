#pragma once

#include "app/capture/CaptureStickerPinner.h"
#include "services/capture/CaptureSession.h"
#include "services/capture/CaptureSessionHost.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::App {

// The one door to a screen capture: at most one session at a time, the
// outcome logged, the save sound and the saved card, and the warm-up whose
// prepared overlay the next session takes over (at start-up and again after
// each capture). The shell
// owns one and hands it what it needs through Shell. UI thread only.
class CaptureEntry final : public QObject, public Services::CaptureSessionHost
{
    Q_OBJECT

public:
    using Gesture = Services::CaptureSession::Gesture;
    using ImageHandler = Services::CaptureSession::ImageHandler;

    // What the entry uses of the shell; an empty callback does nothing
    // (or answers false).
    struct Shell
    {
        std::function<void(const Gesture&)> CancelGesture;
        std::function<void(const QString& reason)> RequestMemoryCleanup;
        std::function<bool()> IsExiting;
        std::function<bool()> IsRecordingRunning;
        std::function<void(const QString& text)> WriteClipboardText;
        std::function<bool()> HotkeysSuspended;
    };

    // The outside effects of a finished capture; the defaults are the real ones.
    struct Feedback
    {
        std::function<void()> PlaySaveSound = &CaptureEntry::PlaySaveSound;
        std::function<void(const QString& path)> ShowSavedNotification = &CaptureEntry::ShowSavedNotification;
        std::function<void(const QString& text)> ShowTopToast = &CaptureEntry::ShowTopToastOnScreen;
        // owner is null or a visible window to centre on.
        std::function<void(const QString& text, QWidget* owner)> ShowToast = &CaptureEntry::ShowToastOnScreen;
    };

    using SessionFactory = std::function<std::unique_ptr<Services::CaptureSession>(
        std::shared_ptr<Core::AppSettings> settings, CaptureEntry& host)>;
    using WindowFactory = std::function<Services::CaptureOverlayPtr()>;
    using PipelineWarmer = std::function<QImage(std::stop_token cancellation)>;

    static inline const QString DuplicateCaptureWarning =
        QStringLiteral("App.RunCaptureAsync: 截图会话已在运行，忽略重复触发");

    explicit CaptureEntry(Shell shell, QObject* parent = nullptr);
    ~CaptureEntry() override;

    // For tests and for later sessions of other kinds.
    void SetSessionFactory(SessionFactory factory) { m_sessionFactory = std::move(factory); }
    void SetWindowFactory(WindowFactory factory) { m_windowFactory = std::move(factory); }
    void SetPipelineWarmer(PipelineWarmer warmer) { m_pipelineWarmer = std::move(warmer); }
    void SetFeedback(Feedback feedback) { m_feedback = std::move(feedback); }

    // True when the capture completed (saved, copied, pinned, handed over);
    // false when refused, cancelled or failed.
    QCoro::Task<bool> RunCaptureAsync(std::optional<QString> mode, Gesture gesture, ImageHandler imageHandler);

    // The start-up warm-up; the shell posts it at background priority as its
    // last start-up step.
    QCoro::Task<void> RunWarmupAsync();
    // The same steps for the capture after the next: after each capture the
    // entry posts this at background priority. Nothing while a capture runs,
    // at exit, or when a window is prepared or being prepared.
    QCoro::Task<void> PrepareNextCaptureWindowAsync();
    // Pool thread: one grab and conversion, its pixels cleared, and a blank
    // capture target of its size prepared; null when cancelled or failed.
    static QImage WarmCapturePipeline(std::stop_token cancellation);

    // CaptureSessionHost
    QCoro::Task<void> StopCapturePipelineWarmup() override;
    Services::CaptureOverlayPtr TakePreparedCaptureWindow() override;
    Services::CaptureOverlayPtr CreateCaptureWindow() override;
    bool IsRecordingRunning() const override;
    bool HotkeysSuspended() const override;
    void ShowTopToast(const QString& text) override { m_feedback.ShowTopToast(text); }
    void ShowToast(const QString& text, Services::CaptureOverlay* owner) override;
    void ClosePendingTopToast() override;
    Services::StickerPinner& Stickers() override { return m_stickers; }
    LongScroll::LongScrollControlWindowFactory* LongScrollWindows() override { return &m_longScrollWindows; }

    // Exit: cancels the warm-up and closes the prepared window.
    void Shutdown();

    bool CaptureRunning() const { return m_captureRunning; }
    Services::CaptureSession* ActiveCaptureSession() const { return m_activeSession; }
    bool HasPreparedCaptureWindow() const { return static_cast<bool>(m_preparedWindow); }
    bool WarmupRunning() const { return m_warmupTask.has_value(); }

    static void PlaySaveSound();
    // Nothing for a blank path.
    static void ShowSavedNotification(const QString& path);
    static void ShowTopToastOnScreen(const QString& text);
    static void ShowToastOnScreen(const QString& text, QWidget* owner);

private:
    bool IsExiting() const { return m_shell.IsExiting && m_shell.IsExiting(); }
    void RequestMemoryCleanup(const QString& reason) const;
    void CancelGesture(const Gesture& gesture) const;
    // Logs the outcome, plays the sound and shows the card; the result.
    void SchedulePreparation();
    // A window made and warmed up with a grab of the pipeline, both stopped
    // by a capture that starts first; failures are logged under logSource.
    QCoro::Task<void> PrepareCaptureWindowAsync(QString label, QString logSource);
    bool ReportResult(const std::optional<Services::CaptureSessionResult>& result, bool handedOver,
                      const Core::AppSettings& settings) const;

    Shell m_shell;
    Feedback m_feedback;
    SessionFactory m_sessionFactory;
    WindowFactory m_windowFactory;
    PipelineWarmer m_pipelineWarmer;
    CaptureStickerPinner m_stickers;
    Windows::LongScrollControlWindowFactory m_longScrollWindows;

    bool m_captureRunning = false;
    Services::CaptureSession* m_activeSession = nullptr;
    Services::CaptureOverlayPtr m_preparedWindow;
    std::optional<QFuture<QImage>> m_warmupTask;
    std::unique_ptr<std::stop_source> m_warmupCancellation;
    // Cleared when the entry goes; coroutines still suspended check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Ostrane::App
