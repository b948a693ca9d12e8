#include "longscroll/windows/LongScrollPreviewWindow.h"

#include "base/util/Numeric.h"
#include "longscroll/windows/NativeWindow.h"
#include "longscroll/windows/PreviewSurface.h"
#include "platform/messaging/UiDispatcher.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::LongScroll {

using Core::SaturatingRoundToInt;
using Platform::UiDispatcher;

namespace {

constexpr qint64 MonitorCacheMs = 500;
constexpr qint64 ScaleCacheMs = 1000;
constexpr int MinimumSize = 60;

bool Positive(const QRect& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

bool ContainsPoint(const QRect& rect, int x, int y)
{
    return rect.x() <= x && x < rect.x() + rect.width() && rect.y() <= y && y < rect.y() + rect.height();
}

} // namespace

void LongScrollPreviewWindow::SetAnchor(const QRect& region, bool preferRight)
{
    const std::lock_guard guard(m_stateLock);
    if (Positive(region))
        m_anchor = region;
    m_preferRight = preferRight;
}

void LongScrollPreviewWindow::SetPlacementContext(const QRect& region, const std::optional<QRect>& avoid, int growth)
{
    const std::lock_guard guard(m_stateLock);
    if (Positive(region))
        m_anchor = region;
    m_avoid = avoid && Positive(*avoid) ? avoid : std::nullopt;
    m_growth = growth > 0 ? 1 : (growth < 0 ? -1 : 0);
}

void LongScrollPreviewWindow::SetSuppressedForSelectionDrag(bool suppressed)
{
    if (m_suppressed.exchange(suppressed) == suppressed)
        return;
    m_suppressionPosts.fetch_add(1);
    const QPointer<PreviewSurface> surface = m_surface.get();
    UiDispatcher::Post(UiDispatcher::Priority::Render, [this, surface, suppressed] {
        if (!surface || !surface->testAttribute(Qt::WA_WState_Created))
            return;
        if (suppressed) {
            surface->hide();
        } else if (m_showRequested && !m_parked && !surface->Bitmap().isNull()) {
            CutToFrameBox(false);
            surface->show();
            ApplyNativeStyles();
            NativeWindow::ForceTopmost(surface->winId());
        }
    });
}

PlacementResult LongScrollPreviewWindow::SolvePlacement(const QRect& region, const std::optional<QRect>& avoid,
                                                        ScrollAxis axis, int width, int height, const QRect& monitor,
                                                        bool preferLeft, bool preferBelow)
{
    const std::lock_guard guard(m_placementLock);
    if (m_placementMemory && m_placementMemory->Axis == axis && m_placementMemory->Capture == region &&
        m_placementMemory->Monitor == monitor)
        return LongScrollPreviewPlacer::SolveCore(region, avoid, axis, width, height, monitor, m_placementMemory->Left,
                                                  m_placementMemory->Below, true);
    if (axis == ScrollAxis::Vertical) {
        const int gap = LongScrollPreviewPlacer::RegionGap;
        const int leftRoom = region.x() - gap - monitor.x();
        const int rightRoom = monitor.x() + monitor.width() - (region.x() + region.width()) - gap;
        if (leftRoom < width && rightRoom < width)
            preferLeft = leftRoom > rightRoom;
    }
    const PlacementResult result =
        LongScrollPreviewPlacer::SolveCore(region, avoid, axis, width, height, monitor, preferLeft, preferBelow, false);
    const bool first = result.Index == 0;
    m_placementMemory =
        PlacementMemory{axis, region, monitor, first ? preferLeft : !preferLeft, first ? preferBelow : !preferBelow};
    return result;
}

void LongScrollPreviewWindow::PositionNearCaptureRegion()
{
    QRect region;
    std::optional<QRect> avoid;
    bool preferRight = true;
    int maxFrameWidth = 0;
    ScrollAxis axis;
    {
        const std::lock_guard guard(m_stateLock);
        region = Positive(m_anchor) ? m_anchor : m_initialRect;
        avoid = m_avoid;
        preferRight = m_preferRight;
        maxFrameWidth = m_maxFrameWidth;
        axis = m_axis;
    }
    const double scale = GetPreviewDpiScale();
    const int pad = FramePad(scale);
    const QRect monitor = GetMonitorRect(region);
    const int w0 = std::max(1, region.width());
    const int h0 = std::max(1, region.height());
    PlacementResult result;
    if (axis == ScrollAxis::Vertical) {
        const int m = std::max(MinimumSize, SaturatingRoundToInt(0.2 * w0));
        int c = std::clamp(SaturatingRoundToInt(0.4 * w0), std::min(m, w0), w0);
        if (w0 < MinimumSize)
            c = MinimumSize;
        if (maxFrameWidth > 0)
            c = std::min(c, std::max(MinimumSize, maxFrameWidth));
        c = std::max(MinimumSize, c);
        const int a = std::max(1, c - pad);
        const int b = std::max(1, std::min(m, c) - pad);
        int available = std::min(h0, region.y() + region.height() - monitor.y());
        if (available <= pad + 1)
            available = pad + 2;
        double s = std::max(1e-6, double(a) / w0);
        if (available < h0 * s)
            s = std::max(double(available) / h0, std::max(1e-6, double(b) / w0));
        int width = std::max(MinimumSize, std::max(1, SaturatingRoundToInt(s * w0)) + pad);
        width = ((width + 3) / 4) * 4;
        result = SolvePlacement(region, avoid, axis, width, pad + available, monitor, !preferRight, true);
    } else {
        const int m = std::max(MinimumSize, SaturatingRoundToInt(0.2 * h0));
        int c = std::clamp(SaturatingRoundToInt(0.4 * h0), std::min(m, h0), h0);
        if (h0 < MinimumSize)
            c = MinimumSize;
        const int gap = LongScrollPreviewPlacer::RegionGap;
        const int roomBelow = monitor.y() + monitor.height() - gap - (region.y() + region.height() + gap);
        const int roomAbove = (region.y() - gap) - (monitor.y() + gap);
        c = std::min(c, std::max(MinimumSize, std::max(roomBelow, roomAbove)));
        c = std::max(MinimumSize, c);
        const int height = c + pad;
        const int available = std::min(std::max(1, region.width()), std::max(MinimumSize, monitor.width() - 20 - pad));
        const int content = std::max(
            MinimumSize, int(std::min(std::ceil(double(std::max(1, c - pad)) / h0 * region.width()), 2147483647.0)));
        const int width = std::max(MinimumSize, std::min(available, content) + pad);
        result = SolvePlacement(region, avoid, axis, width, height, monitor, false, roomBelow >= roomAbove);
    }
    ++m_placements;
    const double d = std::max(1.0, m_surface->devicePixelRatioF());
    m_surface->move(SaturatingRoundToInt(result.Rect.x() / d), SaturatingRoundToInt(result.Rect.y() / d));
}

QRect LongScrollPreviewWindow::GetMonitorRect(const QRect& region)
{
    const qint64 now = m_environment.Clock.Now();
    {
        const std::lock_guard guard(m_monitorLock);
        if (m_monitorValid && m_monitorKey == region &&
            m_environment.Clock.ElapsedMs(m_monitorTaken, now) < MonitorCacheMs)
            return m_monitorValue;
    }
    const QRect monitor = ComputeMonitorRect(region);
    const std::lock_guard guard(m_monitorLock);
    m_monitorValid = true;
    m_monitorKey = region;
    m_monitorValue = monitor;
    m_monitorTaken = now;
    return monitor;
}

QRect LongScrollPreviewWindow::ComputeMonitorRect(const QRect& region) const
{
    const QList<QRect> monitors = m_environment.MonitorRects();
    const int cx = region.x() + region.width() / 2;
    const int cy = region.y() + region.height() / 2;
    for (const QRect& monitor : monitors)
        if (ContainsPoint(monitor, cx, cy))
            return monitor;
    for (const QRect& monitor : monitors)
        if (LongScrollPreviewPlacer::Intersects(monitor, region))
            return monitor;
    return m_virtualScreen;
}

double LongScrollPreviewWindow::GetPreviewDpiScale()
{
    const qint64 now = m_environment.Clock.Now();
    const double cached = m_scaleValue.load();
    if (m_scaleTakenOnce.load() && cached > 0 && m_environment.Clock.ElapsedMs(m_scaleTaken.load(), now) < ScaleCacheMs)
        return cached;
    const double scale = ComputePreviewDpiScale();
    m_scaleValue = scale;
    m_scaleTaken = now;
    m_scaleTakenOnce = true;
    return scale;
}

double LongScrollPreviewWindow::ComputePreviewDpiScale() const
{
    // The DPI is the device pixel ratio times 96.
    const double ratio = m_environment.DisplayScale ? m_environment.DisplayScale() : m_uiPixelRatio.load();
    return ratio > 0 ? std::max(1.0, ratio) : 1.0;
}

int LongScrollPreviewWindow::FramePad(double scale)
{
    return std::max(2, SaturatingRoundToInt(4 * scale));
}

} // namespace Ostrane::LongScroll
