#include "windows/recording/RecordControlBarPlacement.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "platform/monitors/MonitorHelper.h"
#include "windows/recording/RecBlink.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Ostrane::Windows {

namespace {

int Saturate(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 Right(const QRect& rect)
{
    return qint64(rect.x()) + rect.width();
}

qint64 Bottom(const QRect& rect)
{
    return qint64(rect.y()) + rect.height();
}

// Left and top inclusive, right and bottom exclusive.
bool Within(qint64 value, qint64 from, qint64 to)
{
    return value >= from && value < to;
}

} // namespace

Platform::MonitorAndWorkArea RecordControlBarPlacement::MonitorOfRegion(const QRect& region)
{
    return Platform::MonitorHelper::GetMonitorAndWorkAreaForRegion(region);
}

RecordControlBarPlacement::RecordControlBarPlacement(Clock clock, MonitorLookup monitors)
    : m_clock(clock ? std::move(clock) : Clock(&RecBlink::TickCount))
    , m_monitors(std::move(monitors))
{}

void RecordControlBarPlacement::SetRegion(const QRect& selection, const QRect& virtualScreen, double scale)
{
    m_selection = selection;
    m_virtualScreen = virtualScreen;
    m_scale = scale > 0 ? scale : 1.0;
}

int RecordControlBarPlacement::Pixels(double dip) const
{
    return Core::SaturatingRoundToInt(dip * m_scale);
}

std::optional<RecordControlBarPlacement::Decision> RecordControlBarPlacement::Repin(const Measure& measure)
{
    if (m_finishing || m_userMoved || m_virtualScreen.width() < 1 || m_selection.width() < 1)
        return std::nullopt;
    const qint64 plateRight = Pixels(ShadowInset.left() + measure.PlateWidth);
    const qint64 plateBottom = Pixels(measure.Root.height() - ShadowInset.bottom());
    const qint64 plateTop = Pixels(ShadowInset.top());
    const qint64 one = Pixels(1);
    const qint64 gap = Pixels(10);

    const qint64 x = std::max(Right(m_selection) + one - plateRight, qint64(m_virtualScreen.x()));
    qint64 y = Bottom(m_selection) + one + gap - plateTop;
    const qint64 lowest = std::max(Bottom(m_virtualScreen) - plateBottom, qint64(m_virtualScreen.y()));
    if (y + plateBottom > Bottom(m_virtualScreen)) {
        const qint64 above = m_selection.y() - one - gap - plateBottom;
        y = above + plateTop >= m_virtualScreen.y() ? above : lowest;
    }
    if (y == lowest && ComputeDockLayout(measure))
        return Decision{DockPosition(), true, false};
    m_docked = false;
    return Decision{QPoint(Saturate(x), Saturate(y)), false, y == lowest};
}

bool RecordControlBarPlacement::ComputeDockLayout(const Measure& measure)
{
    const Platform::MonitorAndWorkArea found = m_monitors(m_selection);
    const QRect& monitor = found.Monitor;
    const QRect& work = found.WorkArea;
    if (monitor.width() <= 0 || monitor.height() <= 0)
        return false;
    const qint64 windowWidth = Pixels(measure.Root.width());
    const qint64 plateTop = Pixels(ShadowInset.top());
    const qint64 plateBottom = Pixels(measure.Root.height() - ShadowInset.bottom());
    const qint64 plateHeight = Pixels(measure.PlateHeight);
    const qint64 peek = Pixels(6);
    const qint64 margin = Pixels(8);

    m_dockAtTop = monitor.y() < work.y() && Bottom(work) >= Bottom(monitor);
    const qint64 x = monitor.x() + (monitor.width() - windowWidth) / 2;
    qint64 hiddenY = 0;
    qint64 shownY = 0;
    if (m_dockAtTop) {
        hiddenY = monitor.y() + peek - (plateHeight + plateTop);
        shownY = work.y() + margin - plateTop;
    } else {
        hiddenY = Bottom(monitor) - peek - plateTop;
        shownY = Bottom(work) - margin - plateBottom;
    }
    m_hiddenPos = QPoint(Saturate(x), Saturate(hiddenY));
    m_revealedPos = QPoint(Saturate(x), Saturate(shownY));
    m_dockMonitor = monitor;
    if (m_docked)
        return true;
    m_docked = true;
    m_dockRevealed = true;
    m_revealFraction = 1.0;
    m_revealGraceUntil = m_clock() + RevealGraceMs;
    m_leaveSince = -1;
    Core::AppLogger::Info(QStringLiteral("RecordControlBar: 选区 ") + QString::number(m_selection.width()) +
                          QStringLiteral("×") + QString::number(m_selection.height()) +
                          QStringLiteral(" 上下无余量，控制条改为收边自动隐藏（") +
                          (m_dockAtTop ? QStringLiteral("上") : QStringLiteral("下")) + QStringLiteral("边）"));
    return true;
}

QPoint RecordControlBarPlacement::DockPosition() const
{
    const double t = m_revealFraction;
    const double f = t * t * (3 - 2 * t);
    const auto along = [f](int hidden, int shown) {
        return Core::SaturatingRoundToInt(hidden + (double(shown) - hidden) * f);
    };
    return QPoint(along(m_hiddenPos.x(), m_revealedPos.x()), along(m_hiddenPos.y(), m_revealedPos.y()));
}

bool RecordControlBarPlacement::PollDock(const PollInput& input)
{
    if (m_finishing || !m_docked || !input.WindowVisible || !input.Cursor)
        return false;
    const QPoint cursor = *input.Cursor;
    const qint64 now = m_clock();
    const qint64 width = Pixels(input.WindowSize.width());
    const qint64 height = Pixels(input.WindowSize.height());
    const qint64 grow = Pixels(24);
    const bool hover = Within(cursor.x(), qint64(m_revealedPos.x()) - grow, qint64(m_revealedPos.x()) + width + grow) &&
                       Within(cursor.y(), qint64(m_revealedPos.y()) - grow, qint64(m_revealedPos.y()) + height + grow);
    const qint64 reach = Pixels(40);
    const qint64 edge = Pixels(14);
    const bool nearX =
        Within(cursor.x(), qint64(m_revealedPos.x()) - reach, qint64(m_revealedPos.x()) + width + reach) &&
        Within(cursor.x(), m_dockMonitor.x(), Right(m_dockMonitor));
    const bool nearY =
        m_dockAtTop ? cursor.y() < qint64(m_dockMonitor.y()) + edge : cursor.y() >= Bottom(m_dockMonitor) - edge;
    const bool nearEdge = nearX && nearY;
    const bool keep = input.PopupOpen || (m_dockRevealed && hover && input.LeftButtonDown) || now < m_revealGraceUntil;
    const bool want = nearEdge || (m_dockRevealed && hover);
    if (keep || want) {
        m_leaveSince = -1;
        return !m_dockRevealed && SetDockRevealed(true);
    }
    if (!m_dockRevealed)
        return false;
    if (m_leaveSince < 0)
        m_leaveSince = now;
    return now - m_leaveSince >= HideDelayMs && SetDockRevealed(false);
}

bool RecordControlBarPlacement::SetDockRevealed(bool shown)
{
    if (m_finishing)
        return false;
    m_dockRevealed = shown;
    m_leaveSince = -1;
    return true;
}

RecordControlBarPlacement::SlideStep RecordControlBarPlacement::RevealTick()
{
    const double target = m_dockRevealed ? 1.0 : 0.0;
    m_revealFraction = target > m_revealFraction ? std::min(target, m_revealFraction + RevealStep)
                                                 : std::max(target, m_revealFraction - RevealStep);
    return SlideStep{DockPosition(), std::abs(m_revealFraction - target) < 0.000001};
}

} // namespace Ostrane::Windows
