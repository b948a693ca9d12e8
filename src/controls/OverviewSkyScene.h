#pragma once

#include "services/weather/WeatherScene.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

namespace Ostrane::Controls {

// What the sky is drawn from, apart from the scene and the time.
struct SkyProperties
{
    QString Period = QStringLiteral("Day");
    bool IsAnimated = false;
    Services::WeatherScene Scene = Services::WeatherScene::Clear;
    double WindKmh = 0;
    double CloudPercent = 15;
    double Precipitation = 0;
};

enum class SkyLayerKind
{
    // Rect filled with a gradient: Part at offsets 0 and 0.45, EndPart at 1.
    Gradient,
    // Rect filled with Part as an ellipse.
    Ellipse,
    // Line stroked with a pen of Part and PenWidth.
    Line,
    // *Geometry filled with Part through Transform.
    Path,
};

// One drawing step of the sky. Parts name theme colours (see ColorKey);
// opacity is the product of every opacity pushed around it.
struct SkyLayer
{
    SkyLayerKind Kind = SkyLayerKind::Ellipse;
    QString Part;
    QString EndPart;
    QRectF Rect;
    QLineF Line;
    const QPainterPath* Geometry = nullptr;
    QTransform Transform;
    double PenWidth = 0;
    double Opacity = 1;
    std::optional<QRectF> Clip;
};

// Lists the layers of the sky for a size and the motion time t, so that the
// drawing can be checked without pixels.
class OverviewSkyScene
{
public:
    OverviewSkyScene() = delete;

    static constexpr double FadeSeconds = 0.8;

    // The moon and the cloud, parsed once.
    static const QPainterPath& MoonGeometry();
    static const QPainterPath& CloudGeometry();

    static QString ColorKey(const QString& part) { return QStringLiteral("OztSky%1Color").arg(part); }

    // One sky for scene at time t.
    static QList<SkyLayer> DrawSky(const SkyProperties& properties, Services::WeatherScene scene, const QSizeF& size,
                                   double t);
    // A whole frame: the previous scene fading into properties.Scene while
    // animated, less than 0.8 s after transitionStart.
    static QList<SkyLayer> Frame(const SkyProperties& properties, Services::WeatherScene previousScene,
                                 double transitionStart, const QSizeF& size, double t);
    // The opacity of the new scene in a frame: 1 means no fade.
    static double FadeOf(bool isAnimated, double transitionStart, double t);
};

} // namespace Ostrane::Controls
