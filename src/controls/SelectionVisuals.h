#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

namespace Ostrane::Controls {

// Drawing helpers of the selection shared by the capture overlay's layer,
// the recording overlay and the video sticker: the dim mask, the border pen
// and the even-odd mask geometry with a rounded hole. Lengths are DIP.
class SelectionVisuals
{
public:
    static constexpr QRgb MaskArgb = 0x60000000;
    static constexpr double MiterLimit = 10;
    static constexpr double BorderDash = 12;
    static constexpr double BorderGap = 6;

    SelectionVisuals() = delete;

    static const QBrush& MaskBrush();

    // None for a thickness <= 0. An alpha of 0 in argb counts as opaque.
    static std::optional<QPen> BuildBorderPen(const QString& style, QRgb argb, int thickness);
    // Empty for "Solid" in any letter case, else 12 on, 6 off.
    static QVector<qreal> BuildBorderDash(const QString& style, double thickness);
    // Qt measures dashes in pen widths.
    static QVector<qreal> DashMultiples(double dash, double gap, double thickness);

    // The rectangle (0, 0, width, height) with the outline moved by the
    // offset as a hole (when it has more than two points), even-odd.
    static QPainterPath BuildMaskGeometry(const QPolygonF& outline, double offsetX, double offsetY, double width,
                                          double height);
    static QPainterPath BuildRectMaskGeometry(const QRectF& rect, double width, double height, double radius);
    static QPainterPath BuildRoundedOutline(const QRectF& rect, double radius);

    // A pen with Qt's defaults replaced by flat caps, mitred joins and the
    // mitre limit 10.
    static QPen FlatPen(const QBrush& brush, double width);
};

} // namespace Ostrane::Controls
