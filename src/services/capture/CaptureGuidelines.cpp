#include "services/capture/CaptureGuidelines.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/capture/CapturedFrame.h"
#include "core/capture/selection/GuidelineEngine.h"
#include "core/capture/selection/SelectionState.h"
#include "platform/native/NativeMethods.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/capture/CaptureInteractionState.h"
#include "services/capture/CaptureOverlay.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

using Core::AppLogger;

namespace {

qint64 NowNs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

bool HasArea(const QRect& rect)
{
    return rect.width() > 0 && rect.height() > 0;
}

QVector<double> ToDip(const QList<int>& lines, int origin, double scale)
{
    QVector<double> dips;
    dips.reserve(lines.size());
    for (const int line : lines)
        dips.append((line - origin) / scale);
    return dips;
}

int SampleOffset(int index, double scale)
{
    return static_cast<int>(Core::RoundHalfEven((index + 0.5) * CaptureGuidelines::SegmentLength * scale));
}

QString Ms(qint64 ns)
{
    return QString::number(static_cast<double>(ns) / 1e6, 'f', 2);
}

} // namespace

quint8 CaptureGuidelines::SegmentClassOf(QRgb pixel)
{
    const double luminance = (0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)) / 255.0;
    if (luminance < 0.45)
        return DarkBackground;
    if (luminance > 0.55)
        return LightBackground;
    return GreyBackground;
}

bool CaptureGuidelines::SegmentPair::Resize(int count)
{
    if (Arrays[0].size() == count)
        return false;
    Arrays[0] = QByteArray(count, '\0');
    Arrays[1] = QByteArray(count, '\0');
    return true;
}

QByteArray& CaptureGuidelines::SegmentPair::Take()
{
    QByteArray& next = Arrays[Next];
    Next = 1 - Next;
    return next;
}

CaptureGuidelines::CaptureGuidelines(const CaptureInteractionState& state, CaptureOverlay& window,
                                     const Core::Capture::SelectionState& selection,
                                     const Core::Capture::CapturedFrame* frame, QString guidelineMode,
                                     QString crosshairMode)
    : IsAltDown([] { return (Platform::NativeMethods::GetAsyncKeyState(AltVirtualKey) & 0x8000) != 0; })
    , GetCursorPos([](QPoint& point) { return Platform::NativeMethods::GetCursorPos(point); })
    , m_state(state)
    , m_window(window)
    , m_selection(selection)
    , m_frame(frame)
    , m_guidelineMode(std::move(guidelineMode))
    , m_crosshairMode(std::move(crosshairMode))
    , m_alive(std::make_unique<QObject>())
{}

CaptureGuidelines::~CaptureGuidelines() = default;

bool CaptureGuidelines::ModeRequested(const QString& mode, const std::function<bool()>& altDown)
{
    if (mode == ModeAlways)
        return true;
    if (mode == ModeWhileAlt)
        return altDown();
    return false;
}

bool CaptureGuidelines::Suppressed() const
{
    if (m_state.LongScrollStarted || (AnnotationToolActive && AnnotationToolActive()))
        return true;
    const TextAnnotationController* text = m_window.Text();
    return text && text->HasActiveTextEditing();
}

std::optional<QRect> CaptureGuidelines::ReferenceRect() const
{
    std::optional<QRect> rect;
    const SelectionDragMode mode = m_state.DragMode;
    if ((mode == SelectionDragMode::Moving || mode == SelectionDragMode::Resizing) && m_state.TransformActive)
        rect = m_state.TransformRect;
    else if ((mode == SelectionDragMode::Creating && m_state.DragMoved) || m_state.SelectionCommitted)
        rect = m_selection.Region();
    if (!rect || !HasArea(*rect))
        rect = m_state.HoverCandidate;
    if (rect && !HasArea(*rect))
        rect.reset();
    return rect;
}

void CaptureGuidelines::UpdateGuidelines()
{
    GuidelineRequestPending = false;
    ++GuidelineRequestId;
    const bool suppressed = Suppressed();
    // Read once for both modes: each read asks the server and waits for it,
    // and the overlay's first frame waits behind this.
    std::optional<bool> alt;
    const std::function<bool()> altDown = [this, &alt] {
        if (!alt)
            alt = IsAltDown && IsAltDown();
        return *alt;
    };
    const bool guidelinesWanted = !suppressed && ModeRequested(m_guidelineMode, altDown);
    const bool crosshairWanted = !suppressed && ModeRequested(m_crosshairMode, altDown);
    if (!guidelinesWanted && !crosshairWanted) {
        HideGuidelines();
        return;
    }
    const double scale = m_window.RenderScaling() > 0 ? m_window.RenderScaling() : 1.0;
    const QPoint origin = m_window.ScreenOrigin();

    const std::optional<QRect> rect = guidelinesWanted ? ReferenceRect() : std::nullopt;
    if (rect) {
        m_window.SetGuidelines(ToDip(Core::Capture::GuidelineEngine::VerticalLines(*rect), origin.x(), scale),
                               ToDip(Core::Capture::GuidelineEngine::HorizontalLines(*rect), origin.y(), scale));
    } else {
        m_window.SetGuidelines({}, {});
    }

    const bool transforming =
        m_state.DragMode == SelectionDragMode::Moving || m_state.DragMode == SelectionDragMode::Resizing;
    QPoint aim;
    if (crosshairWanted && !m_state.SelectionCommitted && !transforming && TryResolveAimPoint(aim)) {
        const qint64 start = NowNs();
        if (CrosshairLastTick != 0) {
            const qint64 gap = start - CrosshairLastTick;
            CrosshairMaxGap = std::max(CrosshairMaxGap, gap);
            if (gap > SlowGapMs * 1000000)
                AppLogger::Debug(QStringLiteral("PERF 十字准星: 移动中刷新间隔偏大 gap=") + Ms(gap) +
                                 QStringLiteral("ms (阈值 50ms)"));
        }
        CrosshairLastTick = start;
        const QPointF dip((aim.x() - origin.x()) / scale, (aim.y() - origin.y()) / scale);
        m_window.SetCrosshair(dip);
        m_window.SetAimCursor(dip);
        UpdateCrosshairSegments(aim, scale, origin.x(), origin.y());
        SetAimCursor(true);
        const qint64 spent = NowNs() - start;
        ++CrosshairFlushes;
        CrosshairFlushTotal += spent;
        CrosshairFlushMax = std::max(CrosshairFlushMax, spent);
    } else {
        ClearCrosshair();
        SetAimCursor(false);
    }
    GuidelinesShown = true;
    if (altDown())
        ArmGuidelineWatchdog();
}

void CaptureGuidelines::ClearCrosshair()
{
    m_window.SetCrosshair(std::nullopt);
    m_window.SetCrosshairSegmentsV(std::nullopt);
    m_window.SetCrosshairSegmentsH(std::nullopt);
    m_window.SetAimCursor(std::nullopt);
    SegmentsVColumn.reset();
    SegmentsHRow.reset();
}

void CaptureGuidelines::UpdateCrosshairSegments(const QPoint& point, double scale, int windowX, int windowY)
{
    if (!m_frame || m_frame->IsDisposed())
        return;
    const QImage& bitmap = m_frame->FullScreen();
    const QSizeF size = m_window.DipSize();
    if (bitmap.width() < 1 || bitmap.height() < 1 || size.width() <= 0 || size.height() <= 0)
        return;
    const int countV = static_cast<int>(std::ceil(size.height() / SegmentLength));
    const int countH = static_cast<int>(std::ceil(size.width() / SegmentLength));
    if (countV < 1 || countH < 1)
        return;
    const QRect frameRect = m_frame->VirtualRect();
    const int width = bitmap.width();
    const int height = bitmap.height();
    const int xo = static_cast<int>(Core::RoundHalfEven(windowX - frameRect.left()));
    const int yo = static_cast<int>(Core::RoundHalfEven(windowY - frameRect.top()));
    const QImage pixels = bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32 ||
                                  bitmap.format() == QImage::Format_ARGB32_Premultiplied
                              ? bitmap
                              : bitmap.convertToFormat(QImage::Format_RGB32);

    // A new segment count makes both arrays anew and forgets the sampled line.
    if (m_vertical.Resize(countV))
        SegmentsVColumn.reset();
    if (m_horizontal.Resize(countH))
        SegmentsHRow.reset();

    if (!SegmentsVColumn || *SegmentsVColumn != point.x()) {
        QByteArray& segments = m_vertical.Take();
        const int column = std::clamp(point.x() - frameRect.left(), 0, width - 1);
        for (int i = 0; i < countV; ++i) {
            const int row = std::clamp(yo + SampleOffset(i, scale), 0, height - 1);
            segments[i] =
                static_cast<char>(SegmentClassOf(reinterpret_cast<const QRgb*>(pixels.constScanLine(row))[column]));
        }
        m_window.SetCrosshairSegmentsV(segments);
        SegmentsVColumn = point.x();
    }
    if (!SegmentsHRow || *SegmentsHRow != point.y()) {
        QByteArray& segments = m_horizontal.Take();
        const int row = std::clamp(point.y() - frameRect.top(), 0, height - 1);
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(row));
        for (int i = 0; i < countH; ++i)
            segments[i] =
                static_cast<char>(SegmentClassOf(line[std::clamp(xo + SampleOffset(i, scale), 0, width - 1)]));
        m_window.SetCrosshairSegmentsH(segments);
        SegmentsHRow = point.y();
    }
}

void CaptureGuidelines::HideGuidelines()
{
    SetAimCursor(false);
    if (!GuidelinesShown)
        return;
    GuidelinesShown = false;
    m_window.SetGuidelines({}, {});
    ClearCrosshair();
}

bool CaptureGuidelines::TryResolveAimPoint(QPoint& point) const
{
    if (AimPoint) {
        point = *AimPoint;
        return true;
    }
    return GetCursorPos && GetCursorPos(point);
}

void CaptureGuidelines::SetAimCursor(bool on)
{
    const bool wasOn = AimCursorOn;
    AimCursorOn = on;
    if (on) {
        m_window.SetOverlayCursor(Qt::BlankCursor);
        return;
    }
    if (wasOn && !FootprintVisible && m_window.OverlayCursor() == Qt::BlankCursor)
        m_window.SetOverlayCursor(std::nullopt);
}

void CaptureGuidelines::RequestGuidelinesUpdate()
{
    if (GuidelineRequestPending || !m_alive)
        return;
    GuidelineRequestPending = true;
    const int id = ++GuidelineRequestId;
    const QPointer<QObject> alive(m_alive.get());
    m_window.RequestAnimationFrame([this, alive, id] {
        if (!alive || !GuidelineRequestPending || id != GuidelineRequestId)
            return;
        GuidelineRequestPending = false;
        if (m_state.LongScrollStarted || !m_window.IsOverlayVisible())
            return;
        UpdateGuidelines();
    });
}

void CaptureGuidelines::ArmGuidelineWatchdog()
{
    if (GuidelineWatchdogArmed || !m_alive)
        return;
    GuidelineWatchdogArmed = true;
    if (!m_watchdog) {
        m_watchdog = std::make_unique<QTimer>();
        m_watchdog->setSingleShot(true);
        m_watchdog->setInterval(AltWatchdogMs);
        QObject::connect(m_watchdog.get(), &QTimer::timeout, m_alive.get(), [this] {
            GuidelineWatchdogArmed = false;
            if (GuidelinesShown && m_window.IsOverlayVisible())
                UpdateGuidelines();
        });
    }
    m_watchdog->start();
}

void CaptureGuidelines::OnWindowClosed()
{
    if (m_watchdog)
        m_watchdog->stop();
    // The watchdog's slot and the frame requests go with their context.
    m_alive.reset();
    GuidelineWatchdogArmed = false;
    GuidelineRequestPending = false;
}

void CaptureGuidelines::UpdateBrushPointerFootprint()
{
    const std::optional<double> diameter =
        FootprintVisible && FootprintDiameter ? FootprintDiameter() : std::optional<double>();
    if (diameter)
        m_window.SetPointerFootprint(FootprintPoint, *diameter);
    else
        m_window.SetPointerFootprint(std::nullopt, 0);
}

void CaptureGuidelines::LogCrosshairSummary() const
{
    if (!AppLogger::IsVerbose() || CrosshairFlushes == 0)
        return;
    AppLogger::Debug(QStringLiteral("PERF 十字准星: flushes=") + QString::number(CrosshairFlushes) +
                     QStringLiteral(" avg=") + Ms(CrosshairFlushTotal / CrosshairFlushes) + QStringLiteral("ms max=") +
                     Ms(CrosshairFlushMax) + QStringLiteral("ms maxGap=") + Ms(CrosshairMaxGap) + QStringLiteral("ms"));
}

} // namespace Ostrane::Services
