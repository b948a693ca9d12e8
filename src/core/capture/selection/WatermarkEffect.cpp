#include "core/capture/selection/WatermarkEffect.h"

#include "base/util/Numeric.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace Ostrane::Core::Capture {

namespace {

struct PositionName
{
    WatermarkPosition Position;
    const char16_t* MemberName;
    const char16_t* DisplayName;
};

constexpr std::array<PositionName, 8> Positions{{
    {WatermarkPosition::Tile, u"Tile", u"平铺"},
    {WatermarkPosition::BottomRight, u"BottomRight", u"右下角"},
    {WatermarkPosition::BottomLeft, u"BottomLeft", u"左下角"},
    {WatermarkPosition::TopRight, u"TopRight", u"右上角"},
    {WatermarkPosition::TopLeft, u"TopLeft", u"左上角"},
    {WatermarkPosition::TopCenter, u"TopCenter", u"顶部居中"},
    {WatermarkPosition::BottomCenter, u"BottomCenter", u"底部居中"},
    {WatermarkPosition::Center, u"Center", u"居中"},
}};

constexpr double TwoSqrtTwo = 2.8284271247461903;

QFont WatermarkFont(const WatermarkConfig& config)
{
    QFont font(WatermarkEffect::FontFamily);
    font.setBold(true);
    font.setPixelSize(std::max(1, config.FontSize));
    return font;
}

void DrawTextAt(QPainter& painter, const QPointF& topLeft, const QString& text)
{
    // Anchored at the box's top-left, never wrapped or clipped.
    painter.drawText(QRectF(topLeft, QSizeF(0, 0)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

} // namespace

QString WatermarkEffect::DisplayName(WatermarkPosition position)
{
    for (const PositionName& entry : Positions) {
        if (entry.Position == position)
            return QString::fromUtf16(entry.DisplayName);
    }
    return u"居中"_qs;
}

QString WatermarkEffect::MemberName(WatermarkPosition position)
{
    for (const PositionName& entry : Positions) {
        if (entry.Position == position)
            return QString::fromUtf16(entry.MemberName);
    }
    return QString::number(static_cast<int>(position));
}

std::optional<WatermarkPosition> WatermarkEffect::TryParsePosition(const QString& text)
{
    for (const PositionName& entry : Positions) {
        if (text.compare(QString::fromUtf16(entry.MemberName), Qt::CaseInsensitive) == 0)
            return entry.Position;
    }
    return std::nullopt;
}

QPointF WatermarkEffect::AnchorOriginOf(WatermarkPosition position, float surfaceWidth, float surfaceHeight,
                                        float textWidth, float textHeight)
{
    const auto margin = static_cast<float>(RoundHalfEven(textHeight));
    float x = (surfaceWidth - textWidth) / 2.0f;
    float y = (surfaceHeight - textHeight) / 2.0f;
    switch (position) {
    case WatermarkPosition::BottomRight:
    case WatermarkPosition::TopRight:
        x = surfaceWidth - margin - textWidth;
        break;
    case WatermarkPosition::BottomLeft:
    case WatermarkPosition::TopLeft:
        x = margin;
        break;
    default:
        break;
    }
    switch (position) {
    case WatermarkPosition::BottomRight:
    case WatermarkPosition::BottomLeft:
    case WatermarkPosition::BottomCenter:
        y = surfaceHeight - margin - textHeight;
        break;
    case WatermarkPosition::TopRight:
    case WatermarkPosition::TopLeft:
    case WatermarkPosition::TopCenter:
        y = margin;
        break;
    default:
        break;
    }
    return {x, y};
}

QList<QPointF> WatermarkEffect::TileCenters(float surfaceWidth, float surfaceHeight, float textWidth, float textHeight,
                                            int spacingPercent)
{
    if (!(surfaceWidth > 0) || !(surfaceHeight > 0) || !(textWidth > 0) || !(textHeight > 0))
        return {};
    const double W = surfaceWidth, H = surfaceHeight;
    // Half extent of a square lattice that still covers the surface once turned.
    const double f = (W + H) / TwoSqrtTwo;
    const double k = std::clamp(spacingPercent, 100, 1000) / 100.0;
    const double dy = std::max(1.0, k * textHeight);
    const double dx = std::max(1.0, k * textWidth);
    const auto rows = static_cast<qint64>(std::ceil(2.0 * f / dy));
    auto columns = static_cast<qint64>(std::ceil(2.0 * f / dx)) + 1;
    if (rows * columns > MaxTiles)
        columns = rows <= 1 ? MaxTiles : std::max<qint64>(1, MaxTiles / rows);

    const double angle = -M_PI / 4.0;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    QList<QPointF> centers;
    centers.reserve(rows * columns);
    for (qint64 i = 0; i < rows; ++i) {
        const double t = (static_cast<double>(i) + 0.5) * dy - f;
        const double shift = i % 2 == 1 ? dx / 2.0 : 0.0;
        for (qint64 j = 0; j < columns; ++j) {
            const double u = (static_cast<double>(j) + 0.5) * dx - f + shift;
            const auto x = static_cast<float>(W / 2.0 + u * cosA - t * sinA);
            const auto y = static_cast<float>(H / 2.0 + u * sinA + t * cosA);
            centers << QPointF(x, y);
        }
    }
    return centers;
}

QRgb WatermarkEffect::TextColorOf(const WatermarkConfig& config)
{
    const double scaled = qAlpha(config.ColorArgb) * std::clamp(config.Opacity, 5, 100) / 100.0;
    const int alpha = std::clamp(static_cast<int>(RoundHalfEven(scaled)), 0, 255);
    return qRgba(qRed(config.ColorArgb), qGreen(config.ColorArgb), qBlue(config.ColorArgb), alpha);
}

void WatermarkEffect::Apply(QImage& bitmap, const WatermarkConfig& config)
{
    if (bitmap.isNull() || config.Text.isEmpty())
        return;
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Draw(painter, static_cast<float>(bitmap.width()), static_cast<float>(bitmap.height()), config);
}

void WatermarkEffect::Draw(QPainter& painter, float width, float height, const WatermarkConfig& config)
{
    if (config.Text.isEmpty())
        return;
    const QFont font = WatermarkFont(config);
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(TextColorOf(config)));
    const auto textWidth = static_cast<float>(QFontMetricsF(font, painter.device()).horizontalAdvance(config.Text));
    // Layout uses the nominal size, not the measured line height, so the
    // preview and the final image agree whatever the font.
    const auto textHeight = static_cast<float>(config.FontSize);
    if (config.Position == WatermarkPosition::Tile) {
        for (const QPointF& center : TileCenters(width, height, textWidth, textHeight, config.Spacing)) {
            painter.save();
            painter.translate(center);
            painter.rotate(-45.0);
            DrawTextAt(painter, QPointF(-textWidth / 2.0f, -textHeight / 2.0f), config.Text);
            painter.restore();
        }
    } else {
        DrawTextAt(painter, AnchorOriginOf(config.Position, width, height, textWidth, textHeight), config.Text);
    }
    painter.restore();
}

} // namespace Ostrane::Core::Capture
