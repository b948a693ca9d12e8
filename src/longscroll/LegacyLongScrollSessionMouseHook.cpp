#include "longscroll/LegacyLongScrollSession.h"
#include "longscroll/LongScrollLogText.h"

#include "base/logging/AppLogger.h"
#include "longscroll/LongScrollMouseHook.h"
#include "platform/native/NativeMethods.h"

#include <QRect>

#include <algorithm>

namespace Ostrane::LongScroll {
namespace {

using Core::AppLogger;
using Platform::MouseHookEvent;

constexpr int WheelSourceHorizontal = 1;
constexpr int WheelSourceShift = 2;
constexpr int WheelSourceVertical = 3;
constexpr qint64 WheelHintMs = 350;
constexpr qint64 DragHintMs = 900;
constexpr int WheelBandPx = 300;
constexpr int DragDeadZonePx = 3;

QString Point(const QPoint& point)
{
    return QLatin1Char('(') + QString::number(point.x()) + QLatin1Char(',') + QString::number(point.y()) +
           QLatin1Char(')');
}

// The capture region grown on every side: where the wheel counts as over it.
QRect WheelArea(const QRect& region)
{
    return QRect(region.left() - WheelBandPx, region.top() - WheelBandPx, region.width() + 2 * WheelBandPx,
                 region.height() + 2 * WheelBandPx);
}

} // namespace

void LegacyLongScrollSession::InstallMouseHook()
{
    try {
        if (m_mouseHook) {
            AppLogger::Info(QStringLiteral("LongScroll.MouseHook: install skipped; already installed. handle=") +
                            QString::number(m_mouseHook->Handle()));
            return;
        }
        LongScrollMouseHook::Callbacks callbacks;
        callbacks.OnEvent = [this](const MouseHookEvent& event) { HookMouseProc(event); };
        callbacks.LimitHolds = [this] {
            return m_running.load() && (m_maximumReached.load() || CanvasLength() >= m_options.MaxAlongLengthPx());
        };
        callbacks.BlockRefused = [this](quint32 code) {
            AppLogger::Warn(QStringLiteral("LongScroll.MouseHook: wheel block unavailable. x11=") +
                            QString::number(code) + QStringLiteral(", axis=") + ScrollAxisName(m_options.Axis) +
                            QStringLiteral(", processIntegrityMayBlockInput=False"));
        };
        LongScrollMouseHook::InstallResult installed =
            LongScrollMouseHook::Install(WheelArea(m_captureRect), std::move(callbacks));
        if (!installed.Hook) {
            AppLogger::Warn(QStringLiteral("LongScroll.MouseHook: install failed. win32=") + installed.Error +
                            QStringLiteral(", axis=") + ScrollAxisName(m_options.Axis) +
                            QStringLiteral(", processIntegrityMayBlockInput=False"));
            return;
        }
        m_mouseHook = std::move(installed.Hook);
        AppLogger::Info(QStringLiteral("LongScroll.MouseHook: installed. handle=") +
                        QString::number(m_mouseHook->Handle()) + QStringLiteral(", axis=") +
                        ScrollAxisName(m_options.Axis) +
                        QStringLiteral(", horizontalSources=HWHEEL|ShiftWheel|ScrollbarDrag"));
    } catch (const std::exception& exception) {
        m_mouseHook.reset();
        AppLogger::Warn(QStringLiteral("LongScroll.MouseHook: install exception: ") +
                        QString::fromUtf8(exception.what()));
    }
}

void LegacyLongScrollSession::UninstallMouseHook()
{
    try {
        if (m_mouseHook) {
            const quintptr handle = m_mouseHook->Handle();
            m_mouseHook.reset();
            AppLogger::Info(QStringLiteral("LongScroll.MouseHook: uninstalled=True, handle=") +
                            QString::number(handle));
        }
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LongScroll.MouseHook: uninstall exception: ") +
                        QString::fromUtf8(exception.what()));
    }
    m_scrollbarDragActive = 0;
    m_scrollbarDragDirection = 0;
    m_lastScrollbarDragTime = 0;
}

bool LegacyLongScrollSession::IsMouseHookInstalled() const
{
    return m_mouseHook != nullptr;
}

bool LegacyLongScrollSession::IsWheelBlocked() const
{
    return m_mouseHook && m_mouseHook->IsWheelBlocked();
}

int LegacyLongScrollSession::SwallowedWheels() const
{
    return m_mouseHook ? m_mouseHook->SwallowedWheels() : 0;
}

bool LegacyLongScrollSession::HookMouseProc(const MouseHookEvent& event)
{
    try {
        if (!m_running.load())
            return false;
        const bool horizontal = m_options.Axis == ScrollAxis::Horizontal;
        if (horizontal) {
            if (m_manualOffsetActive.load() && event.Message == MouseHookEvent::WmMouseMove)
                m_scrollbarDragActive = 0;
            else
                HandleHorizontalScrollbarDragMessage(event.Message, event.Point);
        }
        if (event.Message != MouseHookEvent::WmMouseWheel && event.Message != MouseHookEvent::WmMouseHWheel)
            return false;
        // Read for the wheel only: each read is a round trip to the server.
        const bool shift = m_environment.ShiftDown
                               ? m_environment.ShiftDown()
                               : (Platform::NativeMethods::GetAsyncKeyState(Platform::NativeMethods::VkShift) &
                                  Platform::NativeMethods::KeyDownBit) != 0;

        const int delta = static_cast<qint16>(event.MouseData >> 16);
        const bool inside = WheelArea(m_captureRect).contains(event.Point);
        const bool hwheel = event.Message == MouseHookEvent::WmMouseHWheel;
        const int source = hwheel ? WheelSourceHorizontal : shift ? WheelSourceShift : WheelSourceVertical;
        const bool limit = m_maximumReached.load() || CanvasLength() >= m_options.MaxAlongLengthPx();
        const int count = ++m_hookLogCount;
        if (Thinned(count, 8, 50))
            AppLogger::Info(QStringLiteral("LegacyLongScrollSession.HookMouseProc: axis=") +
                            ScrollAxisName(m_options.Axis) + QStringLiteral(", source=") +
                            (hwheel  ? QStringLiteral("HWHEEL")
                             : shift ? QStringLiteral("ShiftWheel")
                                     : QStringLiteral("Wheel")) +
                            QStringLiteral(", injected=") + BoolText(event.IsInjected()) +
                            QStringLiteral(", lowerIntegrityInjected=False, delta=") + QString::number(delta) +
                            QStringLiteral(", pt=") + Point(event.Point) + QStringLiteral(", inside=") +
                            BoolText(inside) + QStringLiteral(", max=") + BoolText(m_maximumReached.load()) +
                            QStringLiteral(", total=") + QString::number(CanvasLength()));

        if (delta != 0) {
            // The wheel towards the user, or to the right, moves the page on.
            const int direction = horizontal && hwheel ? (delta > 0 ? 1 : -1) : (delta < 0 ? 1 : -1);
            m_recentWheelDirection = direction;
            m_recentWheelSource = source;
            m_lastWheelTime = m_environment.Clock.Now();
            m_identicalFrames = 0;
        }
        if (inside && limit) {
            ShowMaxHeightNotice();
            return true;
        }
        return false;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("LongScroll.MouseHook callback exception: ") +
                        QString::fromUtf8(exception.what()));
        return false;
    }
}

bool LegacyLongScrollSession::IsHorizontalScrollbarBandPoint(int x, int y) const
{
    if (m_options.Axis != ScrollAxis::Horizontal)
        return false;
    const qint64 size = m_barRectSize.load();
    if (size != 0) {
        const qint64 topLeft = m_barRectTopLeft.load();
        const QRect bar(int(topLeft >> 32), int(qint32(topLeft)), int(size >> 32), int(qint32(size)));
        if (x >= bar.left() && x < bar.left() + bar.width() && y >= bar.top() && y < bar.top() + bar.height())
            return false;
    }
    const QRect& region = m_captureRect;
    const int bandX = std::clamp(region.width() / 24, 16, 48);
    if (x < region.left() - bandX || x > region.left() + region.width() + bandX)
        return false;
    const int bandY = std::clamp(region.height() / 12, 24, 64);
    const int bottom = region.top() + region.height();
    return bottom - bandY <= y && y <= bottom + 36;
}

void LegacyLongScrollSession::HandleHorizontalScrollbarDragMessage(quint32 message, const QPoint& point)
{
    if (m_options.Axis != ScrollAxis::Horizontal)
        return;
    switch (message) {
    case MouseHookEvent::WmLButtonDown: {
        if (!IsHorizontalScrollbarBandPoint(point.x(), point.y()))
            return;
        m_scrollbarDragActive = 1;
        m_scrollbarDragLastX = point.x();
        m_scrollbarDragDirection = 0;
        m_lastScrollbarDragTime = 0;
        const int count = ++m_dragLogCount;
        if (Thinned(count, 8, 25))
            AppLogger::Info(QStringLiteral("LongScroll.ScrollbarDrag: phase=start, pt=") + Point(point) +
                            QStringLiteral(", bandBottom=") +
                            QString::number(m_captureRect.top() + m_captureRect.height()));
        return;
    }
    case MouseHookEvent::WmMouseMove: {
        if (!m_scrollbarDragActive.load())
            return;
        const int dx = point.x() - m_scrollbarDragLastX.exchange(point.x());
        // Small moves are dropped, not summed.
        if (std::abs(dx) < DragDeadZonePx)
            return;
        const int direction = dx < 0 ? -1 : 1;
        m_scrollbarDragDirection = direction;
        m_lastScrollbarDragTime = m_environment.Clock.Now();
        m_identicalFrames = 0;
        const int count = ++m_dragLogCount;
        if (Thinned(count, 8, 25))
            AppLogger::Info(QStringLiteral("LongScroll.ScrollbarDrag: phase=move, source=BottomBand, direction=") +
                            (direction < 0 ? QStringLiteral("Leading") : QStringLiteral("Trailing")) +
                            QStringLiteral(", pointerDx=") + QString::number(dx) +
                            QStringLiteral(", usedAsPixelDelta=False"));
        return;
    }
    case MouseHookEvent::WmLButtonUp: {
        if (!m_scrollbarDragActive.exchange(0))
            return;
        const int direction = m_scrollbarDragDirection.load();
        AppLogger::Info(QStringLiteral("LongScroll.ScrollbarDrag: phase=end, recentDirection=") +
                        (direction < 0   ? QStringLiteral("Leading")
                         : direction > 0 ? QStringLiteral("Trailing")
                                         : QStringLiteral("None")) +
                        QStringLiteral(", pt=") + Point(point));
        return;
    }
    default:
        return;
    }
}

int LegacyLongScrollSession::GetRecentWheelDirection(QString& source) const
{
    source = QStringLiteral("None");
    const int direction = m_recentWheelDirection.load();
    const qint64 at = m_lastWheelTime.load();
    if (direction == 0 || at <= 0)
        return 0;
    const qint64 age = m_environment.Clock.ElapsedMs(at, m_environment.Clock.Now());
    if (age < 0 || age > WheelHintMs)
        return 0;
    switch (m_recentWheelSource.load()) {
    case WheelSourceHorizontal:
        source = QStringLiteral("HorizontalWheel");
        break;
    case WheelSourceShift:
        source = QStringLiteral("ShiftWheel");
        break;
    case WheelSourceVertical:
        source = QStringLiteral("VerticalWheel");
        break;
    default:
        source = QStringLiteral("Wheel");
        break;
    }
    return direction;
}

int LegacyLongScrollSession::GetRecentHorizontalScrollbarDragDirection() const
{
    const int direction = m_scrollbarDragDirection.load();
    const qint64 at = m_lastScrollbarDragTime.load();
    if (direction == 0 || at <= 0)
        return 0;
    const qint64 age = m_environment.Clock.ElapsedMs(at, m_environment.Clock.Now());
    return age >= 0 && age <= DragHintMs ? direction : 0;
}

} // namespace Ostrane::LongScroll
