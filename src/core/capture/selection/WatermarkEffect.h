#pragma once

#include "core/capture/selection/WatermarkConfig.h"
#include "core/capture/selection/WatermarkPosition.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class QPainter;

namespace Ostrane::Core::Capture {

// Paints a text watermark: one copy at an anchor, or copies tiled over the
// whole surface on a lattice turned by 45 degrees. The layout functions let
// a live preview place its copies exactly where the final image has them.
// Stateless; any thread.
class WatermarkEffect
{
public:
    // Keeps huge surfaces with tiny text from exploding the drawing time.
    static constexpr int MaxTiles = 4000;
    static inline const QString FontFamily = QStringLiteral("Microsoft YaHei UI");

    WatermarkEffect() = delete;

    static QString DisplayName(WatermarkPosition position);
    // The stored member name ("BottomRight"); a value outside the table
    // gives its number as text.
    static QString MemberName(WatermarkPosition position);
    // Member names, ignoring case, not trimmed.
    static std::optional<WatermarkPosition> TryParsePosition(const QString& text);

    static QPointF AnchorOriginOf(WatermarkPosition position, float surfaceWidth, float surfaceHeight, float textWidth,
                                  float textHeight);
    static QList<QPointF> TileCenters(float surfaceWidth, float surfaceHeight, float textWidth, float textHeight,
                                      int spacingPercent);

    // The text colour with the opacity applied.
    static QRgb TextColorOf(const WatermarkConfig& config);

    static void Apply(QImage& bitmap, const WatermarkConfig& config);
    static void Draw(QPainter& painter, float width, float height, const WatermarkConfig& config);
};

} // namespace Ostrane::Core::Capture
