#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "core/capture/HdrScreenCapture.h"
#include "longscroll/LongScrollFrameComparer.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <cstring>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

int UnchangedSleepMs(int unchangedInARow)
{
    static constexpr int Steps[] = {4, 8, 16, 33};
    return unchangedInARow >= 1 && unchangedInARow <= 4 ? Steps[unchangedInARow - 1] : 66;
}

// A frame bitmap that could not be made ends the capture, not the process.
class FrameBitmapError : public std::runtime_error
{
public:
    FrameBitmapError()
        : std::runtime_error("帧位图创建失败")
    {}
};

} // namespace

void LegacyLongScrollSession::InitDIB()
{
    if (m_grabber)
        return;
    auto grabber = std::make_unique<Platform::X11ScreenGrabber>();
    grabber->HoldRegion(m_captureRect);
    m_grabber = std::move(grabber);
    if (!m_hdr) {
        bool retry = false;
        m_hdr = Core::Capture::HdrScreenCapture::TryCreate(m_captureRect, {}, retry);
    }
}

void LegacyLongScrollSession::CleanupDIB()
{
    if (m_hdr) {
        m_hdr->Dispose();
        m_hdr.reset();
    }
    m_comparerSnapshot = QByteArray();
    m_comparerPrimed = false;
    m_grabber.reset();
}

bool LegacyLongScrollSession::IsScreenBitsUnchanged()
{
    if (!m_grabber || m_captureRect.isEmpty() || !m_grabber->HeldPixels())
        return false;
    try {
        const bool unchanged =
            LongScrollFrameComparer::Update(m_grabber->HeldPixels(), m_captureRect.width(), m_captureRect.height(),
                                            m_comparerSnapshot, m_comparerPrimed);
        m_comparerPrimed = true;
        return unchanged;
    } catch (...) {
        m_comparerPrimed = false;
        return false;
    }
}

QImage LegacyLongScrollSession::TakePooledBitmap()
{
    if (m_pool) {
        while (std::optional<QImage> pooled = m_pool->TryTake()) {
            if (pooled->size() == m_captureRect.size())
                return std::move(*pooled);
        }
    }
    QImage fresh(m_captureRect.size(), QImage::Format_RGB32);
    if (fresh.isNull())
        throw FrameBitmapError();
    return fresh;
}

void LegacyLongScrollSession::EndCaptureQueue()
{
    try {
        if (m_queue)
            m_queue->CompleteAdding();
    } catch (...) {
    }
}

void LegacyLongScrollSession::CaptureLoop()
{
    const LongScrollClock& clock = m_environment.Clock;
    const auto acknowledgePause = [this] {
        const std::lock_guard guard(m_pauseLock);
        if (m_pauseAcknowledgement) {
            try {
                m_pauseAcknowledgement->set_value();
            } catch (const std::future_error&) {
                // Already told.
            }
        }
    };
    const auto endCapture = [&] {
        CleanupDIB();
        acknowledgePause();
        EndCaptureQueue();
    };

    try {
        InitDIB();
    } catch (...) {
        endCapture();
        return;
    }
    int unchanged = 0;
    try {
        while (m_running.load() && !m_cancelled.load()) {
            if (m_saveAsPause.load()) {
                acknowledgePause();
                clock.Sleep(16);
                continue;
            }
            if (m_manualOffsetActive.load()) {
                clock.Sleep(8);
                continue;
            }
            if (m_queue->Count() >= 2) {
                const qint64 before = clock.Now();
                clock.Sleep(2);
                m_captureBackpressureTicks += clock.Now() - before;
                continue;
            }
            if (m_regionChanged.exchange(0)) {
                try {
                    CleanupDIB();
                    InitDIB();
                    m_comparerPrimed = false;
                } catch (const std::exception& exception) {
                    AppLogger::Error(QStringLiteral("LegacyLongScrollSession.CaptureLoop: 重建捕获资源失败"),
                                     exception);
                    EndCaptureQueue();
                    break;
                }
            }
            bool read = false;
            try {
                read = m_grabber->ReadHeldRegion();
            } catch (...) {
                read = false;
            }
            if (!read) {
                clock.Sleep(16);
                continue;
            }
            if (m_hdr)
                m_hdr->TryCopyTo(const_cast<uchar*>(m_grabber->HeldPixels()), m_grabber->HeldStride());

            if (IsScreenBitsUnchanged()) {
                ++unchanged;
                clock.Sleep(UnchangedSleepMs(unchanged));
                FlushPendingPreview();
                continue;
            }
            unchanged = 0;
            const qint64 now = clock.Now();
            m_lastScreenChange = now;
            QImage bitmap = TakePooledBitmap();
            try {
                const qsizetype dibStride = m_grabber->HeldStride();
                const uchar* source = m_grabber->HeldPixels();
                if (bitmap.bytesPerLine() == dibStride) {
                    std::memcpy(bitmap.bits(), source, static_cast<size_t>(dibStride) * bitmap.height());
                } else {
                    const qsizetype row = std::min<qsizetype>(bitmap.bytesPerLine(), dibStride);
                    for (int y = 0; y < bitmap.height(); ++y)
                        std::memcpy(bitmap.scanLine(y), source + y * dibStride, static_cast<size_t>(row));
                }
                CapturedFrame frame{bitmap, clock.Now()};
                bitmap = QImage();
                if (!m_queue->TryAdd(std::move(frame))) {
                    ReturnToPool(std::move(frame.Bitmap));
                    m_comparerPrimed = false;
                    const int dropped = ++m_droppedFrames;
                    if (dropped == 1 || dropped % 32 == 0)
                        AppLogger::Info(QStringLiteral("LongScroll.CaptureQueueOverflow: dropped=") +
                                        QString::number(dropped) + QStringLiteral(", capacity=") +
                                        QString::number(m_queueCapacity));
                }
            } catch (...) {
                if (!bitmap.isNull())
                    ReturnToPool(std::move(bitmap));
            }
            const qint64 lastEstimate = m_lastEstimate.load();
            QString wheelSource;
            if (lastEstimate != 0 && clock.ElapsedMs(lastEstimate, clock.Now()) > 500 && !m_autoScrollEnabled.load() &&
                GetRecentWheelDirection(wheelSource) == 0)
                clock.Sleep(250);
            else
                clock.Sleep(std::max(m_options.CaptureIntervalMs, 16));
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("LegacyLongScrollSession.CaptureLoop: 采集异常"), exception);
        EndCaptureQueue();
    }
    CleanupDIB();
    acknowledgePause();
}

} // namespace Ostrane::LongScroll
