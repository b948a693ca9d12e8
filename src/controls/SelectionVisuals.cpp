#include "controls/SelectionVisuals.h"

#include "core/capture/selection/SuperellipseCorners.h"

namespace Ostrane::Controls {

using Core::Capture::SuperellipseCorners;

const QBrush& SelectionVisuals::MaskBrush()
{
    static const QBrush brush(QColor::fromRgba(MaskArgb));
    return brush;
}

QPen SelectionVisuals::FlatPen(const QBrush& brush, double width)
{
    QPen pen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(MiterLimit);
    return pen;
}

std::optional<QPen> SelectionVisuals::BuildBorderPen(const QString& style, QRgb argb, int thickness)
{
    if (thickness <= 0)
        return std::nullopt;
    if (qAlpha(argb) == 0)
        argb |= 0xFF000000u;
    QPen pen = FlatPen(QBrush(QColor::fromRgba(argb)), thickness);
    const QVector<qreal> dashes = BuildBorderDash(style, thickness);
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return pen;
}

QVector<qreal> SelectionVisuals::BuildBorderDash(const QString& style, double thickness)
{
    if (style.compare(QStringLiteral("Solid"), Qt::CaseInsensitive) == 0)
        return {};
    return DashMultiples(BorderDash, BorderGap, thickness);
}

QVector<qreal> SelectionVisuals::DashMultiples(double dash, double gap, double thickness)
{
    return {dash / thickness, gap / thickness};
}

QPainterPath SelectionVisuals::BuildMaskGeometry(const QPolygonF& outline, double offsetX, double offsetY, double width,
                                                 double height)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(0, 0, width, height));
    if (outline.size() > 2)
        path.addPolygon(outline.translated(offsetX, offsetY));
    path.closeSubpath();
    return path;
}

QPainterPath SelectionVisuals::BuildRectMaskGeometry(const QRectF& rect, double width, double height, double radius)
{
    return BuildMaskGeometry(SuperellipseCorners::BuildOutline(rect, static_cast<float>(radius)), 0, 0, width, height);
}

QPainterPath SelectionVisuals::BuildRoundedOutline(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const QPolygonF outline = SuperellipseCorners::BuildOutline(rect, static_cast<float>(radius));
    if (!outline.isEmpty()) {
        path.addPolygon(outline);
        path.closeSubpath();
    }
    return path;
}

} // namespace Ostrane::Controls
