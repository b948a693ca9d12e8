#include "controls/OverviewSkyScene.h"

#include <QTest>

#include <algorithm>

using namespace Ostrane::Controls;
using Ostrane::Services::WeatherScene;

namespace {

const QSizeF Size(720, 220);

SkyProperties Properties(const QString& period, WeatherScene scene, bool animated = false)
{
    SkyProperties properties;
    properties.Period = period;
    properties.Scene = scene;
    properties.IsAnimated = animated;
    return properties;
}

QList<SkyLayer> Sky(const SkyProperties& properties, double t = 3.7)
{
    return OverviewSkyScene::DrawSky(properties, properties.Scene, Size, t);
}

QList<SkyLayer> Clouds(const QList<SkyLayer>& layers)
{
    QList<SkyLayer> clouds;
    for (const SkyLayer& layer : layers)
        if (layer.Geometry == &OverviewSkyScene::CloudGeometry())
            clouds.append(layer);
    return clouds;
}

int CountOf(const QList<SkyLayer>& layers, SkyLayerKind kind, const QString& part)
{
    return static_cast<int>(std::count_if(layers.cbegin(), layers.cend(), [&](const SkyLayer& layer) {
        return layer.Kind == kind && layer.Part == part;
    }));
}

bool HasMoon(const QList<SkyLayer>& layers)
{
    return std::any_of(layers.cbegin(), layers.cend(),
                       [](const SkyLayer& layer) { return layer.Geometry == &OverviewSkyScene::MoonGeometry(); });
}

bool Same(const SkyLayer& a, const SkyLayer& b)
{
    return a.Kind == b.Kind && a.Part == b.Part && a.EndPart == b.EndPart && a.Rect == b.Rect && a.Line == b.Line &&
           a.Geometry == b.Geometry && a.Transform == b.Transform && a.PenWidth == b.PenWidth &&
           a.Opacity == b.Opacity && a.Clip == b.Clip;
}

bool Same(const QList<SkyLayer>& a, const QList<SkyLayer>& b)
{
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                                              [](const SkyLayer& x, const SkyLayer& y) { return Same(x, y); });
}

} // namespace

class tst_OverviewSkyScene : public QObject
{
    Q_OBJECT

private slots:
    void geometriesParse();
    void emptySizeDrawsNothing_data();
    void emptySizeDrawsNothing();
    void onlyExactNightDrawsTheNight_data();
    void onlyExactNightDrawsTheNight();
    void cloudOpacity_data();
    void cloudOpacity();
    void clearNightCloudCount_data();
    void clearNightCloudCount();
    void windIsCappedAt50();
    void precipitationCounts_data();
    void precipitationCounts();
    void weatherIsClippedToTheRightSky();
    void shootingStar_data();
    void shootingStar();
    void fade_data();
    void fade();
    void frameCrossFades();
};

void tst_OverviewSkyScene::geometriesParse()
{
    const QRectF moon = OverviewSkyScene::MoonGeometry().boundingRect();
    QCOMPARE(moon.top(), -24.0);
    QCOMPARE(moon.bottom(), 24.0);
    QVERIFY(moon.left() < -23.9 && moon.left() > -24.1);
    const QRectF cloud = OverviewSkyScene::CloudGeometry().boundingRect();
    QCOMPARE(cloud.bottom(), 23.0);
    QVERIFY(cloud.width() > 90 && cloud.height() > 50);
    QCOMPARE(OverviewSkyScene::ColorKey(u"NightStart"_qs), u"OztSkyNightStartColor"_qs);
}

void tst_OverviewSkyScene::emptySizeDrawsNothing_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("no width") << QSizeF(0, 220);
    QTest::newRow("no height") << QSizeF(720, 0);
    QTest::newRow("negative") << QSizeF(-5, 220);
}

void tst_OverviewSkyScene::emptySizeDrawsNothing()
{
    QFETCH(QSizeF, size);
    const SkyProperties properties = Properties(u"Night"_qs, WeatherScene::Thunder, true);
    QVERIFY(OverviewSkyScene::DrawSky(properties, WeatherScene::Thunder, size, 1).isEmpty());
    QVERIFY(OverviewSkyScene::Frame(properties, WeatherScene::Clear, 0.5, size, 1).isEmpty());
}

void tst_OverviewSkyScene::onlyExactNightDrawsTheNight_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("night");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    QTest::newRow("Night") << u"Night"_qs << true << u"NightStart"_qs << u"NightEnd"_qs;
    QTest::newRow("night") << u"night"_qs << false << u"nightStart"_qs << u"nightEnd"_qs;
    QTest::newRow("Day") << u"Day"_qs << false << u"DayStart"_qs << u"DayEnd"_qs;
    QTest::newRow("Dusk") << u"Dusk"_qs << false << u"DuskStart"_qs << u"DuskEnd"_qs;
}

void tst_OverviewSkyScene::onlyExactNightDrawsTheNight()
{
    QFETCH(QString, period);
    QFETCH(bool, night);
    QFETCH(QString, start);
    QFETCH(QString, end);

    const QList<SkyLayer> layers = Sky(Properties(period, WeatherScene::Clear));
    QCOMPARE(layers.first().Kind, SkyLayerKind::Gradient);
    QCOMPARE(layers.first().Part, start);
    QCOMPARE(layers.first().EndPart, end);
    QCOMPARE(layers.first().Rect, QRectF(QPointF(0, 0), Size));
    QCOMPARE(HasMoon(layers), night);
    QCOMPARE(CountOf(layers, SkyLayerKind::Ellipse, u"Star"_qs) > 0, night);
    // The sun: two glows, ten rays, the disc.
    QCOMPARE(CountOf(layers, SkyLayerKind::Ellipse, u"Sun"_qs), night ? 0 : 3);
    QCOMPARE(CountOf(layers, SkyLayerKind::Line, u"Sun"_qs), night ? 0 : 10);
}

void tst_OverviewSkyScene::cloudOpacity_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<WeatherScene>("scene");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("moonAndStars");
    QTest::addColumn<QString>("gradientEnd");

    QTest::newRow("clear night") << u"Night"_qs << WeatherScene::Clear << 0.12 << u"Cloud"_qs << true << u"NightEnd"_qs;
    QTest::newRow("cloudy night") << u"Night"_qs << WeatherScene::Cloudy << 0.12 << u"Cloud"_qs << true
                                  << u"NightEnd"_qs;
    QTest::newRow("overcast night") << u"Night"_qs << WeatherScene::Overcast << 0.65 << u"NightCloud"_qs << false
                                    << u"NightStorm"_qs;
    QTest::newRow("cloudy day") << u"Day"_qs << WeatherScene::Cloudy << 0.55 << u"Cloud"_qs << false << u"DayEnd"_qs;
    QTest::newRow("rainy dusk") << u"Dusk"_qs << WeatherScene::Rain << 0.65 << u"DayCloud"_qs << false
                                << u"DayStorm"_qs;
}

void tst_OverviewSkyScene::cloudOpacity()
{
    QFETCH(QString, period);
    QFETCH(WeatherScene, scene);
    QFETCH(double, opacity);
    QFETCH(QString, part);
    QFETCH(bool, moonAndStars);
    QFETCH(QString, gradientEnd);

    const QList<SkyLayer> layers = Sky(Properties(period, scene));
    const QList<SkyLayer> clouds = Clouds(layers);
    QVERIFY(!clouds.isEmpty());
    for (const SkyLayer& cloud : clouds) {
        QCOMPARE(cloud.Opacity, opacity);
        QCOMPARE(cloud.Part, part);
    }
    QCOMPARE(HasMoon(layers), moonAndStars);
    QCOMPARE(CountOf(layers, SkyLayerKind::Ellipse, u"Star"_qs) >= 8, moonAndStars);
    QCOMPARE(layers.first().EndPart, gradientEnd);
}

void tst_OverviewSkyScene::clearNightCloudCount_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<WeatherScene>("scene");
    QTest::addColumn<double>("cloudPercent");
    QTest::addColumn<int>("clouds");

    QTest::newRow("clear night, 36 percent") << u"Night"_qs << WeatherScene::Clear << 36.0 << 3;
    QTest::newRow("clear night, 35 percent") << u"Night"_qs << WeatherScene::Clear << 35.0 << 2;
    QTest::newRow("cloudy night, 0 percent") << u"Night"_qs << WeatherScene::Cloudy << 0.0 << 3;
    QTest::newRow("clear day, 90 percent") << u"Day"_qs << WeatherScene::Clear << 90.0 << 2;
    QTest::newRow("overcast day") << u"Day"_qs << WeatherScene::Overcast << 15.0 << 3;
}

void tst_OverviewSkyScene::clearNightCloudCount()
{
    QFETCH(QString, period);
    QFETCH(WeatherScene, scene);
    QFETCH(double, cloudPercent);
    QFETCH(int, clouds);

    SkyProperties properties = Properties(period, scene);
    properties.CloudPercent = cloudPercent;
    QCOMPARE(Clouds(Sky(properties)).size(), clouds);
}

void tst_OverviewSkyScene::windIsCappedAt50()
{
    for (const WeatherScene scene : {WeatherScene::Rain, WeatherScene::Cloudy}) {
        SkyProperties properties = Properties(u"Day"_qs, scene);
        properties.WindKmh = 50;
        const QList<SkyLayer> at50 = Sky(properties, 11.3);
        properties.WindKmh = 120;
        QVERIFY(Same(Sky(properties, 11.3), at50));
        properties.WindKmh = 30;
        QVERIFY(!Same(Sky(properties, 11.3), at50));
    }
}

void tst_OverviewSkyScene::precipitationCounts_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<WeatherScene>("scene");
    QTest::addColumn<double>("precipitation");
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("streaks");
    QTest::addColumn<int>("flakes");

    QTest::newRow("dense rain") << u"Day"_qs << WeatherScene::Rain << 3.0 << u"DayRain"_qs << 42 << 0;
    QTest::newRow("light rain") << u"Day"_qs << WeatherScene::Rain << 2.9 << u"DayRain"_qs << 24 << 0;
    QTest::newRow("rain at night") << u"Night"_qs << WeatherScene::Rain << 0.0 << u"NightRain"_qs << 24 << 0;
    QTest::newRow("thunder, no rain measured") << u"Day"_qs << WeatherScene::Thunder << 0.0 << u"DayRain"_qs << 42 << 0;
    // Every fifth flake also glints with two lines.
    QTest::newRow("snow") << u"Night"_qs << WeatherScene::Snow << 9.0 << u"Snow"_qs << 12 << 26;
    QTest::newRow("fog") << u"Day"_qs << WeatherScene::Fog << 9.0 << u"DayRain"_qs << 0 << 0;
}

void tst_OverviewSkyScene::precipitationCounts()
{
    QFETCH(QString, period);
    QFETCH(WeatherScene, scene);
    QFETCH(double, precipitation);
    QFETCH(QString, part);
    QFETCH(int, streaks);
    QFETCH(int, flakes);

    SkyProperties properties = Properties(period, scene);
    properties.Precipitation = precipitation;
    const QList<SkyLayer> layers = Sky(properties);
    QCOMPARE(CountOf(layers, SkyLayerKind::Line, part), streaks);
    QCOMPARE(CountOf(layers, SkyLayerKind::Ellipse, u"Snow"_qs), flakes);
}

void tst_OverviewSkyScene::weatherIsClippedToTheRightSky()
{
    const QRectF clip(0.53 * 720, 0, 0.47 * 720, 0.69 * 220);
    SkyProperties properties = Properties(u"Day"_qs, WeatherScene::Thunder);
    int clipped = 0;
    for (const SkyLayer& layer : Sky(properties)) {
        if (layer.Part == u"DayRain"_qs) {
            QCOMPARE(layer.Clip, std::optional(clip));
            QCOMPARE(layer.PenWidth, 1.1);
            ++clipped;
        } else if (layer.Kind != SkyLayerKind::Ellipse || layer.Part != u"Star"_qs) {
            QVERIFY(!layer.Clip);
        }
    }
    QCOMPARE(clipped, 42);
    // The glow of a storm stands over the sun's place.
    const QList<SkyLayer> layers = Sky(properties);
    QCOMPARE(layers.last().Rect, QRectF(0.82 * 720 - 45, 30, 90, 36));
    QCOMPARE(layers.last().Clip, std::optional(clip));
    // Fog: four bands in the cloud colour.
    properties.Scene = WeatherScene::Fog;
    const QList<SkyLayer> fog = Sky(properties);
    QCOMPARE(CountOf(fog, SkyLayerKind::Ellipse, u"DayCloud"_qs), 4);
}

void tst_OverviewSkyScene::shootingStar_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<WeatherScene>("scene");
    QTest::addColumn<bool>("animated");
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("shown");

    QTest::newRow("inside the window") << u"Night"_qs << WeatherScene::Clear << true << 22.75 << true;
    QTest::newRow("a later round") << u"Night"_qs << WeatherScene::Clear << true << 22.1 + 28 * 3 << true;
    QTest::newRow("at its start") << u"Night"_qs << WeatherScene::Clear << true << 22.0 << false;
    QTest::newRow("at its end") << u"Night"_qs << WeatherScene::Clear << true << 23.5 << false;
    QTest::newRow("before") << u"Night"_qs << WeatherScene::Clear << true << 21.9 << false;
    QTest::newRow("not animated") << u"Night"_qs << WeatherScene::Clear << false << 22.75 << false;
    QTest::newRow("cloudy") << u"Night"_qs << WeatherScene::Cloudy << true << 22.75 << false;
    QTest::newRow("day") << u"Day"_qs << WeatherScene::Clear << true << 22.75 << false;
}

void tst_OverviewSkyScene::shootingStar()
{
    QFETCH(QString, period);
    QFETCH(WeatherScene, scene);
    QFETCH(bool, animated);
    QFETCH(double, t);
    QFETCH(bool, shown);

    const QList<SkyLayer> layers = Sky(Properties(period, scene, animated), t);
    // The glint is two lines of the star colour; the shooting star a third.
    const int lines = CountOf(layers, SkyLayerKind::Line, u"Star"_qs);
    QCOMPARE(lines, period == u"Night"_qs ? (shown ? 3 : 2) : 0);
    if (shown) {
        const auto star = std::find_if(layers.cbegin(), layers.cend(), [](const SkyLayer& layer) {
            return layer.Kind == SkyLayerKind::Line && layer.Part == u"Star"_qs && layer.Line.dx() == 12;
        });
        QVERIFY(star != layers.cend());
        QCOMPARE(star->Line.dy(), -6.0);
        QVERIFY(star->Opacity > 0 && star->Opacity <= 0.45);
    }
}

void tst_OverviewSkyScene::fade_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("k");

    QTest::newRow("not animated") << false << 1.0 << 1.1 << 1.0;
    QTest::newRow("first frame") << true << -10.0 << 0.0 << 1.0;
    QTest::newRow("half way") << true << 1.0 << 1.4 << 0.5;
    QTest::newRow("done") << true << 1.0 << 1.8 << 1.0;
    QTest::newRow("just changed") << true << 1.0 << 1.0 << 0.0;
}

void tst_OverviewSkyScene::fade()
{
    QFETCH(bool, animated);
    QFETCH(double, start);
    QFETCH(double, t);
    QFETCH(double, k);
    QVERIFY(std::abs(OverviewSkyScene::FadeOf(animated, start, t) - k) < 1e-9);
}

void tst_OverviewSkyScene::frameCrossFades()
{
    const SkyProperties properties = Properties(u"Day"_qs, WeatherScene::Rain, true);
    const QList<SkyLayer> old = OverviewSkyScene::DrawSky(properties, WeatherScene::Clear, Size, 1.4);
    const QList<SkyLayer> fresh = OverviewSkyScene::DrawSky(properties, WeatherScene::Rain, Size, 1.4);
    // 0.4 s into the change: the old sky, then the new one at half opacity.
    const QList<SkyLayer> frame = OverviewSkyScene::Frame(properties, WeatherScene::Clear, 1.0, Size, 1.4);
    QCOMPARE(frame.size(), old.size() + fresh.size());
    QVERIFY(Same(frame.mid(0, old.size()), old));
    for (int i = 0; i < fresh.size(); ++i)
        QVERIFY(std::abs(frame[old.size() + i].Opacity - 0.5 * fresh[i].Opacity) < 1e-9);
    // From 0.8 s on the new sky stands alone.
    QVERIFY(Same(OverviewSkyScene::Frame(properties, WeatherScene::Clear, 1.0, Size, 1.8),
                 OverviewSkyScene::DrawSky(properties, WeatherScene::Rain, Size, 1.8)));
}

QTEST_APPLESS_MAIN(tst_OverviewSkyScene)
#include "tst_OverviewSkyScene.moc"
