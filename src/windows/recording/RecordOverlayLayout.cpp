#include "windows/recording/RecordOverlayLayout.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ostrane::Windows {

namespace {

QString ShortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// To the nearest integer, halves to even.
double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

} // namespace

int RecordOverlayLayout::ClampCountdownSeconds(int seconds)
{
    return std::clamp(seconds, 1, MaxCountdownSeconds);
}

QString RecordOverlayLayout::CountdownArcData(double fraction)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    if (f >= 1)
        return QStringLiteral("M 60,8 A 52,52 0 0 1 60,112 A 52,52 0 0 1 60,8");
    if (f <= 0)
        return QStringLiteral("M 0,0");
    const double a = 2 * std::numbers::pi * f;
    return QStringLiteral("M 60,8 A 52,52 0 %1 1 %2,%3")
        .arg(a > std::numbers::pi ? 1 : 0)
        .arg(ShortestNumber(60 + 52 * std::sin(a)), ShortestNumber(60 - 52 * std::cos(a)));
}

QString RecordOverlayLayout::CountdownText(int leftMs)
{
    return QString::number((std::max(0, leftMs) + 999) / 1000);
}

QRectF RecordOverlayLayout::FrameRect(const QRectF& s, double t)
{
    const double out = t + 1;
    return QRectF(s.x() - out, s.y() - out, s.width() + 2 * out, s.height() + 2 * out);
}

QPointF RecordOverlayLayout::CountdownPillPosition(const QRectF& s, const QSizeF& pill)
{
    return QPointF(std::max(2.0, s.x() + (s.width() - pill.width()) / 2),
                   std::max(2.0, s.y() + (s.height() - pill.height()) / 2));
}

QPointF RecordOverlayLayout::BadgePosition(const QRectF& s, const QSizeF& badge, double rootHeight)
{
    double top = s.y() - badge.height() - 8;
    double left = 0;
    if (top >= 2) {
        left = s.x() + s.width() - badge.width() + 1;
    } else {
        top = s.y() + s.height() + 8;
        left = s.x() + 8;
        if (top + badge.height() > rootHeight - 2)
            top = s.y() + 8;
    }
    return QPointF(std::max(2.0, left), top);
}

QPointF RecordOverlayLayout::ToastPosition(const QRectF& s, const QSizeF& toast)
{
    const double left = s.x() + (s.width() - toast.width()) / 2;
    double top = s.y() - toast.height() - 12;
    top = top < 0 ? s.y() + 8 : std::max(4.0, top);
    return QPointF(left, top);
}

RecordOverlayLayout::PreviewHole RecordOverlayLayout::PreviewMaskHole(const QRectF& plate, double cardScale,
                                                                      double plateRadius, QPoint card, QPoint overlay,
                                                                      double overlayScale, const QSizeF& size)
{
    PreviewHole result;
    if (plate.width() <= 0 || plate.height() <= 0)
        return result;
    const double s = cardScale > 0 ? cardScale : 1.0;
    const double k = overlayScale > 0 ? overlayScale : 1.0;
    const double x = (RoundHalfEven(s * plate.x()) + card.x() - overlay.x()) / k;
    const double y = (RoundHalfEven(s * plate.y()) + card.y() - overlay.y()) / k;
    const double w = RoundHalfEven(s * plate.width()) / k;
    const double h = RoundHalfEven(s * plate.height()) / k;
    result.Hole = QRectF(x, y, w, h);
    const bool offScreen = x + w <= 0 || y + h <= 0 || x >= size.width() || y >= size.height();
    const bool coversAll = x <= 1 && y <= 1 && x + w >= size.width() - 2 && y + h >= size.height() - 2;
    result.Visible = !offScreen && !coversAll;
    result.Radius = std::min(s * plateRadius / k, std::min(w, h) / 2);
    return result;
}

} // namespace Ostrane::Windows
