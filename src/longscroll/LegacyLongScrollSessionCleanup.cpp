#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "longscroll/LongScrollMemoryDiagnostics.h"
#include "longscroll/StitchWorker.h"
#include "longscroll/stitching/GrayFrameCache.h"
#include "longscroll/stitching/TemplateMatchStitcher.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "longscroll/windows/NativeLongScrollOverlay.h"

#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoreApplication>

#include <malloc.h>

namespace Ostrane::LongScroll {
namespace {

// Each step of the clean-up runs whatever the one before did.
template<class Fn> void Guarded(Fn&& fn)
{
    try {
        fn();
    } catch (...) {
    }
}

} // namespace

void LegacyLongScrollSession::DisposeStrips(std::vector<std::unique_ptr<StitchedStrip>>& strips)
{
    for (size_t i = 0; i < strips.size(); ++i) {
        if (strips[i] && !strips[i]->IsDisposed())
            strips[i]->Dispose();
    }
}

QCoro::Task<void> LegacyLongScrollSession::CleanupAfterFinishAsync()
{
    Guarded([&] {
        m_running = false;
        StopCompletionShortcuts();
        StopAutoScrollInternal();
        UninstallMouseHook();
    });
    Guarded([&] { DisposeAutoScrollTimer(); });
    Guarded([&] { m_verificationTimer.reset(); });
    Guarded([&] {
        if (m_queue)
            m_queue->CompleteAdding();
        m_cancelled = true;
        if (m_queue)
            m_queue->Cancel();
    });
    try {
        if ((m_captureThread && m_captureThread.get() != QThread::currentThread()) || m_stitchWorker)
            co_await WaitForThreadsAsync();
    } catch (...) {
    }
    Guarded([&] { CleanupDIB(); });
    Guarded([&] { LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.BeforeDisposeStrips")); });
    Guarded([&] {
        if (m_queue) {
            while (std::optional<CapturedFrame> frame = m_queue->TryTake())
                frame->Bitmap = QImage();
        }
        if (m_pool) {
            while (std::optional<QImage> bitmap = m_pool->TryTake())
                *bitmap = QImage();
        }
    });
    Guarded([&] {
        const std::lock_guard guard(m_canvasLock);
        DisposeStrips(m_strips);
        m_strips.clear();
        m_activeStrip = nullptr;
        RetireFixedBitmapLocked(m_fixedTopBitmap);
        RetireFixedBitmapLocked(m_fixedBottomBitmap);
        for (StripBitmap& bitmap : m_retiredBitmaps) {
            if (bitmap)
                *bitmap = QImage();
        }
        m_retiredBitmaps.clear();
        m_canvasLength = 0;
        m_statusText = QStringLiteral("已复位");
    });
    Guarded([&] { LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.AfterDisposeStrips")); });
    Guarded([&] {
        m_captureThread.reset();
        m_stitchWorker.reset();
        m_queue.reset();
        m_pool.reset();
        // The estimators' gray forms of this run's frames, up to 12 MB, and
        // the band searches over them.
        GrayFrameCache::Clear();
        TemplateMatchStitcher::ForgetSearches();
    });
    Guarded([&] {
        if (m_overlay)
            m_overlay->Dispose();
        m_overlay.reset();
    });
    Guarded([&] { LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.BeforePreviewShutdown")); });
    Guarded([&] {
        if (m_preview) {
            m_preview->ShutdownRendering();
            m_preview->Close();
        }
    });
    Guarded([&] {
        // A feed on another thread holds the preview until it is done.
        const std::lock_guard guard(m_previewLock);
        m_preview.reset();
    });
    Guarded([&] {
        if (m_controlBar) {
            // Closing raises Closed, which finds the run finishing already.
            if (m_controlBar->IsVisible())
                m_controlBar->Close();
        }
    });
    Guarded([&] { m_controlBar.reset(); });
    Guarded([&] { LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.AfterWindowClose")); });
    Guarded([&] {
        const int first = m_environment.MemoryReportDelaysMs.first;
        const int second = m_environment.MemoryReportDelaysMs.second;
        QThreadPool::globalInstance()->start([first, second] { ForceLongScrollMemoryCleanup(first, second); });
    });
}

void LegacyLongScrollSession::ForceLongScrollMemoryCleanup(int firstDelayMs, int secondDelayMs)
{
    LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.BeforeGC"));
    // The allocator hands its free pages back to the system.
    malloc_trim(0);
    LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.AfterGC"));
    Core::AppLogger::Debug(QStringLiteral("LongScroll: 工作集裁剪在此平台不可用，已跳过"));
    LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.AfterEmptyWorkingSet"));
    // Timers of the UI thread wait, so no pool thread is held for ten seconds.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [app, firstDelayMs, secondDelayMs] {
            QTimer::singleShot(firstDelayMs, app, [app, secondDelayMs] {
                LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.AfterDelay2s"));
                QTimer::singleShot(secondDelayMs, app, [] {
                    LongScrollMemoryDiagnostics::Log(QStringLiteral("LongScroll.AfterDelay10s"));
                });
            });
        },
        Qt::QueuedConnection);
}

} // namespace Ostrane::LongScroll
