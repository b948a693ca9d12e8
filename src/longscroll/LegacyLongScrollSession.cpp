#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollLogText.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "core/capture/HdrScreenCapture.h"
#include "core/settings/AppSettings.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/LongScrollBudget.h"
#include "longscroll/LongScrollErrors.h"
#include "longscroll/LongScrollMemoryDiagnostics.h"
#include "longscroll/LongScrollMouseHook.h"
#include "longscroll/LongScrollSession.h"
#include "longscroll/StitchWorker.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "longscroll/windows/NativeLongScrollOverlay.h"
#include "platform/input/HotKeyManager.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

const QString Failure = QStringLiteral("长截图发生异常：");
const QString WaitingForCapture = QStringLiteral("等待接入采集循环...");

QString StatusOrWaiting(const QString& text)
{
    return text.trimmed().isEmpty() ? WaitingForCapture : text;
}

} // namespace

LegacyLongScrollSession::LegacyLongScrollSession(const LongScrollSession& entry, Environment environment)
    : LegacyLongScrollSession(entry.Options(), entry.Settings(), std::move(environment))
{}

LegacyLongScrollSession::LegacyLongScrollSession(LongScrollOptions options,
                                                 std::shared_ptr<const Core::AppSettings> settings,
                                                 Environment environment)
    : m_context(std::make_unique<QObject>())
    , m_options(std::move(options))
    , m_settings(settings ? std::move(settings) : Core::AppSettings::Load())
    , m_environment(std::move(environment))
    , m_captureRect(m_options.CaptureRegion)
{
    if (!m_environment.Clock.Now || !m_environment.Clock.Sleep)
        m_environment.Clock = LongScrollClock::System();
    if (!m_environment.CursorPosition)
        m_environment.CursorPosition = []() -> std::optional<QPoint> {
            QPoint point;
            return Platform::NativeMethods::GetCursorPos(point) ? std::optional<QPoint>(point) : std::nullopt;
        };
}

LegacyLongScrollSession::~LegacyLongScrollSession()
{
    // A run that never finished still lets its threads go.
    m_running = false;
    m_cancelled = true;
    m_autoScrollEnabled = false;
    UninstallMouseHook();
    DisposeAutoScrollTimer();
    if (m_queue) {
        m_queue->CompleteAdding();
        m_queue->Cancel();
    }
    if (m_captureThread)
        m_captureThread->wait();
    m_previewFlush.waitForFinished();
    if (m_stitchWorker)
        m_stitchWorker->Join();
    StopCompletionShortcuts();
    const std::lock_guard guard(m_canvasLock);
    DisposeStrips(m_strips);
}

QCoro::Task<LongScrollResult> LegacyLongScrollSession::RunAsync()
{
    if (!m_options.IsValid())
        co_return LongScrollResult::Cancel(Failure);
    try {
        m_options.Validate();
    } catch (const std::exception& exception) {
        co_return LongScrollResult::Cancel(Failure + QString::fromUtf8(exception.what()));
    }

    const bool preview = !m_settings || m_settings->ShowLongScrollPreview;
    AppLogger::Info(
        QStringLiteral("LegacyLongScrollSession.RunAsync: 启动会话 axis=") + ScrollAxisName(m_options.Axis) +
        QStringLiteral(", Region=") + Core::RectLogText(m_captureRect) + QStringLiteral(", Preview=") +
        BoolText(preview) + QStringLiteral(", Border=True, MouseHookRequested=True, AutoScrollAvailable=True") +
        QStringLiteral(", AutoScrollEnabled=") + BoolText(m_autoScrollEnabled) + QStringLiteral(", CaptureInterval=") +
        QString::number(m_options.CaptureIntervalMs) + QStringLiteral("ms"));

    const qint64 available = LongScrollBudget::ReadAvailableBytes();
    const int cross = AxisGeometry::CrossLength(m_options.Axis, m_captureRect.size());
    AppLogger::Info(QStringLiteral("LongScroll.Budget axis=") + ScrollAxisName(m_options.Axis) +
                    QStringLiteral(", cross=") + QString::number(cross) + QStringLiteral("px, availPhys=") +
                    QString::number(std::max<qint64>(available, 0) / (1 << 20)) + QStringLiteral("MB, budget=") +
                    QString::number(LongScrollBudget::SessionBudgetBytes(available) / (1 << 20)) +
                    QStringLiteral("MB, fixedReserved=") + QString::number(2 * m_options.MaxFixedLayerAlongLengthPx) +
                    QStringLiteral("px, maxAlong=") + QString::number(m_options.MaxAlongLengthPx()) +
                    QStringLiteral("px"));

    auto completion = std::make_shared<QPromise<void>>();
    completion->start();
    m_resultReady = [completion] { completion->finish(); };
    const QFuture<void> completed = completion->future();

    const qint64 frameBytes = std::max<qint64>(qint64(m_captureRect.width()) * m_captureRect.height() * 4, 1);
    m_queueCapacity = LongScrollFrameQueue::CapacityFor(frameBytes);
    m_queue = std::make_unique<LongScrollFrameQueue>(m_queueCapacity);
    AppLogger::Info(QStringLiteral("LongScroll.CaptureQueue: capacity=") + QString::number(m_queueCapacity) +
                    QStringLiteral(", lookahead=2, frameBytes=") + QString::number(frameBytes));
    m_pool = std::make_unique<LongScrollBitmapPool>();
    m_cancelled = false;
    for (int i = 0; i < 4; ++i)
        ReturnToPool(QImage(m_captureRect.size(), QImage::Format_RGB32));
    LongScrollMemoryDiagnostics::LogImage(QStringLiteral("LongScroll.Start"), m_captureRect.width(), 0);

    std::exception_ptr failure;
    try {
        if (!m_environment.Windows)
            throw std::runtime_error("长截图控制条不可用");
        m_controlBar = m_environment.Windows->CreateControlWindow();
        if (!m_controlBar)
            throw std::runtime_error("长截图控制条不可用");
        m_controlBar->SetDarkTheme(m_options.UseDarkTheme);
        m_controlBar->ConfigureAxis(m_options.Axis);
        m_controlBar->ConfigureCompletionShortcuts(m_options.CancelKey.DisplayText, m_options.FinishKey.DisplayText);
        m_controlBar->SetRegionInfo(m_captureRect);
        m_controlBar->SetStatus(StatusOrWaiting(FormatOutputSize(GetDisplayHeight())));
        m_controlBar->UpdateMetrics(GetDisplayHeight());
        m_controlBar->SetAutoScrollIntervalMs(m_autoScrollIntervalMs.load());
        WireControlBar();

        m_overlay = std::make_unique<NativeLongScrollOverlay>(m_captureRect, m_options.Axis);
        if (preview)
            m_preview = std::make_unique<LongScrollPreviewWindow>(m_captureRect, m_options.Axis);
        SeedInitialFrame();
        m_running = true;
        StartCompletionShortcuts();
        if (m_environment.WatchMouse)
            InstallMouseHook();

        m_stitchWorker = std::make_unique<StitchWorker>(*this);
        m_stitchWorker->Start();

        m_captureThread.reset(QThread::create([this] { CaptureLoop(); }));
        m_captureThread->setObjectName(QStringLiteral("LegacyLongScrollCaptureLoop"));
        AppLogger::Info(QStringLiteral(
            "LegacyLongScrollSession.RunAsync: 捕获线程已启动 priority=AboveNormal, TargetInterval>= 16ms"));
        m_captureThread->start(QThread::HighPriority);
        // Under the default scheduler the kernel takes no thread priorities.
        AppLogger::Debug(QStringLiteral("LegacyLongScrollSession.RunAsync: 默认调度策略下线程优先级不生效"));

        UpdateStatus();
        m_overlay->Show();
        AppLogger::Info(QStringLiteral("LegacyLongScrollSession.RunAsync: Native overlay shown."));
        if (m_preview) {
            m_preview->Show();
            AppLogger::Info(QStringLiteral("LegacyLongScrollSession.RunAsync: PreviewWindow shown."));
        }
        m_controlBar->ShowBeside(m_captureRect);
        ApplyLongScrollWindowZOrder();
        AppLogger::Info(QStringLiteral(
            "LegacyLongScrollSession.RunAsync: ControlWindow shown no-activate applied; Z-order normalized."));

        if (m_options.VerificationAutoFinishAfterMs > 0) {
            AppLogger::Info(QStringLiteral("LongScroll.VerificationAutoFinish scheduled after ") +
                            QString::number(m_options.VerificationAutoFinishAfterMs) + QStringLiteral("ms"));
            m_verificationTimer = std::make_unique<QTimer>();
            m_verificationTimer->setSingleShot(true);
            QObject::connect(m_verificationTimer.get(), &QTimer::timeout, m_context.get(),
                             [this] { (void)FinishInternalCoreAsync(true, QString(), false, false); });
            m_verificationTimer->start(m_options.VerificationAutoFinishAfterMs);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString message;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("LegacyLongScrollSession.RunAsync 异常"), exception);
            message = QString::fromUtf8(exception.what());
        } catch (...) {
            AppLogger::Error(QStringLiteral("LegacyLongScrollSession.RunAsync 异常"));
        }
        m_finishing = 1;
        co_await CleanupAfterFinishAsync();
        co_return LongScrollResult::Cancel(Failure + message);
    }

    co_await completed;
    if (!m_result)
        co_return LongScrollResult::Cancel(Failure);
    LongScrollResult result = std::move(*m_result);
    m_result.reset();
    co_return result;
}

void LegacyLongScrollSession::Post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(fn), Qt::QueuedConnection);
}

void LegacyLongScrollSession::ApplyLongScrollWindowZOrder()
{
    if (m_saveAsPause.load())
        return;
    try {
        if (m_overlay) {
            QList<Platform::NativeHandle> stayBelow;
            if (m_controlBar)
                stayBelow.append(m_controlBar->NativeWindowId());
            if (m_preview && m_preview->Window() && m_preview->Window()->isVisible())
                stayBelow.append(Platform::NativeHandle(m_preview->Window()->winId()));
            m_overlay->BringToTop(stayBelow);
        }
    } catch (...) {
    }
    try {
        if (m_preview)
            m_preview->BringToTop();
    } catch (...) {
    }
    try {
        if (m_controlBar)
            m_controlBar->BringToTop();
    } catch (...) {
    }
}

void LegacyLongScrollSession::SeedInitialFrame()
{
    if (!m_queue)
        return;
    try {
        Platform::X11ScreenGrabber grabber;
        QImage first = grabber.ReadRoot(m_captureRect);
        bool retry = false;
        m_hdr = Core::Capture::HdrScreenCapture::TryCreate(m_captureRect, {}, retry);
        if (m_hdr) {
            first.detach();
            m_hdr->TryCopyTo(first.bits(), first.bytesPerLine());
        }
        CapturedFrame frame;
        // A copy of its own: the grab's memory goes back to the segment pool.
        frame.Bitmap = first.copy();
        frame.Timestamp = m_environment.Clock.Now();
        m_queue->TryAdd(std::move(frame));
    } catch (const std::exception& exception) {
        AppLogger::Debug(QStringLiteral("LegacyLongScrollSession.SeedInitialFrame: ") +
                         QString::fromUtf8(exception.what()));
    }
}

QString LegacyLongScrollSession::FormatOutputSize(int alongLength) const
{
    const int n = std::max(0, alongLength);
    if (m_options.Axis == ScrollAxis::Vertical)
        return QString::number(m_captureRect.width()) + QStringLiteral(" × ") + QString::number(n) +
               QStringLiteral("px");
    return QString::number(n) + QStringLiteral(" × ") +
           QString::number(std::max(0, m_captureRect.height() - m_crossCutTop.load() - m_crossCutBottom.load())) +
           QStringLiteral("px");
}

int LegacyLongScrollSession::GetDisplayHeight() const
{
    const std::lock_guard guard(m_canvasLock);
    if (m_strips.empty())
        return std::max(0, AxisGeometry::AlongLength(m_options.Axis, m_captureRect.size()));
    int first = m_strips.front()->AlongOffset();
    int last = first;
    for (const auto& strip : m_strips) {
        first = std::min(first, strip->AlongOffset());
        last = std::max(last, strip->AlongOffset() + strip->AlongLength());
    }
    return last - first;
}

void LegacyLongScrollSession::PostCanvasChanged()
{
    // The status takes its own throttle and hop to the UI thread.
    UpdateStatus();
}

void LegacyLongScrollSession::BeginStitching()
{
    if (m_environment.Windows && !m_controlBar) {
        m_controlBar = m_environment.Windows->CreateControlWindow();
        if (m_controlBar) {
            m_controlBar->ConfigureAxis(m_options.Axis);
            m_controlBar->SetAutoScrollIntervalMs(m_autoScrollIntervalMs.load());
            WireControlBar();
        }
    }
    const std::lock_guard guard(m_canvasLock);
    if (!m_pool)
        m_pool = std::make_unique<LongScrollBitmapPool>();
    if (!m_stitchWorker)
        m_stitchWorker = std::make_unique<StitchWorker>(*this);
    m_running = true;
}

void LegacyLongScrollSession::StitchFrame(CapturedFrame frame)
{
    if (m_stitchWorker && !m_stitchWorker->IsRunning())
        m_stitchWorker->ProcessFrame(std::move(frame));
}

void LegacyLongScrollSession::EndStitching()
{
    m_running = false;
    if (m_stitchWorker && !m_stitchWorker->IsRunning())
        m_stitchWorker->Finish();
}

int LegacyLongScrollSession::BlendedStep() const
{
    return m_stitchWorker ? m_stitchWorker->BlendedStep() : 0;
}

int LegacyLongScrollSession::FailStreak() const
{
    return m_stitchWorker ? m_stitchWorker->FailStreak() : 0;
}

QString LegacyLongScrollSession::StatusText() const
{
    const std::lock_guard guard(m_canvasLock);
    return m_statusText;
}

bool LegacyLongScrollSession::HasCaptureThread() const
{
    return m_captureThread && m_captureThread->isRunning();
}

bool LegacyLongScrollSession::HasCompletionShortcuts() const
{
    return m_cancelHotKey || m_finishHotKey;
}

int LegacyLongScrollSession::StripCount() const
{
    const std::lock_guard guard(m_canvasLock);
    return static_cast<int>(m_strips.size());
}

int LegacyLongScrollSession::BitmapsHeld() const
{
    const std::lock_guard guard(m_canvasLock);
    int held = static_cast<int>(m_retiredBitmaps.size());
    for (const auto& strip : m_strips)
        held += strip->IsDisposed() ? 0 : 1;
    held += m_pool ? m_pool->Count() : 0;
    held += m_queue ? m_queue->Count() : 0;
    return held;
}

} // namespace Ostrane::LongScroll
