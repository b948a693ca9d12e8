// The bar's axis button and trim handle: the result restarted on the other
// axis, stitched content cut off the end where content enters, and the
// capture region cropped or grown to match. UI thread.
#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "longscroll/AxisGeometry.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "longscroll/windows/NativeLongScrollOverlay.h"
#include "platform/messaging/UiDispatcher.h"

#include <QPointer>

#include <stdexcept>

namespace Ostrane::LongScroll {

namespace {

using Core::AppLogger;

constexpr int KeptStitchedPx = 10;

// Open intervals: touching edges do not intersect.
bool IntersectsOpen(const QRect& a, const QRect& b)
{
    return a.x() < b.x() + b.width() && b.x() < a.x() + a.width() && a.y() < b.y() + b.height() &&
           b.y() < a.y() + a.height();
}

QRect ShiftedAlong(const QRect& rect, ScrollAxis axis, int shift)
{
    return axis == ScrollAxis::Vertical ? rect.translated(0, shift) : rect.translated(shift, 0);
}

} // namespace

void LegacyLongScrollSession::OnAxisToggleClicked()
{
    if (IsFinishing())
        return;
    SwitchAxis(m_options.Axis == ScrollAxis::Vertical ? ScrollAxis::Horizontal : ScrollAxis::Vertical);
}

void LegacyLongScrollSession::SwitchAxis(ScrollAxis axis)
{
    if (axis == m_options.Axis)
        return;
    if (axis != ScrollAxis::Vertical && axis != ScrollAxis::Horizontal)
        throw std::invalid_argument("Axis");
    AppLogger::Info(QStringLiteral("LegacyLongScrollSession.SwitchAxis: 从 ") + ScrollAxisName(m_options.Axis) +
                    QStringLiteral(" 切换到 ") + ScrollAxisName(axis));
    StopAutoScrollInternal();
    m_options.Axis = axis;
    if (m_controlBar)
        m_controlBar->ConfigureAxis(axis);
    if (m_preview)
        m_preview->ConfigureAxis(axis);
    if (m_overlay)
        m_overlay->ShiftSelection(axis, 0);
    {
        const std::lock_guard guard(m_canvasLock);
        if (m_activeStrip && m_activeStrip->Bitmap()) {
            const StripBitmap picture = m_activeStrip->Bitmap();
            for (auto& strip : m_strips) {
                if (strip.get() != m_activeStrip)
                    RetireStripLocked(std::move(strip));
            }
            // The active strip's bitmap lives on in the new strip.
            m_strips.clear();
            m_strips.push_back(CreateStrip(*picture, 0, 0));
            m_activeStrip = m_strips.back().get();
            m_lastAppendedFingerprint.reset();
            m_lastAppendedDetail.clear();
            m_duplicateStreak = 0;
            m_crossCutTop = 0;
            m_crossCutBottom = 0;
            m_crossStaticBandsLocked = false;
            m_fixedTopHeight = 0;
            m_fixedBottomHeight = 0;
            RetireFixedBitmapLocked(m_fixedTopBitmap);
            RetireFixedBitmapLocked(m_fixedBottomBitmap);
            m_canvasLength = GetAlongLength(*picture);
            m_viewportPosition = 0;
            m_canvasStart = 0;
            m_canvasEnd = m_canvasLength;
            m_viewportLength = m_canvasLength;
            m_lastExtensionDirection = 0;
        }
    }
    m_rebase = 1;
    m_acceptedFrames = 0;
    m_lastPreviewPush = 0;
    m_lastStatusPush = 0;
    UpdateStatus();
    PlaceControlWindow();
    UpdatePreview();
}

int LegacyLongScrollSession::OverlayShiftDirection() const
{
    const std::lock_guard guard(m_canvasLock);
    return m_lastExtensionDirection < 0 ? -1 : 1;
}

void LegacyLongScrollSession::DrainCaptureQueue()
{
    if (!m_queue)
        return;
    while (std::optional<CapturedFrame> frame = m_queue->TryTake())
        ReturnToPool(std::move(frame->Bitmap));
}

void LegacyLongScrollSession::OnManualOffsetStarted()
{
    m_manualOffset = 0;
    m_manualOffsetActive.exchange(1);
    StopAutoScrollInternal();
    if (m_overlay) {
        m_overlay->SetShiftDirection(OverlayShiftDirection());
        m_overlay->ShiftSelection(m_options.Axis, 0);
    }
    DrainCaptureQueue();
}

void LegacyLongScrollSession::OnManualOffset(int shift)
{
    if (!m_manualOffsetActive.load())
        return;
    if (m_overlay) {
        m_overlay->SetShiftDirection(OverlayShiftDirection());
        shift = m_overlay->ShiftSelection(m_options.Axis, shift);
    }
    m_manualOffset = shift;
    UpdatePreviewDragSuppression(shift);
}

void LegacyLongScrollSession::UpdatePreviewDragSuppression(int shift)
{
    if (!m_preview)
        return;
    const QRect previewRect = m_preview->GetHostScreenRect();
    if (previewRect.isEmpty())
        return;
    const bool covers = IntersectsOpen(ShiftedAlong(m_captureRect, m_options.Axis, shift), previewRect);
    if (covers == m_previewSuppressed)
        return;
    m_previewSuppressed = covers;
    m_preview->SetSuppressedForSelectionDrag(covers);
}

void LegacyLongScrollSession::OnManualOffsetReleased()
{
    const ScrollAxis axis = m_options.Axis;
    try {
        const int offset = m_overlay ? m_overlay->GetSelectionShift(axis) : m_manualOffset;
        m_manualOffset = 0;
        if (offset == 0) {
            if (m_overlay)
                m_overlay->ShiftSelection(axis, 0);
            m_rebase = 1;
        } else {
            ReleaseManualOffset(offset);
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LegacyLongScrollSession.OnManualOffsetReleased 异常: ") +
                        QString::fromUtf8(exception.what()));
        try {
            if (m_overlay)
                m_overlay->ResetSelection(axis);
        } catch (...) {
        }
    } catch (...) {
        AppLogger::Warn(QStringLiteral("LegacyLongScrollSession.OnManualOffsetReleased 异常: "));
    }
    m_manualOffsetActive.exchange(0);
}

void LegacyLongScrollSession::ReleaseManualOffset(int offset)
{
    const ScrollAxis axis = m_options.Axis;
    if (m_environment.BeforeManualOffsetRelease)
        m_environment.BeforeManualOffsetRelease();
    bool changed = false;
    int leadingCut = 0;
    int trailingCut = 0;
    {
        const std::lock_guard guard(m_canvasLock);
        const bool leading = m_lastExtensionDirection < 0;
        const bool trim = (leading && offset > 0) || (!leading && offset < 0);
        const bool fixedLayer = m_fixedTopHeight > 0 || m_fixedBottomHeight > 0;
        if (m_strips.empty() && !fixedLayer) {
            if (m_overlay)
                m_overlay->ShiftSelection(axis, 0);
        } else if (!trim) {
            m_viewportPosition += offset;
            if (leading)
                leadingCut = offset;
            else
                trailingCut = -offset;
            changed = true;
            AppLogger::Info(QStringLiteral("ManualOffset: extend-") +
                            (leading ? QStringLiteral("top") : QStringLiteral("bottom")) + QStringLiteral(" delta=") +
                            QString::number(std::abs(offset)) + QStringLiteral(", viewportY=") +
                            QString::number(m_viewportPosition) + QStringLiteral(", displayH=") +
                            QString::number(GetDisplayHeight()));
        } else {
            const int t = std::abs(offset);
            const int trimmed = leading ? TrimCanvasStartLocked(t) : TrimCanvasEndLocked(t);
            if (trimmed < 1) {
                if (m_overlay)
                    m_overlay->ShiftSelection(axis, 0);
            } else {
                changed = true;
                (leading ? leadingCut : trailingCut) = trimmed;
            }
        }
    }
    if (changed) {
        if (m_overlay)
            m_overlay->CommitCrop(axis, leadingCut, trailingCut);
        ApplyCaptureRegionCrop(leadingCut, trailingCut);
        UpdatePreview();
        m_lastStatusPush = 0;
        UpdateStatus();
    }
    m_rebase = 1;
    if (m_previewSuppressed) {
        m_previewSuppressed = false;
        if (m_preview)
            m_preview->SetSuppressedForSelectionDrag(false);
    }
}

void LegacyLongScrollSession::LogTrimLocked(const QString& side, int trimmed, int rest)
{
    const int fixed = m_fixedTopHeight + m_fixedBottomHeight;
    AppLogger::Info(QStringLiteral("ManualOffset: trim-") + side + QStringLiteral(" crop=") + QString::number(trimmed) +
                    QStringLiteral(" (fixed+strips), remain=") + QString::number(rest) + QStringLiteral(", displayH=") +
                    QString::number(m_canvasLength + fixed) + QStringLiteral(" (strips=") +
                    QString::number(m_canvasLength) + QStringLiteral("+fixed=") + QString::number(fixed) +
                    QStringLiteral(")"));
}

int LegacyLongScrollSession::CompositedLengthLocked() const
{
    std::vector<const StitchedStrip*> strips;
    strips.reserve(m_strips.size());
    for (const auto& strip : m_strips)
        strips.push_back(strip.get());
    return CalculateCompositedHeight(strips, 0);
}

void LegacyLongScrollSession::ReplaceStripLocked(std::size_t index, std::unique_ptr<StitchedStrip> replacement)
{
    const bool wasActive = m_strips[index].get() == m_activeStrip;
    RetireStripLocked(std::move(m_strips[index]));
    if (replacement) {
        if (wasActive)
            m_activeStrip = replacement.get();
        m_strips[index] = std::move(replacement);
    } else {
        m_strips.erase(m_strips.begin() + static_cast<std::ptrdiff_t>(index));
        if (wasActive)
            m_activeStrip = m_strips.empty() ? nullptr : m_strips.back().get();
    }
}

int LegacyLongScrollSession::TrimCanvasStartLocked(int t)
{
    const int m = std::min(t, m_fixedTopHeight);
    if (m > 0) {
        const int left = m_fixedTopHeight - m;
        const StripBitmap old = m_fixedTopBitmap;
        RetireFixedBitmapLocked(m_fixedTopBitmap);
        if (left >= 1 && old)
            m_fixedTopBitmap = std::make_shared<QImage>(CloneAlongBitmap(*old, m, left));
        m_fixedTopHeight = left;
    }
    int rest = t - m;
    if (rest > 0 && !m_strips.empty()) {
        const int total = CompositedLengthLocked();
        const int cut = std::min(rest, total - KeptStitchedPx);
        if (cut > 0) {
            for (std::size_t i = m_strips.size(); i-- > 0;) {
                const StitchedStrip& strip = *m_strips[i];
                if (strip.AlongOffset() + strip.AlongLength() <= cut) {
                    ReplaceStripLocked(i, nullptr);
                } else if (strip.AlongOffset() < cut) {
                    const int drop = cut - strip.AlongOffset();
                    ReplaceStripLocked(i,
                                       CreateStrip(CloneAlongBitmap(*strip.Bitmap(), drop, strip.AlongLength() - drop),
                                                   cut, std::max(0, strip.OverlapLength() - drop)));
                }
            }
            for (auto& strip : m_strips)
                strip->ShiftAlongOffset(-cut);
            m_viewportPosition = std::max(m_canvasStart, m_viewportPosition - cut);
            rest -= cut;
        }
    }
    const int trimmed = t - rest;
    if (trimmed < 1)
        return 0;
    m_canvasLength = CompositedLengthLocked();
    m_canvasEnd = m_canvasStart + m_canvasLength;
    LogTrimLocked(QStringLiteral("top"), trimmed, rest);
    return trimmed;
}

int LegacyLongScrollSession::TrimCanvasEndLocked(int t)
{
    const int m = std::min(t, m_fixedBottomHeight);
    if (m > 0) {
        const int left = m_fixedBottomHeight - m;
        const StripBitmap old = m_fixedBottomBitmap;
        RetireFixedBitmapLocked(m_fixedBottomBitmap);
        if (left >= 1 && old)
            m_fixedBottomBitmap = std::make_shared<QImage>(CloneAlongBitmap(*old, 0, left));
        m_fixedBottomHeight = left;
    }
    int rest = t - m;
    if (rest > 0 && !m_strips.empty()) {
        const int total = CompositedLengthLocked();
        const int keep = std::max(KeptStitchedPx, total - rest);
        if (total - keep > 0) {
            for (std::size_t i = m_strips.size(); i-- > 0;) {
                const StitchedStrip& strip = *m_strips[i];
                if (strip.AlongOffset() >= keep) {
                    ReplaceStripLocked(i, nullptr);
                } else if (strip.AlongOffset() + strip.AlongLength() > keep) {
                    const int length = keep - strip.AlongOffset();
                    ReplaceStripLocked(i, CreateStrip(CloneAlongBitmap(*strip.Bitmap(), 0, length), strip.AlongOffset(),
                                                      std::min(strip.OverlapLength(), length)));
                }
            }
            rest -= total - keep;
        }
    }
    const int trimmed = t - rest;
    if (trimmed < 1)
        return 0;
    m_canvasLength = CompositedLengthLocked();
    m_canvasEnd = m_canvasStart + m_canvasLength;
    ClampCurrentViewportLocked();
    LogTrimLocked(QStringLiteral("bottom"), trimmed, rest);
    return trimmed;
}

void LegacyLongScrollSession::ApplyCaptureRegionCrop(int leadingCut, int trailingCut)
{
    if (leadingCut == 0 && trailingCut == 0)
        return;
    const ScrollAxis axis = m_options.Axis;
    const QRect old = m_captureRect;
    const int along = AxisGeometry::AlongLength(axis, old.size()) - leadingCut - trailingCut;
    if (along < 2) {
        AppLogger::Warn(QStringLiteral("ManualOffset: 手动偏移已调整为 ") + QString::number(along) +
                        QStringLiteral("px"));
        return;
    }
    const QRect region = axis == ScrollAxis::Vertical ? QRect(old.x(), old.y() + leadingCut, old.width(), along)
                                                      : QRect(old.x() + leadingCut, old.y(), along, old.height());
    if (region == old)
        return;
    m_captureRect = region;
    {
        const std::lock_guard guard(m_canvasLock);
        m_viewportLength = std::max(1, along - m_fixedTopHeight - m_fixedBottomHeight);
    }
    // The capture thread clears the comparer's primed flag as it rebuilds.
    m_regionChanged.exchange(1);
    DrainCaptureQueue();
    const QPointer<QObject> context = m_context.get();
    Platform::UiDispatcher::Post(Platform::UiDispatcher::Priority::Background, [this, context, region] {
        if (!context)
            return;
        if (m_controlBar)
            m_controlBar->SetRegionInfo(region);
        PlaceControlWindow();
    });
    AppLogger::Info(QStringLiteral("ManualOffset: capture-region ") + Core::RectLogText(old) + QStringLiteral(" -> ") +
                    Core::RectLogText(region) + QStringLiteral(", axis=") + ScrollAxisName(axis));
}

} // namespace Ostrane::LongScroll
