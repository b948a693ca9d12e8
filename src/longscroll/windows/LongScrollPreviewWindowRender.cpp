#include "longscroll/windows/LongScrollPreviewWindow.h"

#include "base/logging/AppLogger.h"
#include "longscroll/stitching/ByteArrayPool.h"
#include "longscroll/windows/PreviewSurface.h"
#include "platform/messaging/UiDispatcher.h"

#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace Ostrane::LongScroll {

using Core::AppLogger;
using Platform::UiDispatcher;

namespace {

constexpr int ShutdownWaitMs = 3000;
// The animation frame of a window that stopped painting never comes.
constexpr int AnimationFallbackMs = 100;

void RaiseMax(std::atomic<qint64>& maximum, qint64 value)
{
    qint64 current = maximum.load();
    while (value > current && !maximum.compare_exchange_weak(current, value)) {
    }
}

struct Stretch
{
    int From = 0;
    int To = 0;
};

Stretch Along(double p0, double p1, double scale)
{
    return Stretch{int(std::floor(p0 * scale)), int(std::ceil(p1 * scale))};
}

// Draws the fixed layer's stretch under its bitmap's lock.
void DrawLayer(QPainter& painter, const StripBitmap& layer, const FrameGeometry& g, int length, double p0,
               int alongExtent)
{
    if (!layer || length <= 0)
        return;
    const std::shared_ptr<StripBitmapCompanion> companion = StripBitmapCompanion::For(layer);
    const std::lock_guard guard(companion->Lock);
    if (layer->isNull())
        return;
    const Stretch s = Along(p0, p0 + length, g.Scale);
    if (s.To <= s.From || s.To <= 0 || s.From >= alongExtent)
        return;
    if (g.Axis == ScrollAxis::Horizontal) {
        const QRect target(s.From, 0, s.To - s.From, g.BitmapHeight);
        const QRect source(0, 0, std::min(layer->width(), length), std::min(layer->height(), g.ContentHeight));
        painter.drawImage(target, *layer, source);
    } else {
        const QRect target(0, s.From, g.BitmapCrossSize, s.To - s.From);
        const QRect source(0, 0, std::min(layer->width(), g.ContentWidth), layer->height());
        painter.drawImage(target, *layer, source);
    }
}

} // namespace

double LongScrollPreviewWindow::ElapsedMs(qint64 ticks) const
{
    const qint64 frequency = m_environment.Clock.Frequency < 2 ? 1 : m_environment.Clock.Frequency;
    return double(ticks) * 1000.0 / double(frequency);
}

void LongScrollPreviewWindow::SchedulePreviewFrame()
{
    if (m_shutdown.load() || m_presentScheduled.exchange(1) == 1)
        return;
    const QPointer<QWidget> surface = Window();
    UiDispatcher::Post(UiDispatcher::Priority::Render, [this, surface] {
        if (!surface)
            return;
        if (m_shutdown.load()) {
            m_presentScheduled = 0;
            return;
        }
        RequestAnimationFrame();
    });
}

void LongScrollPreviewWindow::RequestAnimationFrame()
{
    m_animationPending = true;
    const QPointer<QWidget> surface = Window();
    const auto drainIfPending = [this, surface] {
        if (surface && m_animationPending)
            DrainLatestPreviewFrameOnUi();
    };
    if (!m_surface->isVisible() || !m_surface->RequestAnimationFrame()) {
        // A hidden window paints no frames: the next turn of the loop drains.
        UiDispatcher::Post(UiDispatcher::Priority::Render, drainIfPending);
        return;
    }
    QTimer::singleShot(AnimationFallbackMs, m_surface.get(), drainIfPending);
}

void LongScrollPreviewWindow::DrainLatestPreviewFrameOnUi()
{
    m_animationPending = false;
    m_presentScheduled = 0;
    std::optional<PreviewRenderFrame> frame;
    {
        const std::lock_guard guard(m_presentLock);
        frame.swap(m_latestFrame);
    }
    try {
        if (frame && !m_shutdown.load()) {
            PresentPreviewFrame(*frame);
            m_presents.fetch_add(1);
            if (frame->StripsTimestamp > 0) {
                const qint64 delivery = m_environment.Clock.Now() - frame->StripsTimestamp;
                m_deliveryTicks.fetch_add(delivery);
                RaiseMax(m_deliveryMaxTicks, delivery);
            }
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LongScroll.PresentPreviewFrame: ") + QString::fromUtf8(exception.what()));
    }
    if (frame)
        ReleasePreviewRenderFrame(*frame);
    StartRenderWorkerForFrame();
}

void LongScrollPreviewWindow::StartRenderWorkerForFrame()
{
    const std::lock_guard workerGuard(m_workerLock);
    if (m_shutdown.load() || m_workerRunning)
        return;
    {
        const std::lock_guard presentGuard(m_presentLock);
        if (m_latestFrame) {
            SchedulePreviewFrame();
            return;
        }
    }
    {
        const std::lock_guard stateGuard(m_stateLock);
        if (!m_pendingStrips)
            return;
    }
    m_workerRunning = true;
    QThreadPool::globalInstance()->start([this] { RenderWorkerLoop(); });
}

void LongScrollPreviewWindow::RenderWorkerLoop()
{
    std::optional<RenderInput> input;
    if (!m_shutdown.load()) {
        const std::lock_guard guard(m_stateLock);
        if (m_pendingStrips && !m_pendingStrips->empty()) {
            input = PeekRequestLocked();
            m_pendingStrips.reset();
            m_pendingLeading.reset();
            m_pendingTrailing.reset();
        }
    }
    if (input) {
        const qint64 started = m_environment.Clock.Now();
        const qint64 failures = m_failures.load();
        std::optional<PreviewRenderFrame> frame = RenderPreviewFrame(*input);
        if (!frame && !m_shutdown.load() && m_failures.load() != failures) {
            bool newer = false;
            {
                const std::lock_guard guard(m_stateLock);
                newer = m_pendingStrips.has_value();
            }
            if (!newer) {
                m_retries.fetch_add(1);
                frame = RenderPreviewFrame(*input);
            }
        }
        m_renders.fetch_add(1);
        const qint64 elapsed = m_environment.Clock.Now() - started;
        m_renderTicks.fetch_add(elapsed);
        RaiseMax(m_renderMaxTicks, elapsed);
        if (frame) {
            m_pixels.fetch_add(1);
            if (m_shutdown.load())
                ReleasePreviewRenderFrame(*frame);
            else
                QueuePresentPreviewFrame(std::move(frame));
        }
    }
    if (m_shutdown.load())
        DisposePreviewCache();
    bool again = false;
    {
        const std::lock_guard guard(m_stateLock);
        again = m_pendingStrips.has_value();
    }
    // Last: once the flag is down the window may go away.
    const std::lock_guard guard(m_workerLock);
    if (again)
        SchedulePreviewFrame();
    m_workerRunning = false;
    m_workerIdle.notify_all();
}

std::optional<PreviewRenderFrame> LongScrollPreviewWindow::RenderPreviewFrame(const RenderInput& input)
{
    if (m_suppressed.load())
        return std::nullopt;
    const std::optional<FrameGeometry> plan =
        input.Axis == ScrollAxis::Horizontal ? PlanHorizontalGeometry(input) : PlanVerticalGeometry(input);
    if (!plan)
        return std::nullopt;
    return RenderFrameFromGeometry(input, *plan);
}

std::optional<PreviewRenderFrame> LongScrollPreviewWindow::RenderFrameFromGeometry(const RenderInput& input,
                                                                                   const FrameGeometry& g)
{
    const bool horizontal = g.Axis == ScrollAxis::Horizontal;
    try {
        if (m_environment.BeforeRender)
            m_environment.BeforeRender(input);
        if (!EnsurePreviewCache(g.BitmapWidth, g.BitmapHeight))
            return std::nullopt;
        // Drawn straight into the frame's pooled buffer: nothing is copied.
        PooledBytes pixels(m_cacheStride * m_cacheSize.height());
        const int alongExtent = horizontal ? g.BitmapWidth : g.BitmapHeight;
        const int thumbnailSize = horizontal ? g.BitmapHeight : g.BitmapWidth;
        {
            QImage surface(reinterpret_cast<uchar*>(pixels.Bytes().data()), m_cacheSize.width(), m_cacheSize.height(),
                           m_cacheStride, QImage::Format_ARGB32_Premultiplied);
            surface.fill(Qt::transparent);
            QPainter painter(&surface);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.setRenderHint(QPainter::Antialiasing, false);
            DrawLayer(painter, input.LeadingLayer, g, g.LeadingFixed, -g.SourceOffset, alongExtent);
            for (const auto& strip : input.Strips) {
                if (!strip || !strip->Bitmap())
                    continue;
                const double p0 = g.LeadingFixed + double(strip->AlongOffset() - g.FirstStripOffset) - g.SourceOffset;
                const double p1 = p0 + strip->AlongLength();
                const int a = int(std::floor(p0 * g.Scale));
                const int length = std::max(1, int(std::ceil(p1 * g.Scale)) - a);
                if (a >= alongExtent || a + length <= 0)
                    continue;
                const StripBitmap thumbnail = strip->GetThumbnailBitmap(thumbnailSize);
                if (!thumbnail)
                    continue;
                const std::shared_ptr<StripBitmapCompanion> companion = StripBitmapCompanion::For(thumbnail);
                const std::lock_guard guard(companion->Lock);
                if (thumbnail->isNull())
                    continue;
                // The strip is the first AlongLength lines of its bitmap.
                const int bitmapAlong = horizontal ? strip->Bitmap()->width() : strip->Bitmap()->height();
                const int thumbAlong = horizontal ? thumbnail->width() : thumbnail->height();
                const int sourceAlong =
                    bitmapAlong > strip->AlongLength() && bitmapAlong > 0
                        ? std::max(1, int(std::lround(double(thumbAlong) * strip->AlongLength() / bitmapAlong)))
                        : thumbAlong;
                if (horizontal)
                    painter.drawImage(QRect(a, 0, length, g.BitmapHeight), *thumbnail,
                                      QRect(0, 0, sourceAlong, thumbnail->height()));
                else
                    painter.drawImage(QRect(0, a, g.BitmapCrossSize, length), *thumbnail,
                                      QRect(0, 0, thumbnail->width(), sourceAlong));
            }
            const int full = horizontal ? g.ContentWidth : g.ContentHeight;
            DrawLayer(painter, input.TrailingLayer, g, g.TrailingFixed, full - g.TrailingFixed - g.SourceOffset,
                      alongExtent);
        }
        if (horizontal) {
            if (!Throttled(m_horizontalLogs, 12))
                PreviewLog(QStringLiteral("H-frame canvas=") + QString::number(g.BitmapWidth) + QLatin1Char('x') +
                           QString::number(g.BitmapHeight) + QStringLiteral(" window=(") + QString::number(g.WindowX) +
                           QLatin1Char(',') + QString::number(g.WindowY) + QStringLiteral(") ") +
                           QString::number(g.WindowWidth) + QLatin1Char('x') + QString::number(g.WindowHeight) +
                           QStringLiteral(" imgW=") + QString::number(g.ContentWidth) + QStringLiteral(" imgH=") +
                           QString::number(g.ContentHeight));
        } else if (!Throttled(m_verticalLogs, 12)) {
            PreviewLog(QStringLiteral("RenderFrame visible=") + QString::number(g.BitmapWidth) + QLatin1Char('x') +
                       QString::number(g.BitmapHeight) + QStringLiteral(", image=") + QString::number(g.ContentWidth) +
                       QLatin1Char('x') + QString::number(g.ContentHeight) + QStringLiteral(", scale=") +
                       QString::number(g.Scale, 'f', 4) + QStringLiteral(", host=") + QString::number(g.WindowX) +
                       QLatin1Char(',') + QString::number(g.WindowY) + QLatin1Char(' ') +
                       QString::number(g.WindowWidth) + QLatin1Char('x') + QString::number(g.WindowHeight));
        }
        PreviewRenderFrame frame;
        frame.Pixels = pixels.Release();
        frame.DisplayScale = g.DisplayScale;
        frame.StripsTimestamp = input.StripsTimestamp;
        frame.BitmapWidth = g.BitmapWidth;
        frame.BitmapHeight = g.BitmapHeight;
        frame.Stride = m_cacheStride;
        frame.WindowX = g.WindowX;
        frame.WindowY = g.WindowY;
        frame.WindowWidth = g.WindowWidth;
        frame.WindowHeight = g.WindowHeight;
        frame.CanvasWidth = g.WindowWidth;
        frame.CanvasHeight = g.WindowHeight;
        frame.FrameLeft = g.FrameLeft;
        frame.FrameTop = g.FrameTop;
        frame.FrameWidth = g.FrameWidth;
        frame.FrameHeight = g.FrameHeight;
        frame.OverRegion = g.OverRegion;
        return frame;
    } catch (const std::exception& exception) {
        m_failures.fetch_add(1);
        DisposePreviewCache();
        AppLogger::Warn(QStringLiteral("LongScroll.RenderFrame(") +
                        (horizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical")) +
                        QStringLiteral("): ") + QString::fromUtf8(typeid(exception).name()) + QStringLiteral(": ") +
                        QString::fromUtf8(exception.what()));
        return std::nullopt;
    }
}

void LongScrollPreviewWindow::QueuePresentPreviewFrame(std::optional<PreviewRenderFrame> frame)
{
    if (!frame)
        return;
    if (m_shutdown.load()) {
        ReleasePreviewRenderFrame(*frame);
        return;
    }
    {
        const std::lock_guard guard(m_presentLock);
        if (m_shutdown.load()) {
            ReleasePreviewRenderFrame(*frame);
            return;
        }
        if (m_latestFrame)
            ReleasePreviewRenderFrame(*m_latestFrame);
        m_latestFrame = std::move(frame);
    }
    SchedulePreviewFrame();
}

void LongScrollPreviewWindow::ReleasePreviewRenderFrame(PreviewRenderFrame& frame)
{
    if (!frame.Pixels.isEmpty())
        ByteArrayPool::Return(std::exchange(frame.Pixels, QByteArray()));
}

bool LongScrollPreviewWindow::EnsurePreviewCache(int width, int height)
{
    if (!m_cacheSize.isEmpty() && m_cacheSize == QSize(width, height))
        return true;
    DisposePreviewCache();
    constexpr qint64 bytesPerPixel = 4;
    if (width < 1 || height < 1 || qint64(width) * height * bytesPerPixel > std::numeric_limits<int>::max())
        throw std::runtime_error("cannot allocate the preview cache " + std::to_string(width) + "x" +
                                 std::to_string(height));
    m_cacheSize = QSize(width, height);
    m_cacheStride = int(width * bytesPerPixel);
    return true;
}

void LongScrollPreviewWindow::DisposePreviewCache()
{
    if (m_cacheSize.isEmpty())
        return;
    m_cacheSize = QSize();
    m_cacheStride = 0;
    m_cacheDisposals.fetch_add(1);
}

void LongScrollPreviewWindow::ShutdownRendering()
{
    if (m_shutdownStarted.exchange(true))
        return;
    m_shutdown = true;
    m_suppressed = false;
    {
        const std::lock_guard guard(m_stateLock);
        m_pendingStrips.reset();
        m_pendingLeading.reset();
        m_pendingTrailing.reset();
        m_lastSourceStrips.clear();
        m_lastPreviewReferences.clear();
    }
    {
        const std::lock_guard guard(m_presentLock);
        if (m_latestFrame)
            ReleasePreviewRenderFrame(*m_latestFrame);
        m_latestFrame.reset();
        m_presentScheduled = 0;
    }
    bool idle = false;
    {
        std::unique_lock lock(m_workerLock);
        idle =
            m_workerIdle.wait_for(lock, std::chrono::milliseconds(ShutdownWaitMs), [this] { return !m_workerRunning; });
    }
    if (idle)
        DisposePreviewCache();
    const qint64 renders = m_renders.load();
    if (renders > 0) {
        const qint64 presents = m_presents.load();
        AppLogger::Info(
            QStringLiteral("LongScroll.PreviewPerf requests=") + QString::number(m_requests.load()) +
            QStringLiteral(" renders=") + QString::number(renders) + QStringLiteral(" pixels=") +
            QString::number(m_pixels.load()) + QStringLiteral(" presents=") + QString::number(presents) +
            QStringLiteral(" renderMeanMs=") +
            QString::number(ElapsedMs(m_renderTicks.load()) / double(renders), 'f', 2) +
            QStringLiteral(" renderMaxMs=") + QString::number(ElapsedMs(m_renderMaxTicks.load()), 'f', 2) +
            QStringLiteral(" renderFailures=") + QString::number(m_failures.load()) +
            QStringLiteral(" renderRetries=") + QString::number(m_retries.load()) + QStringLiteral(" deliveryMeanMs=") +
            QString::number(ElapsedMs(m_deliveryTicks.load()) / double(std::max<qint64>(1, presents)), 'f', 2) +
            QStringLiteral(" deliveryMaxMs=") + QString::number(ElapsedMs(m_deliveryMaxTicks.load()), 'f', 2));
    }
    if (UiDispatcher::IsUiThread()) {
        ClearUi();
        return;
    }
    const QPointer<QWidget> surface = Window();
    UiDispatcher::Post(UiDispatcher::Priority::Background, [this, surface] {
        if (surface)
            ClearUi();
    });
}

LongScrollPreviewWindow::Counters LongScrollPreviewWindow::GetCounters() const
{
    return Counters{m_requests.load(), m_renders.load(), m_pixels.load(),        m_presents.load(),
                    m_failures.load(), m_retries.load(), m_cacheDisposals.load()};
}

bool LongScrollPreviewWindow::IsRendering() const
{
    const std::lock_guard guard(m_workerLock);
    return m_workerRunning;
}

} // namespace Ostrane::LongScroll
