#include "longscroll/LegacyLongScrollSession.h"

#include "base/logging/AppLogger.h"
#include "base/logging/RectLogText.h"
#include "base/util/Numeric.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/monitors/MonitorHelper.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <limits>

namespace Ostrane::LongScroll {

namespace {

using Core::AppLogger;

// The bar's window is this much larger than the bar: room for its shadow.
constexpr int MarginLeft = 14;
constexpr int MarginTop = 14;
constexpr int MarginRight = 14;
constexpr int MarginBottom = 20;
constexpr int ScreenInset = 12;
constexpr int RegionGap = 10;
constexpr int ObstacleGrowth = 8;
constexpr int SideBias = 40;
constexpr qint64 StatusIntervalMs = 120;
constexpr qint64 HintHoldMs = 5000;
constexpr int TemporaryHintMs = 2000;

// Open intervals: touching edges do not overlap.
bool Overlaps(int left, int top, int width, int height, const QRect& other)
{
    return left < other.x() + other.width() && other.x() < left + width && top < other.y() + other.height() &&
           other.y() < top + height;
}

QRect Grown(const QRect& rect)
{
    return rect.adjusted(-ObstacleGrowth, -ObstacleGrowth, ObstacleGrowth, ObstacleGrowth);
}

bool IsUiThread()
{
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The lower right corner of a monitor that the region does not touch and
// that holds the bar, physical pixels.
std::optional<QPoint> SpotOnOtherMonitor(const QRect& region, const QSize& window)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const double ratio = screen->devicePixelRatio();
        const QRect geometry = screen->geometry();
        const QRect physical(QPoint(std::lround(geometry.x() * ratio), std::lround(geometry.y() * ratio)),
                             QSize(std::lround(geometry.width() * ratio), std::lround(geometry.height() * ratio)));
        if (physical.intersects(region))
            continue;
        const QPoint at(physical.x() + physical.width() - ScreenInset - window.width() + MarginRight,
                        physical.y() + physical.height() - ScreenInset - window.height() + MarginBottom);
        if (physical.contains(QRect(at + QPoint(MarginLeft, MarginTop),
                                    window.shrunkBy(QMargins(MarginLeft, MarginTop, MarginRight, MarginBottom)))))
            return at;
    }
    return std::nullopt;
}

} // namespace

LegacyLongScrollSession::BarPlacement LegacyLongScrollSession::ComputeBarPlacement(const BarPlacementInput& input)
{
    const QRect& region = input.Region;
    const QRect& vs = input.VirtualScreen;
    const int regionBottom = region.y() + region.height();
    const int vsBottom = vs.y() + vs.height();
    const int vsRight = vs.x() + vs.width();
    const int boxW = std::max(1, input.Window.width() - MarginLeft - MarginRight);
    const int boxH = std::max(1, input.Window.height() - MarginTop - MarginBottom);

    const int roomAbove = region.y() - vs.y();
    const int roomBelow = vsBottom - regionBottom;
    bool below = input.RememberedBelow;
    if (roomAbove >= roomBelow + SideBias)
        below = true;
    else if (roomBelow >= roomAbove + SideBias)
        below = false;

    const int boxX =
        std::max(std::min(region.x() + region.width() - boxW, vsRight - ScreenInset - boxW), vs.x() + ScreenInset);
    const auto boxYFor = [&](bool onBelow) {
        const int y = onBelow ? regionBottom + RegionGap : region.y() - RegionGap - boxH;
        return std::max(std::min(y, vsBottom - ScreenInset - boxH), vs.y() + ScreenInset);
    };
    const QRect regionObstacle = Grown(region);
    const bool hasPreview = input.Preview.has_value();
    const QRect previewObstacle = hasPreview ? Grown(*input.Preview) : QRect();
    const auto conflicts = [&](int y) {
        if (Overlaps(boxX, y, boxW, boxH, regionObstacle))
            return true;
        if (hasPreview && Overlaps(boxX, y, boxW, boxH, previewObstacle))
            return true;
        return y < vs.y() || y + boxH > vsBottom;
    };

    const bool first = below;
    int boxY = boxYFor(below);
    if (conflicts(boxY)) {
        for (const bool side : {!first, first}) {
            const int y = boxYFor(side);
            if (y >= vs.y() && y + boxH <= vsBottom && !conflicts(y)) {
                boxY = y;
                below = side;
                break;
            }
        }
    }

    BarPlacement placement;
    placement.Conflicts = conflicts(boxY);
    int windowY = boxY - MarginTop;
    if (placement.Conflicts && input.RememberedY >= 0 && vs.y() <= input.RememberedY &&
        input.RememberedY + input.Window.height() <= vsBottom)
        windowY = input.RememberedY;
    placement.Window = QPoint(boxX - MarginLeft, windowY);
    placement.Below = windowY + MarginTop >= regionBottom;
    placement.OverRegion = Overlaps(boxX, windowY + MarginTop, boxW, boxH, region);
    return placement;
}

void LegacyLongScrollSession::WireBarPlacement(LongScrollControlBar::Events& events)
{
    events.Opened = [this] {
        PlaceControlWindow();
        const QPointer<QObject> context = m_context.get();
        for (const auto priority : {Platform::UiDispatcher::Priority::Loaded, Platform::UiDispatcher::Priority::Render})
            Platform::UiDispatcher::Post(priority, [this, context] {
                if (context)
                    PlaceControlWindow();
            });
    };
    events.LayoutUpdated = [this] { PlaceControlWindow(); };
}

void LegacyLongScrollSession::PlaceControlWindow()
{
    if (m_saveAsPause.load() || !m_controlBar)
        return;
    LongScrollControlBar& bar = *m_controlBar;
    const double scale = bar.DesktopScaling() > 0 ? bar.DesktopScaling() : 1.0;
    const QSize laidOut = bar.LaidOutSize();
    int w = Core::SaturatingRoundToInt(std::max(1, laidOut.width()) * scale);
    int h = Core::SaturatingRoundToInt(std::max(1, laidOut.height()) * scale);
    // A relayout that grows or shrinks the bar by a pixel or two leaves it put.
    if (m_barPlaced && std::abs(w - m_lastBarRect.width()) <= 2 && std::abs(h - m_lastBarRect.height()) <= 2) {
        w = m_lastBarRect.width();
        h = m_lastBarRect.height();
    }

    BarPlacementInput input;
    input.Region = m_captureRect;
    input.VirtualScreen = Platform::MonitorHelper::GetVirtualScreenRect();
    input.Window = QSize(w, h);
    input.RememberedBelow = IsBarBelow(m_options.Axis);
    input.RememberedY = m_rememberedBarY;
    if (m_preview) {
        const QRect previewRect = m_preview->GetHostScreenRect();
        if (!previewRect.isEmpty())
            input.Preview = previewRect;
    }
    BarPlacement placement = ComputeBarPlacement(input);

    if (m_options.Axis == ScrollAxis::Vertical)
        m_barBelowVertical = placement.Below;
    else
        m_barBelowHorizontal = placement.Below;
    m_rememberedBarY = placement.Window.y();

    // An X root grab holds every window, the bar too: it never lies over
    // the region. It goes to a monitor with room, else hides for a while.
    if (placement.OverRegion) {
        const std::optional<QPoint> elsewhere = SpotOnOtherMonitor(m_captureRect, QSize(w, h));
        if (!elsewhere) {
            if (!m_barParked)
                AppLogger::Warn(
                    QStringLiteral("LongScroll.PlaceControlWindow: 控制条会遮住截图区域，暂时隐藏 region=") +
                    Core::RectLogText(m_captureRect));
            m_barParked = true;
            bar.SetParked(true);
            return;
        }
        placement.Window = *elsewhere;
    }
    if (m_barParked) {
        m_barParked = false;
        bar.SetParked(false);
    }

    const QRect target(placement.Window, QSize(w, h));
    if (m_barPlaced && target == m_lastBarRect)
        return;
    if (m_barPlaced && IsUiThread() && bar.IsPointerOver())
        return;
    bar.PlaceAt(target);
    if (m_preview) {
        int growth = 0;
        {
            const std::lock_guard guard(m_canvasLock);
            growth = m_lastExtensionDirection;
        }
        m_preview->SetPlacementContext(m_captureRect, target, growth);
    }
    m_lastBarRect = target;
    m_barPlaced = true;
    m_barRectTopLeft = (qint64(target.x()) << 32) | quint32(target.y());
    m_barRectSize = (qint64(target.width()) << 32) | quint32(target.height());
}

QString LegacyLongScrollSession::FormatBudgetMetrics() const
{
    if (!m_maximumReached.load())
        return QString();
    return m_memoryPressure.load() ? QStringLiteral("内存吃紧·已停止追加") : QStringLiteral("已达本次上限·可点保存");
}

void LegacyLongScrollSession::SetCrossCuts(int top, int bottom)
{
    m_crossCutTop = std::max(0, top);
    m_crossCutBottom = std::max(0, bottom);
}

void LegacyLongScrollSession::UpdateStatus()
{
    if (!m_controlBar)
        return;
    const qint64 now = m_environment.Clock.Now();
    const qint64 last = m_lastStatusPush.load();
    if (last != 0) {
        const qint64 elapsed = m_environment.Clock.ElapsedMs(last, now);
        if (elapsed >= 0 && elapsed < StatusIntervalMs)
            return;
    }
    m_lastStatusPush = now;
    const QString status = FormatOutputSize(GetDisplayHeight());
    const QString metrics = FormatBudgetMetrics();
    const bool emphasize = m_maximumReached.load();
    const qint64 hintTime = m_lastHintTime.load();
    std::optional<QString> hint = QString();
    if (hintTime != 0 && m_environment.Clock.ElapsedMs(hintTime, now) < HintHoldMs)
        hint.reset();
    Post([this, status, metrics, hint, emphasize] {
        if (!m_controlBar)
            return;
        try {
            m_controlBar->SetState(status, metrics, hint, emphasize, m_temporaryHintStamp.load() != 0);
        } catch (...) {
            m_controlBar->SetStatus(status);
        }
        PlaceControlWindow();
    });
}

void LegacyLongScrollSession::UpdateStatusHint(const QString& text, bool emphasize, bool temporary)
{
    if (!m_controlBar || (temporary && m_maximumReached.load()))
        return;
    const qint64 stamp = m_environment.Clock.Now();
    m_lastHintTime = stamp;
    m_temporaryHintStamp = temporary ? stamp : 0;
    const QString status = FormatOutputSize(GetDisplayHeight());
    const QString metrics = FormatBudgetMetrics();
    Post([this, status, metrics, text, emphasize, temporary, stamp] {
        if (!m_controlBar || (temporary && m_temporaryHintStamp.load() != stamp))
            return;
        try {
            m_controlBar->SetState(status, metrics, text, emphasize, temporary);
        } catch (...) {
            m_controlBar->SetStatus(status);
        }
        PlaceControlWindow();
        if (!temporary)
            return;
        QTimer::singleShot(TemporaryHintMs, m_context.get(), [this, stamp] {
            qint64 expected = stamp;
            if (!m_temporaryHintStamp.compare_exchange_strong(expected, 0))
                return;
            expected = stamp;
            m_lastHintTime.compare_exchange_strong(expected, 0);
            m_lastStatusPush = 0;
            UpdateStatus();
        });
    });
}

void LegacyLongScrollSession::ClearRealignmentHint()
{
    qint64 stamp = m_temporaryHintStamp.exchange(0);
    if (stamp == 0)
        return;
    m_lastHintTime.compare_exchange_strong(stamp, 0);
    m_lastStatusPush = 0;
}

void LegacyLongScrollSession::ShowMaxHeightNotice()
{
    UpdateStatusHint(m_memoryPressure.load() ? QStringLiteral("这台机器此刻内存吃紧，已停止追加，请点保存")
                                             : QStringLiteral("已达本次上限，已停止追加，请点保存"),
                     true, false);
}

} // namespace Ostrane::LongScroll
