#pragma once

#include "services/weather/WeatherScene.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace Ostrane::Services {

// Today's or tomorrow's sunrise and sunset, China time.
struct SunTimes
{
    QDateTime Sunrise;
    QDateTime Sunset;
};

// One observation of the weather of a region, as the forecast service sent
// it, with the rules for showing it.
class OverviewWeather
{
public:
    using SunList = std::shared_ptr<const QList<SunTimes>>;

    OverviewWeather(QString regionId, QDateTime fetchedAt, QDateTime validAt, double temperature, qint32 code,
                    double windKmh, double cloudPercent, double precipitation, SunList sun);

    const QString& RegionId() const { return m_regionId; }
    // When the answer arrived.
    const QDateTime& FetchedAt() const { return m_fetchedAt; }
    // The observation time, China time.
    const QDateTime& ValidAt() const { return m_validAt; }
    double Temperature() const { return m_temperature; }
    // The WMO weather interpretation code as sent.
    qint32 Code() const { return m_code; }
    double WindKmh() const { return m_windKmh; }
    double CloudPercent() const { return m_cloudPercent; }
    double Precipitation() const { return m_precipitation; }
    // Sunrise and sunset pairs in the order sent; may be empty, never null.
    const QList<SunTimes>& Sun() const { return *m_sun; }
    const SunList& SunShared() const { return m_sun; }
    WeatherScene Scene() const { return SceneFor(m_code); }

    // Whether the record may still be shown at that instant.
    bool IsUsable(const QDateTime& now) const;
    // Usable and fetched less than 30 minutes before: no new request needed.
    bool IsFresh(const QDateTime& now) const;
    // "Day", "Dusk" or "Night" at that instant, from today's sunrise and
    // sunset when known, else from the hour.
    QString PeriodAt(const QDateTime& now) const;

    // The period of an hour of China time when sunrise and sunset are
    // unknown: 6 to 16 "Day", 17 and 18 "Dusk", others "Night".
    static QString PeriodForHour(int hour);
    static WeatherScene SceneFor(qint32 code);
    static QString Description(qint32 code);

    // Every member with its value, in declaration order.
    QString ToString() const;

    // Instants compared as instants, doubles with NaN equal to NaN, and the
    // same sun list.
    friend bool operator==(const OverviewWeather& a, const OverviewWeather& b);

private:
    QString m_regionId;
    QDateTime m_fetchedAt;
    QDateTime m_validAt;
    double m_temperature;
    qint32 m_code;
    double m_windKmh;
    double m_cloudPercent;
    double m_precipitation;
    SunList m_sun;
};

} // namespace Ostrane::Services
