#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/LongScrollErrors.h"
#include "longscroll/stitching/LongScrollComposer.h"
#include "longscroll/stitching/LongScrollSeamSelector.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;

int SaturatingRound(double value)
{
    return Core::SaturatingRoundToInt(value);
}

// Into [low, high]; low wins when the bounds cross.
int Bound(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// Where the scrollable middle starts along the axis and how long it is,
// between fixed bands of top and bottom; nothing when they meet.
std::optional<std::pair<int, int>> MiddleSpan(int along, int top, int bottom)
{
    const int first = Bound(top, 0, along);
    const int last = Bound(bottom, 0, along - first);
    const int middle = along - first - last;
    if (middle <= 0)
        return std::nullopt;
    return std::pair(first, middle);
}

std::vector<const StitchedStrip*> View(const std::vector<std::unique_ptr<StitchedStrip>>& strips)
{
    std::vector<const StitchedStrip*> view;
    view.reserve(strips.size());
    for (const auto& strip : strips)
        view.push_back(strip.get());
    return view;
}

} // namespace

int LegacyLongScrollSession::GetAlongLength(const QImage& image) const
{
    return AxisGeometry::AlongLength(m_options.Axis, image.size());
}

int LegacyLongScrollSession::GetCrossLength(const QImage& image) const
{
    return AxisGeometry::CrossLength(m_options.Axis, image.size());
}

QRect LegacyLongScrollSession::CreateAlongRectangle(const QImage& image, int alongOffset, int alongLength) const
{
    if (m_options.Axis == ScrollAxis::Horizontal)
        return QRect(alongOffset, 0, alongLength, image.height());
    return QRect(0, alongOffset, image.width(), alongLength);
}

QRect LegacyLongScrollSession::CreateStripRectangle(const QImage& image, int alongOffset, int alongLength) const
{
    const int cutTop = m_crossCutTop.load();
    const int cutBottom = m_crossCutBottom.load();
    if (m_options.Axis == ScrollAxis::Horizontal && (cutTop > 0 || cutBottom > 0)) {
        const int height = image.height() - cutTop - cutBottom;
        if (height > 40)
            return QRect(alongOffset, cutTop, alongLength, height);
    }
    return CreateAlongRectangle(image, alongOffset, alongLength);
}

std::unique_ptr<StitchedStrip> LegacyLongScrollSession::CreateStrip(QImage image, int alongOffset,
                                                                    int overlapLength) const
{
    auto bitmap = std::make_shared<QImage>(std::move(image));
    const std::shared_ptr<StripBitmapCompanion> companion = StripBitmapCompanion::For(bitmap);
    const std::lock_guard guard(companion->Lock);
    return std::make_unique<StitchedStrip>(bitmap, alongOffset, GetCrossLength(*bitmap), GetAlongLength(*bitmap),
                                           overlapLength, m_options.Axis, true);
}

QImage LegacyLongScrollSession::CloneAlongBitmap(const QImage& image, int alongOffset, int alongLength) const
{
    return image.copy(CreateAlongRectangle(image, alongOffset, alongLength));
}

QImage LegacyLongScrollSession::CropFixedTop(const QImage& image, int length) const
{
    if (image.isNull() || length <= 0)
        return QImage();
    return CloneAlongBitmap(image, 0, std::min(length, GetAlongLength(image)));
}

QImage LegacyLongScrollSession::CropFixedBottom(const QImage& image, int length) const
{
    if (image.isNull() || length <= 0)
        return QImage();
    const int along = GetAlongLength(image);
    const int taken = std::min(length, along);
    return CloneAlongBitmap(image, along - taken, taken);
}

QImage LegacyLongScrollSession::CropScrollableMiddle(const QImage& image, int top, int bottom) const
{
    if (image.isNull())
        return QImage();
    if (top <= 0 && bottom <= 0)
        return image.copy();
    const std::optional<std::pair<int, int>> span = MiddleSpan(GetAlongLength(image), top, bottom);
    if (!span)
        return QImage();
    return CloneAlongBitmap(image, span->first, span->second);
}

QImage LegacyLongScrollSession::WrapScrollableMiddle(const QImage& image, int top, int bottom) const
{
    if (image.isNull() || image.depth() % 8 != 0)
        return QImage();
    const std::optional<std::pair<int, int>> span = MiddleSpan(GetAlongLength(image), top, bottom);
    if (!span)
        return QImage();
    const QRect area = CreateAlongRectangle(image, span->first, span->second);
    const uchar* pixels =
        image.constScanLine(area.y()) + qsizetype(area.x()) * static_cast<qsizetype>(image.depth() / 8);
    // Read-only: the wrapper never writes, and nothing writes through it.
    QImage wrapped(pixels, area.width(), area.height(), image.bytesPerLine(), image.format());
    if (!wrapped.isNull())
        wrapped.setDevicePixelRatio(image.devicePixelRatio());
    return wrapped;
}

void LegacyLongScrollSession::CalculateFixedLayerHeights(int along, int& top, int& bottom) const
{
    top = 0;
    bottom = 0;
    if (!m_options.EnableFixedLayers || along <= 0)
        return;
    const int limit = m_options.MaxFixedLayerAlongLengthPx;
    top = Bound(SaturatingRound(along * m_options.FixedLeadingRatio), 0, std::max(limit, 0));
    bottom = Bound(SaturatingRound(along * m_options.FixedTrailingRatio), 0, std::max(limit, 0));
    const int minMiddle = std::max(SaturatingRound(0.65 * along), 80);
    if (qint64(along) - top - bottom >= minMiddle)
        return;
    if (top + bottom == 0)
        return;
    const int room = std::max(along - minMiddle, 0);
    const double share = static_cast<double>(top) / (static_cast<double>(top) + bottom);
    top = SaturatingRound(room * share);
    bottom = room - top;
}

bool LegacyLongScrollSession::StartCanvas(const QImage& frame)
{
    const int along = GetAlongLength(frame);
    int top = 0;
    int bottom = 0;
    CalculateFixedLayerHeights(along, top, bottom);
    QImage topImage = CropFixedTop(frame, top);
    QImage bottomImage = CropFixedBottom(frame, bottom);
    QImage middle = CropScrollableMiddle(frame, top, bottom);
    const int maxAlong = m_options.MaxAlongLengthPx();
    if (!middle.isNull() && GetAlongLength(middle) > maxAlong) {
        middle = CloneAlongBitmap(middle, 0, maxAlong);
        m_maximumReached = true;
    }
    if (middle.isNull())
        return false;

    const std::lock_guard guard(m_canvasLock);
    m_fixedTopHeight = top;
    m_fixedBottomHeight = bottom;
    RetireFixedBitmapLocked(m_fixedTopBitmap);
    RetireFixedBitmapLocked(m_fixedBottomBitmap);
    if (!topImage.isNull())
        m_fixedTopBitmap = std::make_shared<QImage>(std::move(topImage));
    if (!bottomImage.isNull())
        m_fixedBottomBitmap = std::make_shared<QImage>(std::move(bottomImage));
    m_strips.push_back(CreateStrip(std::move(middle), 0, 0));
    m_activeStrip = m_strips.back().get();
    m_lastExtensionDirection = 0;
    m_canvasLength = m_activeStrip->AlongLength();
    m_viewportPosition = 0;
    m_canvasStart = 0;
    m_canvasEnd = m_canvasLength;
    m_viewportLength = m_canvasLength;
    m_statusText =
        m_options.EnableFixedLayers ? QStringLiteral("画布初始化（固定层模式）") : QStringLiteral("画布初始化");
    return true;
}

void LegacyLongScrollSession::RetireFixedBitmapLocked(StripBitmap& bitmap)
{
    if (!bitmap)
        return;
    m_retiredBitmaps.push_back(std::move(bitmap));
    bitmap.reset();
}

bool LegacyLongScrollSession::TryApplyFrameToCanvas(const QImage& image, int newPosition, bool dirUp, bool& covered)
{
    covered = false;
    if (image.isNull())
        return false;
    const bool horizontal = m_options.Axis == ScrollAxis::Horizontal;
    const int length = GetAlongLength(image);
    const std::lock_guard guard(m_canvasLock);
    try {
        if (m_canvasLength < 1 || m_strips.empty())
            return false;
        if (m_viewportLength < 1)
            m_viewportLength = length;
        const qint64 move = qint64(newPosition) - m_viewportPosition;
        if ((!dirUp && move < 1) || (dirUp && move >= 0)) {
            m_statusText = QStringLiteral("滚动方向相反");
            return false;
        }
        const qint64 frameEnd = qint64(newPosition) + length;
        if (frameEnd <= newPosition) {
            m_statusText = QStringLiteral("视口越界");
            return false;
        }
        const qint64 leadGap = qint64(m_canvasStart) - newPosition;
        const qint64 trailGap = frameEnd - m_canvasEnd;
        if (leadGap > 0 && trailGap > 0) {
            m_statusText = QStringLiteral("视口越界");
            return false;
        }
        if ((!dirUp && leadGap > 0) || (dirUp && trailGap > 0)) {
            m_statusText = QStringLiteral("单侧越界");
            return false;
        }
        if (leadGap < 1 && trailGap < 1) {
            m_viewportPosition = newPosition;
            m_statusText = QStringLiteral("视口平移");
            covered = true;
            return false;
        }
        m_lastExtensionDirection = leadGap < 1 ? 1 : -1;
        const int maxAlong = m_options.MaxAlongLengthPx();
        const int room = maxAlong - m_canvasLength;
        if (room < 1) {
            m_maximumReached = true;
            m_statusText = QStringLiteral("已达长度上限");
            return false;
        }
        const int viewLength = m_viewportLength < 1 ? length : m_viewportLength;
        const std::vector<const StitchedStrip*> strips = View(m_strips);

        if (leadGap < 1) {
            const int gap = static_cast<int>(std::min<qint64>(trailGap, std::numeric_limits<int>::max()));
            int add = std::min(gap, room);
            // The rows right after the canvas end, also when the room cuts the step.
            int start = length - gap;
            if (start < 0) {
                start = 0;
                add = length;
            }
            if (add < 1) {
                m_viewportPosition = newPosition;
                m_statusText = QStringLiteral("底部扩展完成");
                covered = true;
                return false;
            }
            int overlap = horizontal ? 0 : std::max(viewLength / 3 - add, 0);
            overlap = std::min(overlap, std::max(start, 0));
            int total = add + overlap;
            int seamStart = start - overlap;
            if (!horizontal && add == gap) {
                const int seam = LongScrollSeamSelector::Select(strips, image, newPosition - m_canvasStart, seamStart,
                                                                0, length - gap);
                if (seam != seamStart) {
                    AppLogger::Info(QStringLiteral("LongScroll.SeamAdjusted: side=bottom, from=") +
                                    QString::number(seamStart) + QStringLiteral(", to=") + QString::number(seam) +
                                    QStringLiteral(", add=") + QString::number(gap));
                    total = length - seam;
                    overlap = total - gap;
                    seamStart = seam;
                }
            }
            if (seamStart < 0) {
                seamStart = 0;
                total = start + add;
            }
            if (seamStart + total > length)
                total = length - seamStart;
            if (total < 1)
                return false;
            overlap = std::max(std::min(overlap, total - add), 0);

            const QRect added = CreateStripRectangle(image, start, add);
            const std::optional<Fingerprint> fingerprint = ComputeStripFingerprint(image, added);
            StripDetail detail = ComputeStripDetail(image, added, horizontal);
            if (IsDuplicateAppend(fingerprint, add, QStringLiteral("bottom"), detail)) {
                m_viewportPosition = newPosition;
                covered = true;
                return false;
            }
            m_lastAppendedFingerprint = fingerprint;
            m_lastAppendedDetail = std::move(detail);
            m_strips.push_back(CreateStrip(m_stripArena.Copy(image, CreateStripRectangle(image, seamStart, total)),
                                           m_canvasLength - overlap, overlap));
            m_canvasLength += add;
            m_canvasEnd += add;
            m_viewportPosition = newPosition;
            if (m_canvasLength >= maxAlong)
                m_maximumReached = true;
            m_statusText = QStringLiteral("底部扩展 +") + QString::number(add) + QStringLiteral("px");
        } else {
            const int gap = static_cast<int>(std::min<qint64>(leadGap, std::numeric_limits<int>::max()));
            const int add = std::min({gap, room, length});
            // The rows right before the canvas start, also when the room cuts the step.
            const int first = std::max(std::min(gap, length) - add, 0);
            if (add < 1) {
                m_viewportPosition = newPosition;
                m_statusText = QStringLiteral("顶部扩展完成");
                covered = true;
                return false;
            }
            int overlap = horizontal ? 0 : std::max(viewLength / 3 - add, 0);
            overlap = std::min(overlap, std::max(length - first - add, 0));
            int total = add + overlap;
            if (!horizontal && add == gap) {
                const int seam =
                    LongScrollSeamSelector::Select(strips, image, newPosition - m_canvasStart, total, gap, length);
                if (seam != total) {
                    AppLogger::Info(QStringLiteral("LongScroll.SeamAdjusted: side=top, from=") +
                                    QString::number(total) + QStringLiteral(", to=") + QString::number(seam) +
                                    QStringLiteral(", add=") + QString::number(gap));
                    total = seam;
                }
            }
            total = std::min(total, length - first);
            if (total < 1)
                return false;

            const QRect added = CreateStripRectangle(image, first, add);
            const std::optional<Fingerprint> fingerprint = ComputeStripFingerprint(image, added);
            StripDetail detail = ComputeStripDetail(image, added, horizontal);
            if (IsDuplicateAppend(fingerprint, add, QStringLiteral("top"), detail)) {
                m_viewportPosition = newPosition;
                covered = true;
                return false;
            }
            m_lastAppendedFingerprint = fingerprint;
            m_lastAppendedDetail = std::move(detail);
            for (const auto& strip : m_strips)
                strip->ShiftAlongOffset(add);
            m_strips.push_back(CreateStrip(m_stripArena.Copy(image, CreateStripRectangle(image, first, total)), 0, 0));
            m_canvasLength += add;
            m_canvasStart -= add;
            m_viewportPosition = newPosition;
            if (m_canvasLength >= maxAlong)
                m_maximumReached = true;
            m_statusText = QStringLiteral("顶部扩展 +") + QString::number(add) + QStringLiteral("px");
        }
        EvaluateBudgetPressureLocked();
        return true;
    } catch (...) {
        m_statusText = QStringLiteral("视口越界");
        return false;
    }
}

void LegacyLongScrollSession::ClampCurrentViewportLocked()
{
    const int length =
        m_viewportLength < 1 ? AxisGeometry::AlongLength(m_options.Axis, m_captureRect.size()) : m_viewportLength;
    if (m_viewportPosition < m_canvasStart)
        m_viewportPosition = m_canvasStart;
    const int highest = std::max(m_canvasEnd - length, m_canvasStart);
    if (m_viewportPosition > highest)
        m_viewportPosition = highest;
}

int LegacyLongScrollSession::CalculateCompositedHeight(std::span<const StitchedStrip* const> strips, int fallback)
{
    bool any = false;
    int first = std::numeric_limits<int>::max();
    int last = std::numeric_limits<int>::min();
    for (const StitchedStrip* strip : strips) {
        if (!strip)
            continue;
        any = true;
        first = std::min(first, strip->AlongOffset());
        last = std::max(last, CheckedAdd(strip->AlongOffset(), strip->AlongLength()));
    }
    if (!any || first >= last)
        return fallback;
    return last - first;
}

QImage LegacyLongScrollSession::ComposeCanvas() const
{
    const std::lock_guard guard(m_canvasLock);
    if (m_strips.empty())
        return QImage();
    const std::vector<const StitchedStrip*> strips = View(m_strips);
    const int length = CalculateCompositedHeight(strips, m_canvasLength);
    return LongScrollComposer::Compose(strips, length, m_fixedTopBitmap ? *m_fixedTopBitmap : QImage(),
                                       m_fixedBottomBitmap ? *m_fixedBottomBitmap : QImage(), m_options.Axis,
                                       &m_options);
}

int LegacyLongScrollSession::CanvasLength() const
{
    const std::lock_guard guard(m_canvasLock);
    return m_canvasLength;
}

int LegacyLongScrollSession::CanvasStart() const
{
    const std::lock_guard guard(m_canvasLock);
    return m_canvasStart;
}

std::vector<LegacyLongScrollSession::StripPlacement> LegacyLongScrollSession::StripPlacements() const
{
    const std::lock_guard guard(m_canvasLock);
    std::vector<StripPlacement> placements;
    for (const auto& strip : m_strips)
        placements.push_back(
            {strip->AlongOffset(), strip->AlongLength(), strip->OverlapLength(),
             strip->Bitmap() ? AxisGeometry::CrossLength(m_options.Axis, strip->Bitmap()->size()) : 0});
    return placements;
}

int LegacyLongScrollSession::ViewportPosition() const
{
    const std::lock_guard guard(m_canvasLock);
    return m_viewportPosition;
}

} // namespace Ostrane::LongScroll
