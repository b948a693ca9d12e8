#include "controls/OverviewSkyScene.h"

#include "controls/PathMarkup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ostrane::Controls {

namespace {

using Services::WeatherScene;

QPainterPath ParseOrEmpty(QStringView markup)
{
    return PathMarkup::Parse(markup).value_or(QPainterPath());
}

bool IsHeavy(WeatherScene scene)
{
    return scene == WeatherScene::Overcast || scene == WeatherScene::Fog || scene == WeatherScene::Rain ||
           scene == WeatherScene::Snow || scene == WeatherScene::Thunder;
}

QRectF Disc(double x, double y, double r)
{
    return QRectF(x - r, y - r, 2 * r, 2 * r);
}

double Fraction(double value)
{
    return value - std::floor(value);
}

// Collects layers under the current pushed opacity and clip.
class SkyLayers
{
public:
    explicit SkyLayers(double opacity)
        : m_opacity(opacity)
    {}

    void Gradient(const QRectF& rect, const QString& start, const QString& end)
    {
        SkyLayer layer = Make(SkyLayerKind::Gradient, start, 1);
        layer.EndPart = end;
        layer.Rect = rect;
        m_layers.append(layer);
    }

    void Ellipse(const QString& part, const QRectF& rect, double opacity)
    {
        SkyLayer layer = Make(SkyLayerKind::Ellipse, part, opacity);
        layer.Rect = rect;
        m_layers.append(layer);
    }

    void Line(const QString& part, double penWidth, const QLineF& line, double opacity)
    {
        SkyLayer layer = Make(SkyLayerKind::Line, part, opacity);
        layer.Line = line;
        layer.PenWidth = penWidth;
        m_layers.append(layer);
    }

    void Path(const QString& part, const QPainterPath& geometry, const QTransform& transform, double opacity)
    {
        SkyLayer layer = Make(SkyLayerKind::Path, part, opacity);
        layer.Geometry = &geometry;
        layer.Transform = transform;
        m_layers.append(layer);
    }

    void Cloud(const QString& part, double x, double y, double scale, double opacity)
    {
        QTransform transform;
        transform.translate(x, y);
        transform.scale(scale, scale);
        Path(part, OverviewSkyScene::CloudGeometry(), transform, opacity);
    }

    void SetClip(std::optional<QRectF> clip) { m_clip = clip; }
    QList<SkyLayer> Take() { return std::move(m_layers); }

private:
    SkyLayer Make(SkyLayerKind kind, const QString& part, double opacity) const
    {
        SkyLayer layer;
        layer.Kind = kind;
        layer.Part = part;
        layer.Opacity = m_opacity * opacity;
        layer.Clip = m_clip;
        return layer;
    }

    double m_opacity;
    std::optional<QRectF> m_clip;
    QList<SkyLayer> m_layers;
};

void AddCelestial(SkyLayers& out, bool night, bool animated, WeatherScene scene, double w, double h, double t,
                  double sunX, double sunY)
{
    const double pi = std::numbers::pi;
    if (!night) {
        const QString sun = QStringLiteral("Sun");
        const double s = std::sin(0.35 * t);
        out.Ellipse(sun, Disc(sunX, sunY, 51), 0.035 + 0.01 * s);
        out.Ellipse(sun, Disc(sunX, sunY, 40), 0.075 + 0.015 * s);
        for (int i = 0; i < 10; ++i) {
            const double a = i * pi / 5 + 0.025 * t;
            out.Line(sun, 1.5,
                     QLineF(sunX + 32 * std::cos(a), sunY + 32 * std::sin(a), sunX + 37 * std::cos(a),
                            sunY + 37 * std::sin(a)),
                     0.65);
        }
        out.Ellipse(sun, Disc(sunX, sunY, 25), 1);
        return;
    }
    const QString star = QStringLiteral("Star");
    out.Ellipse(star, Disc(sunX, sunY, 44), 0.045);
    out.Ellipse(star, Disc(sunX, sunY, 34), 0.07);
    out.Path(star, OverviewSkyScene::MoonGeometry(), QTransform::fromTranslate(sunX, sunY), 1);
    struct Star
    {
        double X, Y, R;
    };
    static constexpr Star Stars[] = {{0.60, 0.13, 1.1}, {0.92, 0.17, 1.8}, {0.72, 0.48, 1.3}, {0.95, 0.56, 1.5},
                                     {0.65, 0.57, 1.2}, {0.71, 0.08, 1.0}, {0.98, 0.31, 1.0}, {0.57, 0.36, 1.2}};
    for (int i = 0; i < 8; ++i)
        out.Ellipse(star, Disc(Stars[i].X * w, Stars[i].Y * h, Stars[i].R), 0.65 + 0.3 * std::sin(0.6 * t + 1.7 * i));
    const double gx = 0.7 * w;
    const double gy = 0.27 * h;
    out.Line(star, 1.2, QLineF(gx - 4, gy, gx + 4, gy), 1);
    out.Line(star, 1.2, QLineF(gx, gy - 4, gx, gy + 4), 1);
    if (!animated || scene != WeatherScene::Clear)
        return;
    const double u = std::fmod(t, 28);
    if (u <= 22 || u >= 23.5)
        return;
    const double p = (u - 22) / 1.5;
    const double sx = (0.97 - 0.22 * p) * w;
    const double sy = (0.08 + 0.24 * p) * h;
    out.Line(star, 1.2, QLineF(sx, sy, sx + 12, sy - 6), 0.45 * std::sin(p * pi));
}

void AddClouds(SkyLayers& out, const SkyProperties& properties, WeatherScene scene, bool night, bool heavy,
               const QString& cloud, double w, double h, double t, double sunX)
{
    const double v = std::clamp(properties.WindKmh, 0.0, 50.0);
    const double q = (v / 180 + 0.15) * t;
    const double opacity = heavy ? 0.65 : (night ? 0.12 : 0.55);
    if (!night && scene == WeatherScene::Clear) {
        const double m = std::max(0.99 * w, sunX + 80);
        out.Cloud(cloud, m + 14 * std::sin(q), 0.46 * h, 0.55, opacity);
        out.Cloud(cloud, m - 8 * std::sin(0.8 * q), 0.17 * h, 0.5, opacity);
        return;
    }
    if (heavy)
        out.Cloud(cloud, 0.86 * w + 14 * std::sin(q), 0.24 * h, 1.1, opacity);
    else
        out.Cloud(cloud, 0.86 * w + 14 * std::sin(q), 0.46 * h, 0.75, opacity);
    if (scene != WeatherScene::Clear || properties.CloudPercent > 35)
        out.Cloud(cloud, 0.7 * w - 10 * std::sin(0.7 * q), 0.32 * h, 0.7, opacity);
    out.Cloud(cloud, 0.99 * w - 8 * std::sin(0.8 * q), 0.17 * h, 0.5, opacity);
}

void AddWeather(SkyLayers& out, const SkyProperties& properties, WeatherScene scene, bool night, const QString& cloud,
                double w, double h, double t)
{
    out.SetClip(QRectF(0.53 * w, 0, 0.47 * w, 0.69 * h));
    if (scene == WeatherScene::Rain || scene == WeatherScene::Snow || scene == WeatherScene::Thunder) {
        const bool snow = scene == WeatherScene::Snow;
        const QString part =
            snow ? QStringLiteral("Snow") : (night ? QStringLiteral("NightRain") : QStringLiteral("DayRain"));
        const double penWidth = snow ? 1.0 : 1.1;
        const int n = snow ? 26 : (properties.Precipitation >= 3 || scene == WeatherScene::Thunder ? 42 : 24);
        const double speed = snow ? 17 : 62;
        const double g = night ? 0.4 : 0.55;
        const double slant = 2 + 0.07 * std::min(properties.WindKmh, 50.0);
        for (int i = 0; i < n; ++i) {
            const double f = Fraction(i * 0.61803398875);
            const double x = (0.56 + 0.44 * f) * w + (snow ? 5 * std::sin(0.5 * t + i) : 0);
            const double y = std::fmod(std::max(0.0, speed * t + 27 * i), 0.57 * h) + 50;
            const double opacity = g * (0.5 + 0.5 * f);
            if (snow) {
                out.Ellipse(part, Disc(x, y, f + 1.1), opacity);
                if (i % 5 == 0) {
                    out.Line(part, penWidth, QLineF(x - 3, y, x + 3, y), opacity);
                    out.Line(part, penWidth, QLineF(x, y - 3, x, y + 3), opacity);
                }
            } else {
                out.Line(part, penWidth, QLineF(x, y, x - slant, y + 9), opacity);
            }
        }
    }
    if (scene == WeatherScene::Fog) {
        for (int j = 0; j < 4; ++j) {
            const double cx = 0.85 * w + 12 * std::sin(0.12 * t + j);
            const double cy = 55 + 22 * j;
            out.Ellipse(cloud, QRectF(cx - 0.34 * w, cy - 20, 0.68 * w, 40), 0.08 + 0.02 * j);
        }
    }
    if (scene == WeatherScene::Thunder) {
        const double pulse = std::pow(0.5 + 0.5 * std::sin(0.65 * t), 6);
        out.Ellipse(QStringLiteral("Star"), QRectF(0.82 * w - 45, 30, 90, 36), 0.1 * pulse);
    }
    out.SetClip(std::nullopt);
}

void AppendSky(QList<SkyLayer>& layers, const SkyProperties& properties, WeatherScene scene, const QSizeF& size,
               double t, double opacity)
{
    const double w = size.width();
    const double h = size.height();
    const bool night = properties.Period == QStringLiteral("Night");
    const bool heavy = IsHeavy(scene);
    const double sunX = 0.82 * w;
    const double sunY = 0.27 * h + 2 * std::sin(0.25 * t);
    SkyLayers out(opacity);

    const QString end = heavy ? (night ? QStringLiteral("NightStorm") : QStringLiteral("DayStorm"))
                              : properties.Period + QStringLiteral("End");
    out.Gradient(QRectF(0, 0, w, h), properties.Period + QStringLiteral("Start"), end);
    if (!heavy)
        AddCelestial(out, night, properties.IsAnimated, scene, w, h, t, sunX, sunY);
    const QString cloud =
        heavy ? (night ? QStringLiteral("NightCloud") : QStringLiteral("DayCloud")) : QStringLiteral("Cloud");
    AddClouds(out, properties, scene, night, heavy, cloud, w, h, t, sunX);
    AddWeather(out, properties, scene, night, cloud, w, h, t);
    layers.append(out.Take());
}

} // namespace

const QPainterPath& OverviewSkyScene::MoonGeometry()
{
    static const QPainterPath moon = ParseOrEmpty(u"M 0 -24 A 24 24 0 1 0 0 24 A 19 24 0 0 1 0 -24 Z");
    return moon;
}

const QPainterPath& OverviewSkyScene::CloudGeometry()
{
    static const QPainterPath cloud = ParseOrEmpty(u"M -42 12 C -61 12 -63 -12 -45 -18 C -44 -42 -9 -45 -2 -24 "
                                                   u"C 15 -34 31 -18 28 -5 C 51 -8 56 20 34 23 L -38 23 "
                                                   u"C -44 23 -48 18 -42 12 Z");
    return cloud;
}

QList<SkyLayer> OverviewSkyScene::DrawSky(const SkyProperties& properties, Services::WeatherScene scene,
                                          const QSizeF& size, double t)
{
    QList<SkyLayer> layers;
    if (size.width() > 0 && size.height() > 0)
        AppendSky(layers, properties, scene, size, t, 1);
    return layers;
}

double OverviewSkyScene::FadeOf(bool isAnimated, double transitionStart, double t)
{
    if (!isAnimated)
        return 1;
    return std::clamp((t - transitionStart) / FadeSeconds, 0.0, 1.0);
}

QList<SkyLayer> OverviewSkyScene::Frame(const SkyProperties& properties, Services::WeatherScene previousScene,
                                        double transitionStart, const QSizeF& size, double t)
{
    QList<SkyLayer> layers;
    if (size.width() <= 0 || size.height() <= 0)
        return layers;
    const double k = FadeOf(properties.IsAnimated, transitionStart, t);
    if (k >= 1) {
        AppendSky(layers, properties, properties.Scene, size, t, 1);
        return layers;
    }
    AppendSky(layers, properties, previousScene, size, t, 1);
    AppendSky(layers, properties, properties.Scene, size, t, k * k * (3 - 2 * k));
    return layers;
}

} // namespace Ostrane::Controls
