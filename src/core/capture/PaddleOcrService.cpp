#include "core/capture/PaddleOcrService.h"

#include "base/logging/AppLogger.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace Ostrane::Core::Capture {

PaddleOcrService::~PaddleOcrService()
{
    Dispose();
}

QFuture<QList<OcrLineRegion>> PaddleOcrService::ExtractLinesWithBoxesAsync(const QImage& bitmap)
{
    // An engine held by a shared pointer stays alive until its run ends.
    std::shared_ptr<PaddleOcrService> self = weak_from_this().lock();
    return QtConcurrent::run([this, self, bitmap] { return ExtractLines(bitmap); });
}

QList<OcrLineRegion> PaddleOcrService::ExtractLines(const QImage& bitmap)
{
    (void)bitmap;
    QMutexLocker locker(&m_lock);
    if (m_disposed)
        return {};
    // The inference pipeline is not part of this build, so the engine is
    // never ready, whatever the component folder holds.
    AppLogger::Error(FailureMessage + QStringLiteral(": ") + NotReadyError);
    return {};
}

void PaddleOcrService::Dispose()
{
    QMutexLocker locker(&m_lock);
    m_disposed = true;
}

bool PaddleOcrService::IsDisposed() const
{
    QMutexLocker locker(&m_lock);
    return m_disposed;
}

void PaddleOcrService::KillStaleOcrProcesses()
{
    AppLogger::Debug(QStringLiteral("PaddleOcrService.KillStaleOcrProcesses: 无旧版 OCR 进程"));
}

} // namespace Ostrane::Core::Capture
