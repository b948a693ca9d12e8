#pragma once

#include "services/weather/OverviewWeather.h"
#include "services/weather/WeatherRegion.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

namespace Ostrane::Core {
class JsonTree;
namespace Net {
class HttpClient;
}
} // namespace Ostrane::Core

namespace Ostrane::Services {

// The weather of the one selected region: the choice and the last good
// answer, kept in the cache file, and the forecast request that fetches it.
// The caller decides when to fetch and how to back off; the service keeps
// no timer. Load, Select, Accept and Save run on one thread.
class OverviewWeatherService
{
public:
    // Longer answers are refused, in characters.
    static constexpr qsizetype MaxResponseChars = 65536;
    // A UTF-8 body of more bytes cannot be within MaxResponseChars: reading
    // stops there.
    static constexpr qint64 MaxResponseBytes = 3 * MaxResponseChars;
    // Longer cache files are not read.
    static constexpr qint64 MaxCacheBytes = 65536;
    static constexpr std::chrono::milliseconds DefaultTimeout{15000};

    struct Options
    {
        // https, or http on a loopback host for tests.
        QUrl ForecastBase = DefaultForecastBase();
        std::chrono::milliseconds Timeout = DefaultTimeout;
        // The process's shared client when null.
        Core::Net::HttpClient* Client = nullptr;
        // The current instant; the system clock when empty.
        std::function<QDateTime()> UtcNow;
    };

    using FetchResult = std::pair<OverviewWeather, QString>;

    // The public forecast endpoint of the weather service.
    static QUrl DefaultForecastBase();
    // "Tamrix/1.0 (" + the product's web address + ")".
    static QByteArray UserAgent();

    explicit OverviewWeatherService(QString cachePath);
    OverviewWeatherService(QString cachePath, Options options);

    // The selected region's id; empty while the weather is off.
    const QString& RegionId() const { return m_regionId; }
    const std::optional<OverviewWeather>& Current() const { return m_current; }
    // The forecast answer Current was read from.
    const std::optional<QString>& Payload() const { return m_payload; }
    const QString& CachePath() const { return m_cachePath; }

    // Reads the cache file; a missing, oversized or broken file leaves what
    // it could not read unset. Never throws.
    void Load();
    // Selects a region (empty: weather off), drops the weather and saves.
    void Select(const QString& regionId);
    // Takes a fetched answer if it is for the selected region, and saves.
    void Accept(const OverviewWeather& weather, const QString& payload);
    // Writes the cache file; a failure is logged, never thrown.
    void Save();

    static QUrl RequestUri(const WeatherRegion& region);
    static QUrl RequestUri(const WeatherRegion& region, const QUrl& base);

    // One request for the region, read and checked. Changes nothing here:
    // the caller hands a result to Accept. Fails with WeatherRequestException
    // when the service asks to wait, HttpRequestError for another failed
    // status or no answer, OperationCanceledError at the time-out or when
    // cancel fires, and a WeatherError for an answer that does not pass.
    QCoro::Task<FetchResult> FetchAsync(WeatherRegion region, std::stop_token cancel);

    // The record of a forecast answer; throws a WeatherError for one that
    // does not pass.
    static OverviewWeather Parse(const Core::JsonTree& root, const QString& regionId, const QDateTime& fetchedAt);

    // The wait after a 429 answer: Retry-After as seconds or as a date, an
    // hour without it, never less than five minutes.
    static std::chrono::milliseconds RetryAfterOf(const QByteArray& header, const QDateTime& now);

private:
    QDateTime Now() const;
    void ReadCache();

    QString m_cachePath;
    Options m_options;
    QString m_regionId;
    std::optional<OverviewWeather> m_current;
    std::optional<QString> m_payload;
};

} // namespace Ostrane::Services
