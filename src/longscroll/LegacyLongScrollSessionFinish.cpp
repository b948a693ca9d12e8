#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "base/util/PrivateTempFolder.h"
#include "core/capture/DirectSaveName.h"
#include "core/capture/ImageExportService.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/LongScrollErrors.h"
#include "longscroll/LongScrollMemoryDiagnostics.h"
#include "longscroll/StitchWorker.h"
#include "longscroll/stitching/LongScrollComposer.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/input/HotKeyManager.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

const QString FinishFailure = QStringLiteral("长截图发生异常：");
const QString FinishWaitingForCapture = QStringLiteral("等待接入采集循环...");
const QString DefaultTemplate = QStringLiteral("LongScreenshot_{yyyyMMdd_HHmmss}");

constexpr qint32 CancelHotKeyId = 0x9301;
constexpr qint32 FinishHotKeyId = 0x9302;

QString Ms(double ms)
{
    return QString::number(ms, 'f', 2);
}

QString OrBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? FinishWaitingForCapture : text;
}

LongScrollResult SavedOutcome(const QString& path, bool saveAs)
{
    const QString message = saveAs ? QStringLiteral("长截图已保存至：") : QStringLiteral("长截图已保存：");
    return LongScrollResult::Saved(path, message + path);
}

LongScrollResult SaveFailedOutcome(const QString& error, bool copied)
{
    const QString note = copied ? QStringLiteral("（图片已复制到剪贴板）") : QString();
    return LongScrollResult::Cancel(QStringLiteral("长截图保存失败：") + error + note);
}

// Empty on success, else the error.
QString WriteFile(const QImage& image, const QString& path)
{
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        Core::Capture::ImageExportService::Save(image, path);
        return QString();
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    }
}

bool WaitAcknowledged(const std::shared_future<void>& acknowledged)
{
    return acknowledged.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
}

QString ErrorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace

// Completion keys

void LegacyLongScrollSession::StartCompletionShortcuts()
{
    if (m_cancelHotKey || m_finishHotKey)
        return;
    const int generation = ++m_shortcutGeneration;
    try {
        const auto registerKey = [&](const CompletionKey& key, qint32 id, bool cancel) {
            if (key.VirtualKey == 0)
                return std::unique_ptr<Core::HotKeyManager>();
            QPointer<QObject> context(m_context.get());
            auto manager = std::make_unique<Core::HotKeyManager>(
                [this, context, generation, cancel] {
                    QMetaObject::invokeMethod(
                        context,
                        [this, generation, cancel] {
                            if (m_shortcutGeneration.load() != generation || !m_running.load() || IsFinishing() ||
                                !m_controlBar)
                                return;
                            if (cancel)
                                m_controlBar->RequestCancel();
                            else
                                m_controlBar->RequestFinish();
                        },
                        Qt::QueuedConnection);
                },
                id);
            if (!manager->Register(key.Modifiers, key.VirtualKey)) {
                AppLogger::Warn(QStringLiteral("LongScroll.Shortcut: 注册失败 ") + key.DisplayText +
                                QStringLiteral(", win32=") + QString::number(manager->LastError()));
                manager->Dispose();
                return std::unique_ptr<Core::HotKeyManager>();
            }
            return manager;
        };
        m_cancelHotKey = registerKey(m_options.CancelKey, CancelHotKeyId, true);
        m_finishHotKey = registerKey(m_options.FinishKey, FinishHotKeyId, false);
    } catch (const std::exception& exception) {
        StopCompletionShortcuts();
        AppLogger::Error(QStringLiteral("LongScroll.Shortcut: 注册会话键失败"), exception);
    }
}

void LegacyLongScrollSession::StopCompletionShortcuts()
{
    ++m_shortcutGeneration;
    for (std::unique_ptr<Core::HotKeyManager>* key : {&m_cancelHotKey, &m_finishHotKey}) {
        if (*key) {
            try {
                (*key)->Dispose();
            } catch (...) {
            }
            key->reset();
        }
    }
}

void LegacyLongScrollSession::WireControlBar()
{
    LongScrollControlBar::Events events;
    events.FinishRequested = [this] { (void)FinishInternalCoreAsync(true, QString(), false, false); };
    events.StickerRequested = [this] { (void)FinishAsStickerAsync(); };
    events.CancelRequested = [this] { (void)FinishInternalCoreAsync(false, QString(), true, false); };
    events.QuickSaveRequested = [this] { (void)QuickSaveAsync(); };
    events.SaveAsRequested = [this] { (void)SaveAsAsync(); };
    events.AutoScrollRequested = [this] { OnAutoScrollClicked(); };
    events.AutoScrollIntervalWheel = [this](int delta) { OnAutoScrollIntervalWheel(delta); };
    events.AutoScrollDirectionFlipRequested = [this] { OnAutoScrollDirectionFlip(); };
    events.AxisToggleRequested = [this] { OnAxisToggleClicked(); };
    events.ManualOffsetStarted = [this] { OnManualOffsetStarted(); };
    events.ManualOffsetChanged = [this](int shift) { OnManualOffset(shift); };
    events.ManualOffsetReleased = [this] { OnManualOffsetReleased(); };
    events.Closed = [this] {
        if (m_controlBar)
            m_controlBar->SetTopmostEnforced(false);
        if (!IsFinishing())
            (void)FinishInternalCoreAsync(false, QString(), true, false);
    };
    WireBarPlacement(events);
    m_controlBar->SetEvents(std::move(events));
}

// Finishing

QCoro::Task<void> LegacyLongScrollSession::FinishAsStickerAsync()
{
    if (IsFinishing())
        co_return;
    co_await FinishInternalCoreAsync(false, QString(), false, true);
}

QCoro::Task<void> LegacyLongScrollSession::QuickSaveAsync()
{
    if (m_saveAsPause.load())
        co_return;
    co_await FinishInternalCoreAsync(false, QString(), false, false);
}

QCoro::Task<void> LegacyLongScrollSession::WaitForThreadsAsync()
{
    QThread* capture = m_captureThread.get();
    StitchWorker* worker = m_stitchWorker.get();
    QFuture<void> joined = QtConcurrent::run([this, capture, worker] {
        if (capture && capture != QThread::currentThread()) {
            capture->wait();
            // Not yet started, it runs here.
            m_previewFlush.waitForFinished();
        }
        if (worker)
            worker->Join();
    });
    co_await joined;
}

void LegacyLongScrollSession::LogPipelinePerf() const
{
    const LongScrollClock& clock = m_environment.Clock;
    const int frames = m_framesProcessed.load();
    const double divisor = frames < 2 ? 1.0 : frames;
    const auto ms = [&](qint64 ticks) {
        return static_cast<double>(ticks) * 1000.0 / std::max<qint64>(clock.Frequency, 1);
    };
    AppLogger::Info(QStringLiteral("LongScroll.PipelinePerf frames=") + QString::number(frames) +
                    QStringLiteral(" processMeanMs=") + Ms(ms(m_processTicks.load()) / divisor) +
                    QStringLiteral(" queueMeanMs=") + Ms(ms(m_queueWaitTicks.load()) / divisor) +
                    QStringLiteral(" queueMaxMs=") + Ms(ms(m_queueWaitMaxTicks.load())) +
                    QStringLiteral(" featureCalls=0 featureMeanMs=") + Ms(0) +
                    QStringLiteral(" captureBackpressureMs=") + Ms(ms(m_captureBackpressureTicks.load())) +
                    QStringLiteral(" animationIdleFrames=0 previewPushMeanMs=") + Ms(0));
}

QCoro::Task<void> LegacyLongScrollSession::FinishInternalCoreAsync(bool copyToClipboard, const QString& savePathArg,
                                                                   bool cancel, bool asSticker)
{
    const QString savePath = savePathArg;
    if (m_finishing.exchange(1) == 1)
        co_return;
    StopCompletionShortcuts();
    LongScrollMemoryDiagnostics::LogImage(
        QStringLiteral("LongScroll.BeforeFinish"),
        m_options.Axis == ScrollAxis::Vertical ? m_captureRect.width() : m_canvasLength,
        m_options.Axis == ScrollAxis::Vertical ? m_canvasLength : m_captureRect.height());
    m_running = false;
    StopAutoScrollInternal();
    UninstallMouseHook();
    if (m_queue)
        m_queue->CompleteAdding();
    m_cancelled = true;
    if (m_controlBar)
        m_controlBar->SetStatus(OrBlank(FormatOutputSize(GetDisplayHeight())));

    std::optional<LongScrollResult> result;
    std::exception_ptr failure;
    try {
        co_await WaitForThreadsAsync();
        if (m_preview)
            m_preview->ShutdownRendering();
        LogPipelinePerf();
        if (cancel)
            result = LongScrollResult::Cancel(QStringLiteral("长截图已取消"));
        else
            result = co_await SaveFinalAsync(copyToClipboard, savePath, asSticker);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("LegacyLongScrollSession.FinishInternalAsync 异常"), exception);
        } catch (...) {
            AppLogger::Error(QStringLiteral("LegacyLongScrollSession.FinishInternalAsync 异常"));
        }
        result = LongScrollResult::Cancel(FinishFailure + ErrorText(failure));
    }
    co_await CleanupAfterFinishAsync();
    DeliverResult(std::move(*result));
}

void LegacyLongScrollSession::DeliverResult(LongScrollResult result)
{
    if (!m_resultReady || m_resultDelivered) {
        result.Dispose();
        return;
    }
    m_resultDelivered = true;
    m_result = std::move(result);
    // The awaiting caller resumes from the event loop, after this task.
    std::function<void()> ready = std::move(m_resultReady);
    ready();
}

QCoro::Task<LongScrollResult> LegacyLongScrollSession::SaveFinalAsync(bool copyToClipboard, const QString& savePathArg,
                                                                      bool asSticker)
{
    const QString savePath = savePathArg;
    std::vector<std::unique_ptr<StitchedStrip>> strips;
    QImage fixedTop;
    QImage fixedBottom;
    {
        const std::lock_guard guard(m_canvasLock);
        strips = std::move(m_strips);
        m_strips.clear();
        m_activeStrip = nullptr;
        fixedTop = m_fixedTopBitmap ? *m_fixedTopBitmap : QImage();
        fixedBottom = m_fixedBottomBitmap ? *m_fixedBottomBitmap : QImage();
    }
    QImage image;
    std::optional<LongScrollResult> result;
    std::exception_ptr failure;
    try {
        if (strips.empty()) {
            result = LongScrollResult::Cancel(FinishFailure);
        } else {
            int first = strips.front()->AlongOffset();
            int last = first;
            std::vector<const StitchedStrip*> view;
            for (const auto& strip : strips) {
                first = std::min(first, strip->AlongOffset());
                last = std::max(last, strip->AlongOffset() + strip->AlongLength());
                view.push_back(strip.get());
            }
            int length = last - first;
            if (length < 1)
                length = m_canvasLength;
            const QSize outputSize = AxisGeometry::ToPhysicalSize(
                m_options.Axis, std::max(length, 0), AxisGeometry::CrossLength(m_options.Axis, m_captureRect.size()));
            LongScrollMemoryDiagnostics::LogImage(QStringLiteral("LongScroll.BeforeCompose"), outputSize.width(),
                                                  outputSize.height());
            image = LongScrollComposer::Compose(view, length, fixedTop, fixedBottom, m_options.Axis, &m_options);
            LongScrollMemoryDiagnostics::LogImage(QStringLiteral("LongScroll.AfterCompose"), image.width(),
                                                  image.height());
            if (asSticker) {
                result = LongScrollResult::FromBitmap(std::move(image), QStringLiteral("长截图已贴图"));
                image = QImage();
            } else {
                if (m_controlBar)
                    m_controlBar->SetStatus(OrBlank(FormatOutputSize(length)));
                if (copyToClipboard) {
                    LongScrollMemoryDiagnostics::LogImage(QStringLiteral("LongScroll.BeforeClipboard"), image.width(),
                                                          image.height());
                    QFuture<bool> copy = Core::ClipboardService::SetImageAsyncCore(image, false);
                    if (m_environment.AfterClipboardCopyAsked)
                        m_environment.AfterClipboardCopyAsked();
                    const bool copied = co_await copy;
                    if (copied) {
                        AppLogger::Info(QStringLiteral("LegacyLongScrollSession: 长截图保存流程完成"));
                        Core::CaptureHistoryStore::TryRecord(image, Core::CaptureHistorySource::LongScroll,
                                                             std::nullopt, m_settings.get());
                        LongScrollMemoryDiagnostics::LogImage(QStringLiteral("LongScroll.AfterClipboard"),
                                                              image.width(), image.height());
                        if (m_controlBar)
                            m_controlBar->SetStatus(OrBlank(FormatOutputSize(length)));
                        result = LongScrollResult::Saved(QString(), QStringLiteral("长截图已复制到剪贴板"));
                    } else {
                        result = LongScrollResult::Cancel(QStringLiteral("本次复制已被更新的复制请求取代"));
                    }
                } else {
                    // Paths first: the compiler mishandles temporaries of a
                    // conditional inside a co_await.
                    const bool saveAs = !savePath.trimmed().isEmpty();
                    QString path;
                    if (saveAs)
                        path = NormalizeSaveAsPath(savePath);
                    else
                        path = ResolveDefaultOutputPath();
                    result = co_await WriteImageAsync(image, path, saveAs);
                    if (m_controlBar && !result->IsCancelled)
                        m_controlBar->SetStatus(OrBlank(FormatOutputSize(length)));
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    image = QImage();
    DisposeStrips(strips);
    if (failure) {
        const QString message = ErrorText(failure);
        AppLogger::Error(QStringLiteral("LegacyLongScrollSession: 保存流程发生异常：") + message);
        co_return LongScrollResult::Cancel(FinishFailure + message);
    }
    co_return std::move(*result);
}

QCoro::Task<LongScrollResult> LegacyLongScrollSession::WriteImageAsync(const QImage& imageArg, const QString& pathArg,
                                                                       bool saveAs)
{
    const QImage image = imageArg;
    const QString path = pathArg;
    // A full disk or a read-only folder must not lose the capture: the image
    // tries Pictures and the private temporary folder before the clipboard.
    const QString name = QFileInfo(path).fileName();
    QStringList candidates{path};
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.trimmed().isEmpty())
        candidates.append(Core::DirectSaveName::UniquePath(pictures, name));
    const QString temp = Core::PrivateTempFolder::Path();
    if (!temp.isEmpty())
        candidates.append(Core::DirectSaveName::UniquePath(temp, name));

    QString firstError;
    for (const QString& candidate : candidates) {
        // The future first: the compiler destroys temporaries of a co_await
        // operand twice.
        QFuture<QString> write = QtConcurrent::run(&WriteFile, image, candidate);
        const QString error = co_await write;
        LongScrollMemoryDiagnostics::LogImage(QStringLiteral("LongScroll.AfterSave"), image.width(), image.height());
        if (error.isEmpty()) {
            const QString written = QFileInfo(candidate).absoluteFilePath();
            if (candidate != path)
                AppLogger::Warn(QStringLiteral("LegacyLongScrollSession: 原路径写入失败，已改存 path=") + written);
            co_return SavedOutcome(written, saveAs);
        }
        AppLogger::Error(QStringLiteral("LegacyLongScrollSession: 保存文件发生异常：") + error +
                         QStringLiteral(" path=") + candidate);
        if (firstError.isEmpty())
            firstError = error;
    }
    QFuture<bool> copy = Core::ClipboardService::SetImageAsyncCore(image, false);
    const bool copied = co_await copy;
    co_return SaveFailedOutcome(firstError, copied);
}

// Names and folders

QString LegacyLongScrollSession::ResolveFileName() const
{
    const QString configured = m_settings ? m_settings->FileNameTemplate : QString();
    const QString fileTemplate = configured.trimmed().isEmpty() ? DefaultTemplate : configured;
    // The shared clean-up keeps a synced template from naming another folder.
    QString name = Core::DirectSaveName::FileName(fileTemplate, QDateTime::currentDateTime());
    name.chop(4); // ".png"
    if (!name.contains(QStringLiteral("Long"), Qt::CaseInsensitive) && !name.contains(QStringLiteral("长截图")))
        name += QStringLiteral("_Long");
    return Core::DirectSaveName::FitName(name, QStringLiteral(".png"), Core::DirectSaveName::NumberRoomBytes);
}

QString LegacyLongScrollSession::ResolveDefaultOutputPath() const
{
    const QString name = ResolveFileName();
    const QString directory = m_settings ? m_settings->SaveDirectory : QString();
    if (IsDirectoryWritable(directory))
        return Core::DirectSaveName::UniquePath(directory, name);
    AppLogger::Warn(QStringLiteral("LegacyLongScrollSession: 保存目录不可写，改用默认目录 dir=") +
                    (directory.isNull() ? QStringLiteral("(null)") : directory));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.trimmed().isEmpty() && QFileInfo(pictures).isDir())
        return Core::DirectSaveName::UniquePath(pictures, name);
    const QString temp = Core::PrivateTempFolder::Path();
    return Core::DirectSaveName::UniquePath(temp.isEmpty() ? QDir::tempPath() : temp, name);
}

bool LegacyLongScrollSession::IsDirectoryWritable(const QString& directory)
{
    try {
        if (directory.trimmed().isEmpty() || !QFileInfo(directory).isDir())
            return false;
        // Only a file made there shows that the folder takes one.
        QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".tamrix-write-probe-XXXXXX")));
        return probe.open();
    } catch (...) {
        return false;
    }
}

QString LegacyLongScrollSession::NormalizeSaveAsPath(const QString& path)
{
    if (path.trimmed().isEmpty())
        throw ArgumentError(QStringLiteral("保存路径不能为空"), QStringLiteral("path"));
    if (QFileInfo(path).suffix().isEmpty())
        return path + QStringLiteral(".png");
    return path;
}

// Save as

QCoro::Task<void>
LegacyLongScrollSession::SaveAsAsync(const std::function<QCoro::Task<std::optional<QString>>()>& pickerArg)
{
    std::function<QCoro::Task<std::optional<QString>>()> picker = pickerArg;
    if (!m_controlBar || IsFinishing() || m_saveAsPause.load())
        co_return;
    if (!picker)
        picker = m_environment.PickSaveAsPath;
    LongScrollControlBar* bar = m_controlBar.get();
    LongScrollPreviewWindow* preview = m_preview.get();
    const bool previewVisible = preview && preview->IsVisible();

    std::shared_future<void> acknowledged;
    {
        const std::lock_guard guard(m_pauseLock);
        m_pauseAcknowledgement = std::make_shared<std::promise<void>>();
        acknowledged = m_pauseAcknowledgement->get_future().share();
    }
    m_saveAsPause = 1;
    StopCompletionShortcuts();

    std::optional<QString> path;
    std::exception_ptr failure;
    try {
        ChangeAutoScrollTimer(LongScrollPeriodicTimer::Infinite, LongScrollPeriodicTimer::Infinite);
        bar->SetTopmostEnforced(false);
        if (preview) {
            preview->SetTopmostEnforced(false);
            preview->Hide();
        }
        if (HasCaptureThread()) {
            QFuture<bool> waited = QtConcurrent::run(&WaitAcknowledged, acknowledged);
            const bool told = co_await waited;
            if (!told)
                throw std::runtime_error("采集线程暂停超时");
        }
        QFuture<bool> tickLeft = QtConcurrent::run([this] { return WaitForAutoScrollTickToLeave(); });
        const bool left = co_await tickLeft;
        if (!left)
            throw std::runtime_error("自动滚动暂停超时");
        if (m_running.load() && !IsFinishing()) {
            if (picker)
                path = co_await picker();
            else
                path = co_await bar->PickSaveAsPathAsync();
            if (path && !path->trimmed().isEmpty())
                co_await FinishInternalCoreAsync(false, *path, false, false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        AppLogger::Warn(QStringLiteral("LongScroll.SaveAs: 路径选择失败：") + ErrorText(failure));

    if (m_running.load() && !IsFinishing()) {
        try {
            co_await QCoro::sleepFor(std::chrono::milliseconds(80));
            if (m_running.load() && !IsFinishing()) {
                m_lastResponseTime = m_environment.Clock.Now();
                if (previewVisible && preview == m_preview.get())
                    preview->Show();
                StartCompletionShortcuts();
                if (m_controlBar)
                    m_controlBar->SetTopmostEnforced(true);
            }
        } catch (const std::exception& exception) {
            AppLogger::Warn(QStringLiteral("LongScroll.SaveAs: 恢复会话显示失败：") +
                            QString::fromUtf8(exception.what()));
        }
    }
    m_saveAsPause = 0;
    {
        const std::lock_guard guard(m_pauseLock);
        m_pauseAcknowledgement.reset();
    }
    if (m_running.load() && !IsFinishing()) {
        if (m_autoScrollEnabled.load())
            ChangeAutoScrollTimer(m_autoScrollIntervalMs.load(), m_autoScrollIntervalMs.load());
        ApplyLongScrollWindowZOrder();
    }
}

} // namespace Ostrane::LongScroll
