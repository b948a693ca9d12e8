#include "longscroll/windows/LongScrollPreviewWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "platform/messaging/UiDispatcher.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrane::LongScroll {

using Core::SaturatingRoundToInt;
using Platform::UiDispatcher;

namespace {

constexpr int MinimumRequestSide = 60;

QString AxisName(ScrollAxis axis)
{
    return axis == ScrollAxis::Horizontal ? QStringLiteral("Horizontal") : QStringLiteral("Vertical");
}

QString StripText(const StitchedStrip& strip)
{
    return QString::number(strip.Width()) + QLatin1Char('x') + QString::number(strip.Height()) + QLatin1Char('@') +
           QString::number(strip.AlongOffset());
}

int CeilToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double up = std::ceil(value);
    if (up >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (up <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(up);
}

// The target size across the axis: 40 % of the capture, at least 20 % and
// 60 px, within the capture.
int TargetSize(int capture)
{
    const int m = std::max(MinimumRequestSide, SaturatingRoundToInt(0.2 * capture));
    if (capture < MinimumRequestSide)
        return MinimumRequestSide;
    return std::clamp(SaturatingRoundToInt(0.4 * capture), m, capture);
}

struct StripExtent
{
    int First = 0;
    qint64 End = 0;
    int Cross = 0;
};

std::optional<StripExtent> Extent(const RenderInput& input)
{
    std::optional<StripExtent> extent;
    for (const auto& strip : input.Strips) {
        if (!strip || !strip->Bitmap())
            continue;
        const qint64 end = qint64(strip->AlongOffset()) + strip->AlongLength();
        if (!extent) {
            extent = StripExtent{strip->AlongOffset(), end, strip->CrossLength()};
            continue;
        }
        extent->First = std::min(extent->First, strip->AlongOffset());
        extent->End = std::max(extent->End, end);
        extent->Cross = std::max(extent->Cross, strip->CrossLength());
    }
    if (!extent || extent->End <= extent->First)
        return std::nullopt;
    return extent;
}

} // namespace

void LongScrollPreviewWindow::UpdateStrips(ScrollAxis axis, std::span<const StitchedStrip* const> strips, int total,
                                           const StripBitmap& leading, const StripBitmap& trailing)
{
    if (m_shutdown.load() || strips.empty())
        return;
    std::vector<const StitchedStrip*> lastSources;
    std::vector<std::shared_ptr<StitchedStrip>> lastReferences;
    {
        const std::lock_guard guard(m_stateLock);
        if (m_lastAxis == axis && !m_lastSourceStrips.empty()) {
            lastSources = m_lastSourceStrips;
            lastReferences = m_lastPreviewReferences;
        }
    }
    std::vector<std::shared_ptr<StitchedStrip>> references;
    std::vector<const StitchedStrip*> sources;
    references.reserve(strips.size());
    sources.reserve(strips.size());
    int reused = 0;
    for (const StitchedStrip* strip : strips) {
        if (strip == nullptr || !strip->Bitmap())
            continue;
        const size_t j = references.size();
        if (j < lastSources.size() && j < lastReferences.size() && lastSources[j] == strip) {
            const StitchedStrip& last = *lastReferences[j];
            // The bitmap too: a freed strip's address may come back.
            if (last.Bitmap() == strip->Bitmap() && last.AlongOffset() == strip->AlongOffset() &&
                last.AlongLength() == strip->AlongLength() && last.CrossLength() == strip->CrossLength() &&
                last.OverlapLength() == strip->OverlapLength()) {
                references.push_back(lastReferences[j]);
                sources.push_back(strip);
                ++reused;
                continue;
            }
        }
        references.push_back(std::shared_ptr<StitchedStrip>(strip->CreatePreviewReference(axis)));
        sources.push_back(strip);
    }
    if (references.empty())
        return;
    {
        const std::lock_guard guard(m_stateLock);
        if (m_shutdown.load())
            return;
        m_stripsTimestamp = m_environment.Clock.Now();
        m_requests.fetch_add(1);
        m_axis = axis;
        m_pendingStrips = references;
        m_pendingLeading = leading;
        m_pendingTrailing = trailing;
        m_total = total;
        m_lastSourceStrips = std::move(sources);
        m_lastPreviewReferences = references;
        m_lastAxis = axis;
    }
    if (!Throttled(m_stripsLogs, 8))
        PreviewLog(QStringLiteral("UpdateStrips axis=") + AxisName(axis) + QStringLiteral(", count=") +
                   QString::number(references.size()) + QStringLiteral(", reused=") + QString::number(reused) +
                   QStringLiteral(", total=") + QString::number(total) + QStringLiteral(", first=") +
                   StripText(*references.front()) + QStringLiteral(", last=") + StripText(*references.back()));
    SchedulePreviewFrame();
}

void LongScrollPreviewWindow::UpdateViewport(ScrollAxis axis, int start, int length, int total, int leading,
                                             int trailing)
{
    const std::lock_guard guard(m_stateLock);
    m_axis = axis;
    m_leadingFixed = std::max(0, leading);
    m_trailingFixed = std::max(0, trailing);
    if (length <= 0)
        length = axis == ScrollAxis::Horizontal ? m_initialRect.width() : m_initialRect.height();
    if (total > 0 && qint64(start) + length > total)
        start = std::max(0, total - length);
    m_viewportStart = start;
    m_viewportLength = length;
    m_hasViewport = true;
}

void LongScrollPreviewWindow::UpdateFrame(int maxWidth, int maxHeight)
{
    int width = 0;
    int height = 0;
    {
        const std::lock_guard guard(m_stateLock);
        m_maxFrameWidth = width = std::max(MinimumRequestSide, maxWidth);
        m_maxFrameHeight = height = std::max(1, maxHeight);
    }
    if (!Throttled(m_frameLogs, 8))
        PreviewLog(QStringLiteral("UpdateFrame input=") + QString::number(maxWidth) + QLatin1Char('x') +
                   QString::number(maxHeight) + QStringLiteral(", clamped=") + QString::number(width) +
                   QLatin1Char('x') + QString::number(height));
}

void LongScrollPreviewWindow::ConfigureAxis(ScrollAxis axis)
{
    {
        const std::lock_guard guard(m_stateLock);
        if (axis == m_axis)
            return;
        m_axis = axis;
        m_hasViewport = false;
        m_hasHostRect = false;
        m_hostTopLeft = 0;
        m_hostSize = 0;
        m_lastSourceStrips.clear();
        m_lastPreviewReferences.clear();
        m_lastAxis.reset();
    }
    const QPointer<QWidget> surface = Window();
    UiDispatcher::Post(UiDispatcher::Priority::Default, [this, surface] {
        if (surface && !m_shutdown.load())
            PositionNearCaptureRegion();
    });
    SchedulePreviewFrame();
}

RenderInput LongScrollPreviewWindow::PeekRequest() const
{
    const std::lock_guard guard(m_stateLock);
    return PeekRequestLocked();
}

RenderInput LongScrollPreviewWindow::PeekRequestLocked() const
{
    RenderInput input;
    if (m_pendingStrips)
        input.Strips = *m_pendingStrips;
    input.Axis = m_axis;
    input.LeadingLayer = m_pendingLeading;
    input.TrailingLayer = m_pendingTrailing;
    input.StripsTimestamp = m_stripsTimestamp;
    input.Total = m_total;
    input.MaxFrameWidth = m_maxFrameWidth;
    input.MaxFrameHeight = m_maxFrameHeight;
    input.GrowthDirection = m_growth;
    input.ViewportStart = m_viewportStart;
    input.ViewportLength = m_viewportLength > 0 ? m_viewportLength : m_initialRect.height();
    input.LeadingFixed = m_leadingFixed;
    input.TrailingFixed = m_trailingFixed;
    input.PreferRight = m_preferRight;
    input.HasViewport = m_hasViewport;
    input.Anchor = m_anchor;
    input.Avoid = m_avoid;
    return input;
}

double LongScrollPreviewWindow::CalculatePreviewSourceOffset(const RenderInput& input, double full, double shown,
                                                             double scale)
{
    const double shownSource = shown / scale;
    const double spare = std::max(0.0, full - shownSource);
    if (spare <= 0)
        return 0;
    if (!input.HasViewport)
        return input.GrowthDirection >= 0 ? spare : 0;
    const double centre =
        input.LeadingFixed + input.ViewportStart + std::max(1, input.ViewportLength) * 0.5 - shownSource * 0.5;
    return std::clamp(centre, 0.0, spare);
}

std::optional<FrameGeometry> LongScrollPreviewWindow::PlanVerticalGeometry(const RenderInput& input)
{
    const std::optional<StripExtent> extent = Extent(input);
    if (!extent)
        return std::nullopt;
    const qint64 content = std::max<qint64>(std::max(1, input.Total), extent->End - extent->First);
    const int cross = extent->Cross > 0 ? extent->Cross : m_initialRect.width();
    const int leading = std::max(0, input.LeadingFixed);
    const int trailing = std::max(0, input.TrailingFixed);
    const qint64 full = content + leading + trailing;
    if (cross <= 0 || content <= 0 || full <= 0 || full > std::numeric_limits<int>::max())
        return std::nullopt;

    const QRect region = input.Anchor.width() > 0 && input.Anchor.height() > 0 ? input.Anchor : m_initialRect;
    const QRect monitor = GetMonitorRect(region);
    const double displayScale = GetPreviewDpiScale();
    const int pad = FramePad(displayScale);

    int c = TargetSize(std::max(1, m_initialRect.width()));
    const int m = std::max(MinimumRequestSide, SaturatingRoundToInt(0.2 * std::max(1, m_initialRect.width())));
    if (input.MaxFrameWidth > 0)
        c = std::min(c, std::max(MinimumRequestSide, input.MaxFrameWidth));
    c = std::max(MinimumRequestSide, c);
    const int a = std::max(1, c - pad);
    const int b = std::max(1, std::min(m, c) - pad);

    const int available = std::min(region.height(), region.y() + region.height() - monitor.y());
    if (available <= pad + 1)
        return std::nullopt;
    double s = std::max(1e-6, double(a) / cross);
    if (available < full * s)
        s = std::max(double(available) / full, std::max(1e-6, double(b) / cross));

    const int imageWidth = std::max(1, SaturatingRoundToInt(cross * s));
    const double scaledFull = s * full;
    const double offset =
        scaledFull > available ? CalculatePreviewSourceOffset(input, double(full), available, s) : 0.0;
    FrameGeometry g;
    g.Scale = s;
    g.SourceOffset = offset;
    g.DisplayScale = displayScale;
    g.Axis = ScrollAxis::Vertical;
    g.ContentWidth = cross;
    g.ContentHeight = int(full);
    g.BitmapHeight = std::max(1, CeilToInt(std::min(scaledFull, double(available))));
    g.WindowWidth = ((std::max(MinimumRequestSide, pad + imageWidth) + 3) / 4) * 4;
    g.BitmapWidth = std::max(1, g.WindowWidth - pad);
    g.WindowHeight = pad + available;
    g.FrameLeft = 0;
    g.FrameTop = g.WindowHeight - g.BitmapHeight - pad;
    g.FrameWidth = g.WindowWidth;
    g.FrameHeight = g.BitmapHeight + pad;
    const PlacementResult placed = SolvePlacement(region, input.Avoid, ScrollAxis::Vertical, g.WindowWidth,
                                                  g.WindowHeight, monitor, !input.PreferRight, true);
    g.WindowX = placed.Rect.x();
    g.WindowY = placed.Rect.y();
    g.OverRegion = placed.Fallback && LongScrollPreviewPlacer::Intersects(
                                          QRect(g.WindowX, g.WindowY, g.WindowWidth, g.WindowHeight), region);
    g.BitmapCrossSize = g.BitmapWidth;
    g.FirstStripOffset = extent->First;
    g.LeadingFixed = leading;
    g.TrailingFixed = trailing;
    return g;
}

std::optional<FrameGeometry> LongScrollPreviewWindow::PlanHorizontalGeometry(const RenderInput& input)
{
    const std::optional<StripExtent> extent = Extent(input);
    if (!extent)
        return std::nullopt;
    const qint64 content = std::max<qint64>(std::max(1, input.Total), extent->End - extent->First);
    const int cross = extent->Cross > 0 ? extent->Cross : m_initialRect.height();
    const int leading = std::max(0, input.LeadingFixed);
    const int trailing = std::max(0, input.TrailingFixed);
    const qint64 full = content + leading + trailing;
    if (cross <= 0 || content <= 0 || full <= 0 || full > std::numeric_limits<int>::max())
        return std::nullopt;

    const QRect region = input.Anchor.width() > 0 && input.Anchor.height() > 0 ? input.Anchor : m_initialRect;
    const QRect monitor = GetMonitorRect(region);
    const double displayScale = GetPreviewDpiScale();
    const int pad = FramePad(displayScale);
    const int gap = LongScrollPreviewPlacer::RegionGap;
    const int roomBelow = monitor.y() + monitor.height() - gap - (region.y() + region.height() + gap);
    const int roomAbove = (region.y() - gap) - (monitor.y() + gap);

    const int h0 = std::max(1, m_initialRect.height());
    const int m = std::max(MinimumRequestSide, SaturatingRoundToInt(0.2 * h0));
    int c = TargetSize(h0);
    c = std::min(c, std::max(MinimumRequestSide, std::max(roomBelow, roomAbove)));
    c = std::max(MinimumRequestSide, c);
    const int a = std::max(1, c - pad);
    const int b = std::max(1, std::min(m, c) - pad);
    const int available =
        std::min(std::max(1, m_initialRect.width()), std::max(MinimumRequestSide, monitor.width() - 20 - pad));
    double s = std::max(1e-6, double(a) / cross);
    if (available < full * s)
        s = std::max(double(available) / full, std::max(1e-6, double(b) / cross));

    FrameGeometry g;
    g.Scale = s;
    g.DisplayScale = displayScale;
    g.Axis = ScrollAxis::Horizontal;
    g.ContentWidth = int(full);
    g.ContentHeight = cross;
    g.BitmapWidth = std::max(1, CeilToInt(std::min(full * s, double(available))));
    g.BitmapHeight = std::max(1, SaturatingRoundToInt(s * cross));
    g.SourceOffset = CalculatePreviewSourceOffset(input, double(full), g.BitmapWidth, s);
    g.WindowHeight = ((std::max(MinimumRequestSide, g.BitmapHeight + pad) + 3) / 4) * 4;
    g.WindowWidth = std::max(MinimumRequestSide, g.BitmapWidth + pad);
    g.FrameWidth = std::min(g.BitmapWidth + pad, g.WindowWidth);
    g.FrameHeight = std::min(g.BitmapHeight + pad, g.WindowHeight);
    g.FrameLeft = std::max(0, (g.WindowWidth - g.FrameWidth) / 2);
    g.FrameTop = std::max(0, (g.WindowHeight - g.FrameHeight) / 2);
    const PlacementResult placed = SolvePlacement(region, input.Avoid, ScrollAxis::Horizontal, g.WindowWidth,
                                                  g.WindowHeight, monitor, false, roomBelow >= roomAbove);
    g.WindowX = placed.Rect.x();
    g.WindowY = placed.Rect.y();
    g.OverRegion = placed.Fallback && LongScrollPreviewPlacer::Intersects(
                                          QRect(g.WindowX, g.WindowY, g.WindowWidth, g.WindowHeight), region);
    g.BitmapCrossSize = g.BitmapHeight;
    g.FirstStripOffset = extent->First;
    g.LeadingFixed = leading;
    g.TrailingFixed = trailing;
    return g;
}

} // namespace Ostrane::LongScroll
