#include "core/deps/ComponentNames.h"
#include "services/capture/CaptureSession.h"

#include "base/logging/AppLogger.h"
#include "core/capture/ocr/PaddleOcrService.h"
#include "core/deps/DependencyGate.h"
#include "core/deps/DependencyManager.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

namespace Ostrane::Services {

using Core::AppLogger;

namespace {

// The one engine of the process and the time it was last asked for. The
// lock covers both; disposal always happens outside it.
struct SharedOcrHolder
{
    QMutex Lock;
    std::shared_ptr<Core::Capture::OcrLineRecognizer> Engine;
    // The engine came from SetSharedOcrService, not from a request.
    bool EngineInstalled = false;
    QDateTime LastRequestUtc;
    CaptureSession::Clock UtcNow;
};

SharedOcrHolder& Holder()
{
    static SharedOcrHolder holder;
    return holder;
}

QDateTime NowUnderLock(const SharedOcrHolder& holder)
{
    return holder.UtcNow ? holder.UtcNow() : QDateTime::currentDateTimeUtc();
}

void DisposeQuietly(Core::Capture::OcrLineRecognizer& engine)
{
    try {
        engine.Dispose();
    } catch (...) {
        // A failed release only costs memory until the process ends.
    }
}

} // namespace

std::shared_ptr<Core::Capture::OcrLineRecognizer> CaptureSession::GetSharedOcrService()
{
    // Offered without waiting: the recognition itself reports a missing component.
    if (!Core::DependencyManager::IsReady(Core::OcrComponent))
        Core::DependencyGate::KickOff(Core::OcrComponent);
    SharedOcrHolder& holder = Holder();
    QMutexLocker locker(&holder.Lock);
    holder.LastRequestUtc = NowUnderLock(holder);
    if (!holder.Engine) {
        holder.Engine = std::make_shared<Core::Capture::PaddleOcrService>();
        holder.EngineInstalled = false;
    }
    return holder.Engine;
}

QDateTime CaptureSession::LastOcrRequestUtc()
{
    SharedOcrHolder& holder = Holder();
    QMutexLocker locker(&holder.Lock);
    return holder.LastRequestUtc;
}

bool CaptureSession::IsSharedOcrReady()
{
    {
        SharedOcrHolder& holder = Holder();
        QMutexLocker locker(&holder.Lock);
        if (holder.Engine && holder.EngineInstalled)
            return true;
    }
    return Core::DependencyManager::IsReady(Core::OcrComponent);
}

void CaptureSession::SetSharedOcrService(std::shared_ptr<Core::Capture::OcrLineRecognizer> engine)
{
    SharedOcrHolder& holder = Holder();
    QMutexLocker locker(&holder.Lock);
    holder.EngineInstalled = static_cast<bool>(engine);
    holder.Engine = std::move(engine);
}

void CaptureSession::SetSharedOcrClock(Clock utcNow)
{
    SharedOcrHolder& holder = Holder();
    QMutexLocker locker(&holder.Lock);
    holder.UtcNow = std::move(utcNow);
}

bool CaptureSession::TryEvictIdleOcr(std::chrono::seconds idleSpan, std::function<void()> disposed,
                                     const QString& disposedLine)
{
    std::shared_ptr<Core::Capture::OcrLineRecognizer> evicted;
    {
        SharedOcrHolder& holder = Holder();
        QMutexLocker locker(&holder.Lock);
        if (holder.Engine && holder.LastRequestUtc.isValid() &&
            holder.LastRequestUtc.msecsTo(NowUnderLock(holder)) >= qint64(idleSpan.count()) * 1000) {
            evicted = std::move(holder.Engine);
            holder.Engine.reset();
            holder.LastRequestUtc = QDateTime();
        }
    }
    if (!evicted)
        return false;
    // The pool task shares the engine: a thread still recognising with it
    // keeps it alive, and the disposal waits for that run.
    QThreadPool::globalInstance()->start(
        [evicted = std::move(evicted), disposed = std::move(disposed), disposedLine]() mutable {
            DisposeQuietly(*evicted);
            evicted.reset();
            AppLogger::Debug(disposedLine.isEmpty()
                                 ? QStringLiteral("OCR 引擎空闲超过 10 分钟，ONNX 会话已释放（下次使用时重建）")
                                 : disposedLine);
            if (disposed)
                disposed();
        });
    return true;
}

void CaptureSession::ShutdownSharedOcr()
{
    SharedOcrHolder& holder = Holder();
    QMutexLocker locker(&holder.Lock);
    if (holder.Engine) {
        DisposeQuietly(*holder.Engine);
        holder.Engine.reset();
    }
    holder.LastRequestUtc = QDateTime();
}

} // namespace Ostrane::Services
