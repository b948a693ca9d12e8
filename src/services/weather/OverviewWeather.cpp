#include "services/weather/OverviewWeather.h"

#include <QLocale>

#include <chrono>
#include <cmath>

namespace Ostrane::Services {

namespace {

using namespace std::chrono_literals;

constexpr int ChinaOffsetSeconds = 8 * 3600;
constexpr qint64 EarlyFetchMs = std::chrono::milliseconds(5min).count();
constexpr qint64 MaxFetchAgeMs = std::chrono::milliseconds(2h).count();
constexpr qint64 MaxObservationAgeMs = std::chrono::milliseconds(3h).count();
constexpr qint64 MaxObservationLeadMs = std::chrono::milliseconds(30min).count();
constexpr qint64 FreshMs = std::chrono::milliseconds(30min).count();
constexpr qint64 DuskHalfMs = std::chrono::milliseconds(35min).count();

struct CodeRow
{
    qint32 Code;
    const char16_t* Description;
    WeatherScene Scene;
};

constexpr CodeRow CodeTable[] = {
    {0, u"晴", WeatherScene::Clear},
    {1, u"晴间多云", WeatherScene::Clear},
    {2, u"多云", WeatherScene::Cloudy},
    {3, u"阴", WeatherScene::Overcast},
    {45, u"雾", WeatherScene::Fog},
    {48, u"雾凇", WeatherScene::Fog},
    {51, u"毛毛雨", WeatherScene::Rain},
    {53, u"细雨", WeatherScene::Rain},
    {55, u"细雨", WeatherScene::Rain},
    {56, u"冻毛毛雨", WeatherScene::Rain},
    {57, u"冻毛毛雨", WeatherScene::Rain},
    {61, u"小雨", WeatherScene::Rain},
    {63, u"中雨", WeatherScene::Rain},
    {65, u"大雨", WeatherScene::Rain},
    {66, u"冻雨", WeatherScene::Rain},
    {67, u"冻雨", WeatherScene::Rain},
    {71, u"小雪", WeatherScene::Snow},
    {73, u"中雪", WeatherScene::Snow},
    {75, u"大雪", WeatherScene::Snow},
    {77, u"雪粒", WeatherScene::Snow},
    {80, u"小阵雨", WeatherScene::Rain},
    {81, u"阵雨", WeatherScene::Rain},
    {82, u"强阵雨", WeatherScene::Rain},
    {85, u"小阵雪", WeatherScene::Snow},
    {86, u"强阵雪", WeatherScene::Snow},
    {95, u"雷雨", WeatherScene::Thunder},
    {97, u"雷雨", WeatherScene::Thunder},
    {96, u"雷雨伴冰雹", WeatherScene::Thunder},
    {99, u"雷雨伴冰雹", WeatherScene::Thunder},
};

const CodeRow* FindCode(qint32 code)
{
    for (const CodeRow& row : CodeTable) {
        if (row.Code == code)
            return &row;
    }
    return nullptr;
}

bool SameDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

QString InvariantText(const QDateTime& instant)
{
    return instant.toString(Qt::ISODateWithMs);
}

QString InvariantText(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString ToString(WeatherScene scene)
{
    switch (scene) {
    case WeatherScene::Clear:
        return QStringLiteral("Clear");
    case WeatherScene::Cloudy:
        return QStringLiteral("Cloudy");
    case WeatherScene::Overcast:
        return QStringLiteral("Overcast");
    case WeatherScene::Fog:
        return QStringLiteral("Fog");
    case WeatherScene::Rain:
        return QStringLiteral("Rain");
    case WeatherScene::Snow:
        return QStringLiteral("Snow");
    case WeatherScene::Thunder:
        return QStringLiteral("Thunder");
    }
    return QString::number(static_cast<qint32>(scene));
}

OverviewWeather::OverviewWeather(QString regionId, QDateTime fetchedAt, QDateTime validAt, double temperature,
                                 qint32 code, double windKmh, double cloudPercent, double precipitation, SunList sun)
    : m_regionId(std::move(regionId))
    , m_fetchedAt(std::move(fetchedAt))
    , m_validAt(std::move(validAt))
    , m_temperature(temperature)
    , m_code(code)
    , m_windKmh(windKmh)
    , m_cloudPercent(cloudPercent)
    , m_precipitation(precipitation)
    , m_sun(sun ? std::move(sun) : std::make_shared<const QList<SunTimes>>())
{}

bool OverviewWeather::IsUsable(const QDateTime& now) const
{
    const qint64 sinceFetch = m_fetchedAt.msecsTo(now);
    if (sinceFetch < -EarlyFetchMs)
        return false;
    if (sinceFetch > MaxFetchAgeMs)
        return false;
    const qint64 sinceObservation = m_validAt.msecsTo(now);
    if (sinceObservation > MaxObservationAgeMs)
        return false;
    return -sinceObservation <= MaxObservationLeadMs;
}

bool OverviewWeather::IsFresh(const QDateTime& now) const
{
    return IsUsable(now) && m_fetchedAt.msecsTo(now) < FreshMs;
}

QString OverviewWeather::PeriodAt(const QDateTime& now) const
{
    const QDateTime china = now.toOffsetFromUtc(ChinaOffsetSeconds);
    for (const SunTimes& pair : *m_sun) {
        if (pair.Sunrise.date() != china.date() || !(pair.Sunset > pair.Sunrise))
            continue;
        if (now < pair.Sunrise)
            return QStringLiteral("Night");
        const qint64 fromSunset = pair.Sunset.msecsTo(now);
        if (fromSunset >= DuskHalfMs)
            return QStringLiteral("Night");
        if (fromSunset < -DuskHalfMs)
            return QStringLiteral("Day");
        return QStringLiteral("Dusk");
    }
    return PeriodForHour(china.time().hour());
}

QString OverviewWeather::PeriodForHour(int hour)
{
    if (hour >= 6 && hour <= 16)
        return QStringLiteral("Day");
    if (hour == 17 || hour == 18)
        return QStringLiteral("Dusk");
    return QStringLiteral("Night");
}

WeatherScene OverviewWeather::SceneFor(qint32 code)
{
    const CodeRow* row = FindCode(code);
    return row ? row->Scene : WeatherScene::Overcast;
}

QString OverviewWeather::Description(qint32 code)
{
    const CodeRow* row = FindCode(code);
    return row ? QString::fromUtf16(row->Description) : QStringLiteral("天气未知");
}

QString OverviewWeather::ToString() const
{
    QStringList sun;
    for (const SunTimes& pair : *m_sun)
        sun.append(QStringLiteral("(") + InvariantText(pair.Sunrise) + QStringLiteral(", ") +
                   InvariantText(pair.Sunset) + QStringLiteral(")"));
    return QStringLiteral("OverviewWeather { RegionId = ") + m_regionId + QStringLiteral(", FetchedAt = ") +
           InvariantText(m_fetchedAt) + QStringLiteral(", ValidAt = ") + InvariantText(m_validAt) +
           QStringLiteral(", Temperature = ") + InvariantText(m_temperature) + QStringLiteral(", Code = ") +
           QString::number(m_code) + QStringLiteral(", WindKmh = ") + InvariantText(m_windKmh) +
           QStringLiteral(", CloudPercent = ") + InvariantText(m_cloudPercent) + QStringLiteral(", Precipitation = ") +
           InvariantText(m_precipitation) + QStringLiteral(", Sun = [") + sun.join(QStringLiteral(", ")) +
           QStringLiteral("], Scene = ") + Services::ToString(Scene()) + QStringLiteral(" }");
}

bool operator==(const OverviewWeather& a, const OverviewWeather& b)
{
    return a.m_regionId == b.m_regionId && a.m_fetchedAt == b.m_fetchedAt && a.m_validAt == b.m_validAt &&
           a.m_code == b.m_code && SameDouble(a.m_temperature, b.m_temperature) &&
           SameDouble(a.m_windKmh, b.m_windKmh) && SameDouble(a.m_cloudPercent, b.m_cloudPercent) &&
           SameDouble(a.m_precipitation, b.m_precipitation) && a.m_sun == b.m_sun;
}

} // namespace Ostrane::Services
