#include "app/capture/CaptureEntry.h"

#include "base/logging/AppLogger.h"
#include "base/logging/PerformanceTimer.h"
#include "base/logging/StartupProfiler.h"
#include "base/util/ExceptionText.h"
#include "core/capture/BitmapConversion.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/ScreenCapturer.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "windows/capture/CaptureWindow.h"
#include "windows/saved/SavedNotificationWindow.h"
#include "windows/sticker/StickerToastWindow.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace Ostrane::App {

using Core::AppLogger;
using Services::CaptureOverlayPtr;
using Services::CaptureSession;
using Services::CaptureSessionResult;

namespace {

std::unique_ptr<CaptureSession> CreateDefaultSession(std::shared_ptr<Core::AppSettings> settings, CaptureEntry& host,
                                                     const CaptureSession::TextWriter& textWriter)
{
    return std::make_unique<CaptureSession>(std::move(settings), nullptr, textWriter, host);
}

} // namespace

CaptureEntry::CaptureEntry(Shell shell, QObject* parent)
    : QObject(parent)
    , m_shell(std::move(shell))
    , m_pipelineWarmer(&CaptureEntry::WarmCapturePipeline)
{
    m_sessionFactory = [this](std::shared_ptr<Core::AppSettings> settings, CaptureEntry& host) {
        CaptureSession::TextWriter writer = [this](const QString& text) {
            if (m_shell.WriteClipboardText)
                m_shell.WriteClipboardText(text);
        };
        return CreateDefaultSession(std::move(settings), host, writer);
    };
    m_windowFactory = [] { return CaptureOverlayPtr(new Windows::CaptureWindow()); };
}

CaptureEntry::~CaptureEntry()
{
    // A preparation still under way resumes later and must find us gone.
    *m_alive = false;
    Shutdown();
}

QCoro::Task<bool> CaptureEntry::RunCaptureAsync(std::optional<QString> mode, Gesture gesture, ImageHandler imageHandler)
{
    if (m_captureRunning) {
        AppLogger::Warn(DuplicateCaptureWarning);
        CancelGesture(gesture);
        co_return false;
    }
    m_captureRunning = true;
    QElapsedTimer stopwatch;
    stopwatch.start();

    bool completed = false;
    std::exception_ptr failure;
    std::unique_ptr<CaptureSession> session;
    try {
        AppLogger::Debug(QStringLiteral("App.RunCaptureAsync: 截图会话开始"));
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
        AppLogger::Debug(QStringLiteral("App.RunCaptureAsync: 设置就绪，AutoDetectMode=") + settings->AutoDetectMode +
                         QStringLiteral(", SaveDirectory=") + settings->SaveDirectory);
        session = m_sessionFactory(settings, *this);
        session->ConfirmAction = mode;
        session->MouseGesture = gesture;
        session->WorkflowCallback = imageHandler;
        // A session started while the shell's hotkeys are suspended holds no toggle key.
        session->GlobalHotkeysSuspended = HotkeysSuspended();
        m_activeSession = session.get();
        const std::optional<CaptureSessionResult> result = co_await session->RunAsync();
        completed = ReportResult(result, !result && session->HandedOff, *settings);
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        const QString message = Core::ExceptionText(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("App.RunCaptureAsync 异常"), exception);
        } catch (...) {
            AppLogger::Error(QStringLiteral("App.RunCaptureAsync 异常：") + message);
        }
        m_feedback.ShowTopToast(QStringLiteral("截图未完成：") + message);
        completed = false;
    }

    CancelGesture(gesture);
    m_activeSession = nullptr;
    session.reset();
    m_captureRunning = false;
    AppLogger::Info(QStringLiteral("App.RunCaptureAsync: 截图会话结束，总耗时 ") +
                    QString::number(stopwatch.elapsed()) + QStringLiteral("ms"));
    if (AppLogger::IsVerbose())
        AppLogger::Debug(QStringLiteral("PERF CaptureSession.Memory ") + Core::StartupProfiler::GcSnapshot());
    RequestMemoryCleanup(QStringLiteral("CaptureSessionEnd"));
    // Every capture takes the fast path, not only the first.
    if (!IsExiting())
        SchedulePreparation();
    co_return completed;
}

bool CaptureEntry::ReportResult(const std::optional<CaptureSessionResult>& result, bool handedOver,
                                const Core::AppSettings& settings) const
{
    if (!result) {
        if (handedOver) {
            AppLogger::Info(QStringLiteral("截图内容已交给后续处理。"));
            return true;
        }
        AppLogger::Info(QStringLiteral("截图已取消。"));
        return false;
    }
    const auto messageOrEnded = [&result] { return result->Message.value_or(QStringLiteral("已结束。")); };
    if (result->StickerCreated) {
        AppLogger::Info(QStringLiteral("截图已创建贴图。"));
    } else if (result->ColorText && !result->ColorText->trimmed().isEmpty()) {
        AppLogger::Info(QStringLiteral("已复制颜色：") + *result->ColorText);
    } else if (result->IsLongScroll) {
        AppLogger::Info(QStringLiteral("长截图：") + messageOrEnded());
    } else if (result->IsRecording) {
        AppLogger::Info(QStringLiteral("录屏：") + messageOrEnded());
    } else if (result->CopiedToClipboard) {
        AppLogger::Info(QStringLiteral("截图已复制到剪贴板。"));
    } else if (!result->SavedPath || result->SavedPath->trimmed().isEmpty()) {
        // Completed without a file (recognition, translation...): nothing was saved.
        AppLogger::Info(QStringLiteral("截图已完成，未保存文件。"));
    } else {
        AppLogger::Info(QStringLiteral("截图已保存：") + *result->SavedPath);
        if (settings.PlaySaveSound)
            m_feedback.PlaySaveSound();
        if (settings.ShowSaveNotification)
            m_feedback.ShowSavedNotification(*result->SavedPath);
    }
    return true;
}

QCoro::Task<void> CaptureEntry::RunWarmupAsync()
{
    if (m_captureRunning || IsExiting()) {
        AppLogger::Debug(
            QStringLiteral("App.OnFrameworkInitializationCompleted: 截图已启动，跳过重复的 CaptureWindow 预热"));
    } else {
        const std::shared_ptr<bool> alive = m_alive;
        co_await PrepareCaptureWindowAsync(QStringLiteral("Startup"),
                                           QStringLiteral("App.OnFrameworkInitializationCompleted"));
        if (!*alive)
            co_return;
    }

    RequestMemoryCleanup(QStringLiteral("StartupPrewarm"));
    Core::StartupProfiler::Mark(QStringLiteral("CaptureWindowPrewarm"));
    AppLogger::Debug(QStringLiteral("App.OnFrameworkInitializationCompleted: 启动预热完成，已排队基础内存清理"));
    Core::StartupProfiler::Summary();
}

QCoro::Task<void> CaptureEntry::PrepareNextCaptureWindowAsync()
{
    if (m_captureRunning || IsExiting() || m_preparedWindow || m_warmupTask)
        co_return;
    co_await PrepareCaptureWindowAsync(QStringLiteral("Prepared"), QStringLiteral("App.PrepareNextCaptureWindow"));
}

void CaptureEntry::SchedulePreparation()
{
    const QPointer<CaptureEntry> self(this);
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [self] {
        if (self)
            (void)self->PrepareNextCaptureWindowAsync();
    });
}

QCoro::Task<void> CaptureEntry::PrepareCaptureWindowAsync(QString label, QString logSource)
{
    const std::shared_ptr<bool> alive = m_alive;
    bool awaited = false;
    QImage bitmap;
    Services::CaptureOverlay* ownWindow = nullptr;
    std::exception_ptr failure;
    try {
        m_warmupCancellation = std::make_unique<std::stop_source>();
        m_warmupTask = QtConcurrent::run(m_pipelineWarmer, m_warmupCancellation->get_token());
        m_preparedWindow = m_windowFactory();
        if (!m_preparedWindow)
            throw std::runtime_error("截图窗口未能创建");
        ownWindow = m_preparedWindow.get();
        m_preparedWindow->InitTextToolControls();
        m_preparedWindow->FlushConstructionDiagnostics(label);
        const QFuture<QImage> task = *m_warmupTask;
        bitmap = co_await task;
        if (!*alive)
            co_return;
        awaited = true;
        if (m_preparedWindow && m_preparedWindow.get() == ownWindow && !m_captureRunning && !IsExiting()) {
            co_await m_preparedWindow->PrepareForFirstCaptureAsync(std::move(bitmap));
            if (!*alive)
                co_return;
            bitmap = QImage();
            AppLogger::Debug(logSource + QStringLiteral(": 首次截图窗口及捕获管线准备完成"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive)
        co_return;
    if (failure) {
        if (ownWindow && m_preparedWindow.get() == ownWindow) {
            try {
                m_preparedWindow.reset();
            } catch (...) {
            }
        }
        AppLogger::Warn(logSource + QStringLiteral(": CaptureWindow 预热异常: ") + Core::ExceptionText(failure));
    }
    if (m_warmupTask && !awaited) {
        if (m_warmupCancellation)
            m_warmupCancellation->request_stop();
        const QFuture<QImage> task = *m_warmupTask;
        co_await task;
        if (!*alive)
            co_return;
    }
    bitmap = QImage();
    m_warmupTask.reset();
    m_warmupCancellation.reset();
}

QImage CaptureEntry::WarmCapturePipeline(std::stop_token cancellation)
{
    if (cancellation.stop_requested())
        return {};
    try {
        std::optional<Core::Capture::CapturedFrame> frame;
        {
            const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureStartup.CaptureScreen"));
            frame.emplace(Core::Capture::ScreenCapturer().CaptureVirtualScreen());
        }
        if (cancellation.stop_requested())
            return {};
        QImage bitmap;
        {
            const auto scope = Core::PerformanceTimer::Measure(QStringLiteral("CaptureStartup.ConvertBitmap"));
            bitmap = Core::Capture::BitmapConversion::ToAvaloniaCaptureBitmap(*frame);
        }
        if (cancellation.stop_requested())
            return {};
        // The warm-up grab is never shown or kept. A capture shows its grab's
        // own pixels, so no target is parked for it.
        if (!bitmap.isNull())
            std::memset(bitmap.bits(), 0, static_cast<size_t>(bitmap.sizeInBytes()));
        frame->Dispose();
        return bitmap;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("App.WarmCapturePipeline: 捕获预热失败，正式截图沿用原路径：") +
                        QString::fromUtf8(exception.what()));
        return {};
    }
}

QCoro::Task<void> CaptureEntry::StopCapturePipelineWarmup()
{
    if (QThread::currentThread() != thread())
        throw std::logic_error("StopCapturePipelineWarmup must run on the UI thread");
    if (m_warmupCancellation)
        m_warmupCancellation->request_stop();
    if (m_warmupTask) {
        const QFuture<QImage> task = *m_warmupTask;
        co_await task;
    }
}

CaptureOverlayPtr CaptureEntry::TakePreparedCaptureWindow()
{
    CaptureOverlayPtr window = std::move(m_preparedWindow);
    if (!window)
        return {};
    try {
        window->FinishFirstCapturePreparation(QStringLiteral("首用接手"));
        window->RefreshPreparedCaptureSettings();
        return window;
    } catch (const std::exception& exception) {
        try {
            window.reset();
        } catch (...) {
        }
        AppLogger::Warn(QStringLiteral("App.TakePreparedCaptureWindow: 预备窗口不可用，改为新建：") +
                        QString::fromUtf8(exception.what()));
        return {};
    }
}

CaptureOverlayPtr CaptureEntry::CreateCaptureWindow()
{
    return m_windowFactory();
}

bool CaptureEntry::IsRecordingRunning() const
{
    return m_shell.IsRecordingRunning && m_shell.IsRecordingRunning();
}

bool CaptureEntry::HotkeysSuspended() const
{
    return m_shell.HotkeysSuspended && m_shell.HotkeysSuspended();
}

void CaptureEntry::Shutdown()
{
    if (m_warmupCancellation)
        m_warmupCancellation->request_stop();
    m_preparedWindow.reset();
}

void CaptureEntry::RequestMemoryCleanup(const QString& reason) const
{
    if (m_shell.RequestMemoryCleanup)
        m_shell.RequestMemoryCleanup(reason);
}

void CaptureEntry::CancelGesture(const Gesture& gesture) const
{
    if (gesture && m_shell.CancelGesture)
        m_shell.CancelGesture(gesture);
}

void CaptureEntry::PlaySaveSound()
{
    try {
        QApplication::beep();
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("App.PlaySaveSound: 播放提示音失败：") + QString::fromUtf8(exception.what()));
    }
}

void CaptureEntry::ShowSavedNotification(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    try {
        auto* window = new Windows::SavedNotificationWindow(path);
        window->show();
        AppLogger::Info(QStringLiteral("App.ShowSavedNotification: 已显示保存通知，path=") + path);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("App.ShowSavedNotification: 显示保存通知失败：") +
                        QString::fromUtf8(exception.what()));
    }
}

void CaptureEntry::ShowToast(const QString& text, Services::CaptureOverlay* owner)
{
    QWidget* window = owner ? qobject_cast<QWidget*>(owner->LifetimeObject()) : nullptr;
    m_feedback.ShowToast(text, window && window->isVisible() ? window : nullptr);
}

void CaptureEntry::ShowToastOnScreen(const QString& text, QWidget* owner)
{
    Windows::StickerToastWindow::Show(text, owner);
}

void CaptureEntry::ClosePendingTopToast()
{
    // The toast window keeps no pending top toast yet, so none can be grabbed.
}

void CaptureEntry::ShowTopToastOnScreen(const QString& text)
{
    Windows::StickerToastWindow::ShowAtTop(text);
}

} // namespace Ostrane::App
