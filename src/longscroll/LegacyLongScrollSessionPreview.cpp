#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "platform/monitors/MonitorHelper.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace Ostrane::LongScroll {

using Core::AppLogger;

namespace {

constexpr qint64 PreviewIntervalMs = 16;
constexpr int SideGap = 20;
constexpr int MinimumWidth = 60;
constexpr int MinimumHeight = 120;

} // namespace

void LegacyLongScrollSession::UpdatePreview()
{
    const std::lock_guard guard(m_previewLock);
    UpdatePreviewCore();
}

void LegacyLongScrollSession::UpdatePreviewCore()
{
    if ((m_settings && !m_settings->ShowLongScrollPreview) || !m_preview)
        return;
    const LongScrollClock& clock = m_environment.Clock;
    const qint64 started = clock.Now();
    const qint64 last = m_lastPreviewPush.load();
    if (last != 0) {
        const qint64 elapsed = clock.ElapsedMs(last, started);
        if (elapsed >= 0 && elapsed < PreviewIntervalMs) {
            m_previewFlushPending = 1;
            return;
        }
    }
    m_lastPreviewPush = started;
    m_previewFlushPending = 0;

    const QRect region = m_captureRect;
    const ScrollAxis axis = m_options.Axis;
    const QRect vs = Platform::MonitorHelper::GetVirtualScreenRect();
    const int vsRight = vs.x() + vs.width();
    const int vsBottom = vs.y() + vs.height();
    const int right = std::max(0, vsRight - (region.x() + region.width() + SideGap));
    const int left = std::max(0, (region.x() - SideGap) - vs.x());
    bool preferRight = true;
    int width = right;
    if (right >= MinimumWidth) {
        width = right;
    } else if (left >= MinimumWidth) {
        preferRight = false;
        width = left;
    } else if (left > right) {
        preferRight = false;
        width = left;
    }
    width = std::max(MinimumWidth, std::min(width, vs.width()));
    int height = vsBottom - std::max(region.y(), vs.y());
    if (height < 1)
        height = vs.height();
    height = std::max(MinimumHeight, std::min(height, vs.height()));

    std::optional<QRect> barRect;
    const qint64 barSize = m_barRectSize.load();
    if (barSize != 0) {
        const qint64 topLeft = m_barRectTopLeft.load();
        barRect = QRect(int(topLeft >> 32), int(qint32(topLeft)), int(barSize >> 32), int(qint32(barSize)));
    }

    LongScrollPreviewWindow& preview = *m_preview;
    int stripCount = 0;
    int total = 0;
    {
        // The strips go to the preview under the canvas lock: the session
        // frees its strips only under it.
        const std::lock_guard canvas(m_canvasLock);
        std::vector<const StitchedStrip*> strips;
        strips.reserve(m_strips.size());
        for (const auto& strip : m_strips)
            strips.push_back(strip.get());
        if (strips.empty())
            return;
        stripCount = int(strips.size());
        const int along = AxisGeometry::AlongLength(axis, region.size());
        total = m_canvasLength >= 1 ? m_canvasLength : CalculateCompositedHeight(strips, along);
        const int viewportOffset = std::max(0, m_viewportPosition - m_canvasStart);
        const int viewportLength = m_viewportLength >= 1 ? m_viewportLength : along;
        const int fixedTop = m_fixedTopHeight;
        const int fixedBottom = m_fixedBottomHeight;
        if (AppLogger::IsVerbose())
            AppLogger::Info(QStringLiteral("LongScroll.UpdatePreviewPush: total=") + QString::number(m_canvasLength) +
                            QStringLiteral(", strips=") + QString::number(stripCount) +
                            QStringLiteral(", pendingInfo=") + QString::number(m_previewFlushPending.load()));
        preview.UpdateFrame(width, height);
        preview.UpdateViewport(axis, viewportOffset, std::max(1, viewportLength + fixedTop + fixedBottom),
                               std::max(total, total + fixedTop + fixedBottom), fixedTop, fixedBottom);
        preview.SetAnchor(region, preferRight);
        preview.SetPlacementContext(region, barRect, m_lastExtensionDirection);
        preview.UpdateStrips(axis, strips, total, m_fixedTopBitmap, m_fixedBottomBitmap);
    }
    m_previewPushTicks.fetch_add(clock.Now() - started);
    m_previewPushes.fetch_add(1);
}

void LegacyLongScrollSession::PushPreviewViewport()
{
    const std::lock_guard previewGuard(m_previewLock);
    if (!m_preview)
        return;
    const std::lock_guard canvas(m_canvasLock);
    const int along = AxisGeometry::AlongLength(m_options.Axis, m_captureRect.size());
    int total = m_canvasLength;
    if (total < 1) {
        std::vector<const StitchedStrip*> strips;
        for (const auto& strip : m_strips)
            strips.push_back(strip.get());
        total = CalculateCompositedHeight(strips, along);
    }
    m_preview->UpdateViewport(m_options.Axis, std::max(m_viewportPosition - m_canvasStart, 0),
                              m_viewportLength >= 1 ? m_viewportLength : along, total, m_fixedTopHeight,
                              m_fixedBottomHeight);
}

void LegacyLongScrollSession::FlushPendingPreview()
{
    if (m_previewFlushPending.load() == 0)
        return;
    int free = 0;
    if (!m_previewFlushGuard.compare_exchange_strong(free, 1))
        return;
    m_previewFlushPending = 0;
    m_previewFlush = QtConcurrent::run([this] {
        try {
            if (m_running.load())
                UpdatePreview();
        } catch (const std::exception& exception) {
            AppLogger::Error(QStringLiteral("LongScroll.PreviewFlush: 预览刷新失败"), exception);
        } catch (...) {
            AppLogger::Error(QStringLiteral("LongScroll.PreviewFlush: 预览刷新失败"));
        }
        m_previewFlushGuard = 0;
    });
}

} // namespace Ostrane::LongScroll
