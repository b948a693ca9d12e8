#include "services/capture/CaptureAutoOcrService.h"
#include "core/deps/ComponentNames.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/deps/DependencyManager.h"
#include "core/history/CaptureHistoryStore.h"
#include "core/settings/AppSettings.h"
#include "platform/messaging/UiDispatcher.h"
#include "services/capture/CaptureSession.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <deque>
#include <optional>

namespace Ostrane::Services {

using Core::AppLogger;

namespace {

using Core::OcrComponent;

struct WorkQueue
{
    QMutex Lock;
    std::deque<CaptureAutoOcrService::Job> Jobs;
    // 1 while a worker runs.
    std::atomic<int> WorkerFlag{0};
    CaptureAutoOcrService::Delay Delay;
};

WorkQueue& Work()
{
    static WorkQueue work;
    return work;
}

std::optional<CaptureAutoOcrService::Job> TakeJob()
{
    WorkQueue& work = Work();
    QMutexLocker locker(&work.Lock);
    if (work.Jobs.empty())
        return std::nullopt;
    CaptureAutoOcrService::Job job = std::move(work.Jobs.front());
    work.Jobs.pop_front();
    return job;
}

bool QueueEmpty()
{
    WorkQueue& work = Work();
    QMutexLocker locker(&work.Lock);
    return work.Jobs.empty();
}

QCoro::Task<void> Wait(std::chrono::milliseconds span)
{
    CaptureAutoOcrService::Delay delay;
    {
        QMutexLocker locker(&Work().Lock);
        delay = Work().Delay;
    }
    if (delay)
        co_await delay(span);
    else
        co_await QCoro::sleepFor(span);
}

// Asking for the engine offers the component's download: a background job
// does not, so a dismissed card does not come back with every capture.
bool RecognitionModelReady()
{
    return Core::DependencyManager::FilePath(OcrComponent, Core::Capture::PaddleOcrService::RecognitionModelFile)
        .has_value();
}

QString Message(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            return Core::ExceptionText(wrapped.exception());
    } catch (...) {
    }
    return Core::ExceptionText(failure);
}

QString Size(const QImage& bitmap)
{
    return QString::number(bitmap.width()) + QStringLiteral("×") + QString::number(bitmap.height());
}

} // namespace

void CaptureAutoOcrService::OnItemRecorded(const Core::CaptureHistoryItemPtr& item)
{
    try {
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current();
        if (!settings || !settings->CaptureAutoOcr || !item || item->Id().isEmpty() ||
            item->Source() == Core::CaptureHistorySource::Sticker || !item->Text().trimmed().isEmpty())
            return;
        {
            QMutexLocker locker(&Work().Lock);
            Work().Jobs.push_back(Job{item->Id(), item->Source()});
        }
        EnsureWorker();
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CaptureAutoOcr: 入队失败（不影响截图流程）—") +
                        QString::fromUtf8(error.what()));
    }
}

void CaptureAutoOcrService::EnsureWorker()
{
    int idle = 0;
    if (!Work().WorkerFlag.compare_exchange_strong(idle, 1))
        return;
    // The worker awaits on the UI thread's loop; its work runs on the pool.
    const bool posted =
        Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [] { (void)RunWorker(); });
    if (!posted)
        Work().WorkerFlag.exchange(0);
}

bool CaptureAutoOcrService::IsWorkerRunning()
{
    return Work().WorkerFlag.load() != 0;
}

QCoro::Task<void> CaptureAutoOcrService::RunWorker()
{
    try {
        while (const std::optional<Job> job = TakeJob())
            co_await ProcessAsync(*job);
    } catch (...) {
        AppLogger::Warn(QStringLiteral("CaptureAutoOcr: 后台识别中止 — ") + Message(std::current_exception()));
    }
    Work().WorkerFlag.exchange(0);
    // A job queued between the last take and the reset.
    if (!QueueEmpty())
        EnsureWorker();
}

QCoro::Task<void> CaptureAutoOcrService::ProcessAsync(Job job)
{
    const std::optional<QString> path =
        Core::CaptureHistoryStore::FirstExisting(Core::CaptureHistoryStore::FullImageCandidates(job.Id));
    if (!path) {
        AppLogger::Info(QStringLiteral("CaptureAutoOcr: 图片文件还没落地或已被裁剪，跳过 ") + job.Id);
        co_return;
    }
    if (!RecognitionModelReady()) {
        AppLogger::Info(QStringLiteral("CaptureAutoOcr: 文字识别组件未安装，跳过 ") + job.Id);
        co_return;
    }
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::exception_ptr failure;
    try {
        const QString file = *path;
        QFuture<QImage> loading = QtConcurrent::run([file] { return LoadBitmap(file); });
        const QImage bitmap = co_await loading;
        if (bitmap.isNull())
            throw std::runtime_error("图片读取失败");
        const std::shared_ptr<Core::Capture::OcrLineRecognizer> engine = CaptureSession::GetSharedOcrService();
        Recognition recognition;
        if (job.Source == Core::CaptureHistorySource::LongScroll && SegmentHeight(bitmap.width()) < bitmap.height()) {
            recognition = co_await RecognizeLongScrollAsync(engine, bitmap, job.Id);
        } else {
            QFuture<QList<Core::Capture::OcrLineRegion>> reading = engine->ExtractLinesWithBoxesAsync(bitmap);
            recognition.Boxes = co_await reading;
            QStringList texts;
            for (const Core::Capture::OcrLineRegion& line : std::as_const(recognition.Boxes)) {
                const QString text = line.Text.trimmed();
                if (!text.isEmpty())
                    texts.append(text);
            }
            recognition.Text = texts.join(u'\n');
        }
        const qint64 elapsed = stopwatch.elapsed();
        const QString text = recognition.Text.trimmed();
        if (text.isEmpty()) {
            AppLogger::Info(QStringLiteral("CaptureAutoOcr: 未识别到文字 ") + job.Id + u' ' + Size(bitmap) +
                            QStringLiteral(" 耗时=") + QString::number(elapsed) + QStringLiteral("ms"));
            co_return;
        }
        const QString id = job.Id;
        const QList<Core::Capture::OcrLineRegion> boxes = recognition.Boxes;
        QFuture<void> storing = QtConcurrent::run([id, text, boxes] {
            Core::CaptureHistoryStore::TrySetText(id, text);
            if (!boxes.isEmpty())
                Core::CaptureHistoryStore::TrySetOcrBoxes(id, boxes);
        });
        co_await storing;
        AppLogger::Info(QStringLiteral("CaptureAutoOcr: 已写入可搜文本 ") + job.Id + QStringLiteral(" 来源=") +
                        Core::CaptureHistorySourceName(job.Source) + QStringLiteral(" 字数=") +
                        QString::number(text.size()) + QStringLiteral(" 行框=") + QString::number(boxes.size()) +
                        QStringLiteral(" 耗时=") + QString::number(elapsed) + QStringLiteral("ms"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppLogger::Warn(QStringLiteral("CaptureAutoOcr: 单条识别失败 ") + job.Id + QStringLiteral("（耗时=") +
                        QString::number(stopwatch.elapsed()) + QStringLiteral("ms）— ") + Message(failure));
    }
}

QCoro::Task<CaptureAutoOcrService::Recognition>
CaptureAutoOcrService::RecognizeLongScrollAsync(std::shared_ptr<Core::Capture::OcrLineRecognizer> engine, QImage bitmap,
                                                QString id)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    const int segmentHeight = SegmentHeight(width);
    const int step = segmentHeight - Overlap;
    int y = 0;
    int segments = 0;
    int emptyStreak = 0;
    QString text;
    Recognition recognition;
    QDateTime lastSeen = CaptureSession::LastOcrRequestUtc();
    for (;;) {
        if (y >= height)
            break;
        const int currentHeight = std::min(segmentHeight, height - y);
        if (currentHeight < 1)
            break;
        ++segments;
        QFuture<QImage> cutting = QtConcurrent::run([bitmap, y, width, currentHeight] {
            return bitmap.copy(0, y, width, currentHeight).convertToFormat(QImage::Format_ARGB32);
        });
        const QImage segment = co_await cutting;
        QFuture<QList<Core::Capture::OcrLineRegion>> reading = engine->ExtractLinesWithBoxesAsync(segment);
        const QList<Core::Capture::OcrLineRegion> lines = co_await reading;
        int added = 0;
        for (const Core::Capture::OcrLineRegion& line : lines) {
            // Its top lies in the overlap: the next segment reads it whole.
            if (static_cast<float>(y) + static_cast<float>(line.Bounds.top()) >= static_cast<float>(y + step))
                continue;
            const QString lineText = line.Text.trimmed();
            if (lineText.isEmpty())
                continue;
            if (!text.isEmpty())
                text += u'\n';
            text += lineText;
            added += static_cast<int>(lineText.size()) + 1;
        }
        emptyStreak = added == 0 ? emptyStreak + 1 : 0;
        if (text.size() >= TextLimit || emptyStreak >= EmptySegmentLimit)
            break;
        if (segments >= SegmentLimit) {
            AppLogger::Info(QStringLiteral("CaptureAutoOcr: 长截图已达段数上限提前收手 ") + id +
                            QStringLiteral(" 段数=") + QString::number(segments) + QStringLiteral(" 已覆盖高度=") +
                            QString::number(y + currentHeight) + QStringLiteral("px / 总高=") +
                            QString::number(height) + QStringLiteral("px"));
            break;
        }
        if (CaptureSession::LastOcrRequestUtc() != lastSeen)
            co_await WaitUntilOcrQuietAsync();
        lastSeen = CaptureSession::LastOcrRequestUtc();
        y += step;
    }
    AppLogger::Info(QStringLiteral("CaptureAutoOcr: 长截图分段完成 ") + id + u' ' + Size(bitmap) +
                    QStringLiteral(" 段高=") + QString::number(segmentHeight) + QStringLiteral(" 重叠=") +
                    QString::number(Overlap) + QStringLiteral(" 用了 ") + QString::number(segments) +
                    QStringLiteral(" 段 / 拼出 ") + QString::number(text.size()) + QStringLiteral(" 字 / 行框 ") +
                    QString::number(recognition.Boxes.size()));
    recognition.Text = text;
    co_return recognition;
}

QCoro::Task<void> CaptureAutoOcrService::WaitUntilOcrQuietAsync()
{
    for (;;) {
        const QDateTime before = CaptureSession::LastOcrRequestUtc();
        co_await Wait(QuietStep);
        if (CaptureSession::LastOcrRequestUtc() == before)
            co_return;
    }
}

int CaptureAutoOcrService::SegmentHeight(int width)
{
    return std::clamp(width, MinSegmentHeight, MaxSegmentHeight);
}

QImage CaptureAutoOcrService::LoadBitmap(const QString& path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(LoadAllocationLimitMb);
    return reader.read();
}

void CaptureAutoOcrService::SetDelay(Delay delay)
{
    QMutexLocker locker(&Work().Lock);
    Work().Delay = std::move(delay);
}

} // namespace Ostrane::Services
