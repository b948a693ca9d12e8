#include "services/weather/OverviewWeatherService.h"

#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"
#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/ProductInfo.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"
#include "services/weather/WeatherErrors.h"
#include "services/weather/WeatherRegions.h"
#include "services/weather/WeatherRequestException.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <system_error>

namespace Ostrane::Services {

namespace {

using namespace std::chrono_literals;
using Core::JsonTree;

constexpr int BeijingOffsetSeconds = 8 * 3600;
constexpr std::chrono::milliseconds ShortestRetry = 5min;
constexpr std::chrono::milliseconds RetryWithoutHeader = 1h;

const QString CacheUnusable = QStringLiteral("天气缓存不可用：");
const QString SaveFailed = QStringLiteral("天气偏好保存失败：");

// ---------------------------------------------------------------- JSON readers

JsonTree ParseJson(const QByteArray& utf8)
{
    try {
        return JsonTree::Parse(utf8);
    } catch (const std::runtime_error& error) {
        throw WeatherJsonError(QString::fromUtf8(error.what()));
    }
}

const JsonTree& Member(const JsonTree& object, QStringView name)
{
    if (!object.IsObject())
        throw WeatherKindError(QStringLiteral("不是 JSON 对象，无法读取成员 ") + name.toString());
    const JsonTree* member = object.Member(name);
    if (!member)
        throw WeatherKeyNotFoundError(QStringLiteral("缺少成员 ") + name.toString());
    return *member;
}

const JsonTree& ObjectMember(const JsonTree& object, QStringView name)
{
    const JsonTree& member = Member(object, name);
    if (!member.IsObject())
        throw WeatherKindError(QStringLiteral("成员 ") + name.toString() + QStringLiteral(" 不是 JSON 对象"));
    return member;
}

const JsonTree* OptionalMember(const JsonTree& object, QStringView name)
{
    if (!object.IsObject())
        throw WeatherKindError(QStringLiteral("不是 JSON 对象，无法读取成员 ") + name.toString());
    return object.Member(name);
}

qint32 Int32Of(const JsonTree& value, QStringView name)
{
    if (!value.IsNumber())
        throw WeatherKindError(QStringLiteral("成员 ") + name.toString() + QStringLiteral(" 不是数字"));
    const std::optional<qint32> number = value.Int32();
    if (!number)
        throw WeatherFormatError(QStringLiteral("成员 ") + name.toString() + QStringLiteral(" 不是 32 位整数"));
    return *number;
}

// A string's text; none for null.
std::optional<QString> StringOf(const JsonTree& value, QStringView name)
{
    if (value.IsNull())
        return std::nullopt;
    if (!value.IsString())
        throw WeatherKindError(QStringLiteral("成员 ") + name.toString() + QStringLiteral(" 不是字符串"));
    return value.Text();
}

// "yyyy-MM-ddTHH:mm", China time.
QDateTime TimeOf(const JsonTree& value)
{
    if (value.IsNull())
        throw WeatherNullError(QStringLiteral("时间为 null"));
    if (!value.IsString())
        throw WeatherKindError(QStringLiteral("时间不是字符串"));
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(value.Text());
    if (!match.hasMatch())
        throw WeatherFormatError(QStringLiteral("时间格式不符：") + value.Text());
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        throw WeatherFormatError(QStringLiteral("时间无效：") + value.Text());
    return QDateTime(date, time, Qt::OffsetFromUTC, BeijingOffsetSeconds);
}

double NumberOf(const JsonTree& current, QStringView name, double lowest, double highest)
{
    const JsonTree& value = Member(current, name);
    if (!value.IsNumber())
        throw WeatherFormatError(QStringLiteral("成员 ") + name.toString() + QStringLiteral(" 不是数字"));
    const std::optional<double> number = value.Double();
    if (!number || !std::isfinite(*number) || *number < lowest || *number > highest)
        throw WeatherJsonError(QStringLiteral("天气字段异常"));
    return *number;
}

void RequireUnit(const JsonTree& units, QStringView name, QStringView unit)
{
    const std::optional<QString> text = StringOf(Member(units, name), name);
    if (!text || *text != unit)
        throw WeatherJsonError(QStringLiteral("天气单位不匹配"));
}

// ---------------------------------------------------------------- JSON writing

void WriteTree(Core::OrderedJsonWriter& writer, const JsonTree& value)
{
    switch (value.Kind()) {
    case JsonTree::Type::Null:
        writer.Null();
        return;
    case JsonTree::Type::Bool:
        writer.Bool(value.BoolValue());
        return;
    case JsonTree::Type::Number:
        // As written: 28800 and 28800.0 stay apart.
        writer.Raw(value.Text());
        return;
    case JsonTree::Type::String:
        writer.String(value.Text());
        return;
    case JsonTree::Type::Array:
        writer.BeginArray();
        for (const JsonTree& element : value.Elements())
            WriteTree(writer, element);
        writer.EndArray();
        return;
    case JsonTree::Type::Object:
        writer.BeginObject();
        for (qsizetype i = 0; i < value.MemberNames().size(); ++i) {
            writer.Name(value.MemberNames().at(i));
            WriteTree(writer, value.Elements().at(i));
        }
        writer.EndObject();
        return;
    }
}

Core::OrderedJsonWriter CompactWriter()
{
    Core::OrderedJsonWriter::Options options;
    options.EscapeNonAscii = false;
    return Core::OrderedJsonWriter(options);
}

QString CompactText(const JsonTree& value)
{
    Core::OrderedJsonWriter writer = CompactWriter();
    WriteTree(writer, value);
    return writer.Text();
}

// ---------------------------------------------------------------- instants

// Round-trip form with seven fractional digits and the offset:
// 2026-12-17T01:20:00.1230000+00:00.
QString RoundTripText(const QDateTime& instant)
{
    const int offset = instant.offsetFromUtc();
    const QDateTime local = instant.toOffsetFromUtc(offset);
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("0000") +
           (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A date and time with an offset, fraction optional; none otherwise.
std::optional<QDateTime> ParseRoundTrip(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,7}))?(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int milliseconds = QString(match.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (match.captured(8).isEmpty()) {
        const int hours = match.captured(10).toInt();
        const int minutes = match.captured(11).toInt();
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (match.captured(9) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

// IMF-fixdate, and the obsolete RFC 850 and asctime forms. A two-digit
// year is the one of its century that is not more than 50 years ahead.
std::optional<QDateTime> ParseHttpDate(const QString& text, const QDateTime& now)
{
    const QString simple = text.simplified();
    const QLocale c = QLocale::c();
    QDateTime parsed = c.toDateTime(simple, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!parsed.isValid())
        parsed = c.toDateTime(simple, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    if (!parsed.isValid()) {
        // The weekday would be checked against the wrong century.
        const qsizetype comma = simple.indexOf(u',');
        parsed = comma < 0 ? QDateTime()
                           : c.toDateTime(simple.mid(comma + 1).trimmed(), QStringLiteral("dd-MMM-yy HH:mm:ss 'GMT'"));
        if (!parsed.isValid())
            return std::nullopt;
        const int thisYear = now.toUTC().date().year();
        int year = thisYear / 100 * 100 + parsed.date().year() % 100;
        if (year > thisYear + 50)
            year -= 100;
        const QDate date(year, parsed.date().month(), parsed.date().day());
        if (!date.isValid())
            return std::nullopt;
        parsed = QDateTime(date, parsed.time());
    }
    return QDateTime(parsed.date(), parsed.time(), Qt::UTC);
}

bool IsAllowedBase(const QUrl& base)
{
    if (!Core::Net::HttpClient::IsHttpUrl(base))
        return false;
    const QString scheme = base.scheme().toLower();
    return scheme == u"https" || Core::Net::HttpClient::IsLoopbackHost(base);
}

// ---------------------------------------------------------------- file errors

[[noreturn]] void ThrowFileError(const QFile& file)
{
    const QString message = file.fileName() + QStringLiteral("：") + file.errorString();
    if (file.error() == QFileDevice::PermissionsError)
        throw WeatherAccessDeniedError(message);
    throw WeatherIoError(message);
}

[[noreturn]] void ThrowSystemError(const std::system_error& error)
{
    const QString message = QString::fromLocal8Bit(error.what());
    const std::error_code code = error.code();
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
        code == std::errc::read_only_file_system)
        throw WeatherAccessDeniedError(message);
    throw WeatherIoError(message);
}

} // namespace

QUrl OverviewWeatherService::DefaultForecastBase()
{
    return QUrl(QStringLiteral("https://api.open-meteo.com"));
}

QByteArray OverviewWeatherService::UserAgent()
{
    return QByteArrayLiteral("Tamrix/1.0 (") + QByteArray(Core::ProductWebAddress) + QByteArrayLiteral(")");
}

OverviewWeatherService::OverviewWeatherService(QString cachePath)
    : OverviewWeatherService(std::move(cachePath), Options())
{}

OverviewWeatherService::OverviewWeatherService(QString cachePath, Options options)
    : m_cachePath(std::move(cachePath))
    , m_options(std::move(options))
{
    if (!m_options.UtcNow)
        m_options.UtcNow = [] { return QDateTime::currentDateTimeUtc(); };
}

QDateTime OverviewWeatherService::Now() const
{
    return m_options.UtcNow();
}

void OverviewWeatherService::Load()
{
    try {
        ReadCache();
    } catch (const WeatherError& error) {
        Core::AppLogger::Warn(CacheUnusable + error.ShortName());
    } catch (const std::exception&) {
        Core::AppLogger::Warn(CacheUnusable + QStringLiteral("WeatherError"));
    }
}

void OverviewWeatherService::ReadCache()
{
    const QFileInfo info(m_cachePath);
    if (!info.exists() || info.size() > MaxCacheBytes)
        return;
    QFile file(m_cachePath);
    if (!file.open(QIODevice::ReadOnly))
        ThrowFileError(file);
    // Read one byte past the cap: a file that grew since is still refused.
    const QByteArray bytes = file.read(MaxCacheBytes + 1);
    if (file.error() != QFileDevice::NoError)
        ThrowFileError(file);
    if (bytes.size() > MaxCacheBytes)
        return;
    const JsonTree root = ParseJson(bytes);
    if (Int32Of(Member(root, u"version"), u"version") != 1)
        return;
    m_regionId = StringOf(Member(root, u"region"), u"region").value_or(QString());
    m_current.reset();
    m_payload.reset();
    if (!WeatherRegions::Find(m_regionId)) {
        m_regionId.clear();
        return;
    }
    const JsonTree* payload = root.Member(u"payload");
    if (!payload)
        return;
    const std::optional<QString> fetchedText = StringOf(Member(root, u"fetched"), u"fetched");
    if (!fetchedText)
        return;
    const std::optional<QDateTime> fetched = ParseRoundTrip(*fetchedText);
    if (!fetched)
        return;
    OverviewWeather current = Parse(*payload, m_regionId, *fetched);
    m_payload = CompactText(*payload);
    m_current = std::move(current);
}

void OverviewWeatherService::Select(const QString& regionId)
{
    m_regionId = regionId;
    m_current.reset();
    m_payload.reset();
    Save();
}

void OverviewWeatherService::Accept(const OverviewWeather& weather, const QString& payload)
{
    if (weather.RegionId() != m_regionId)
        return;
    m_current = weather;
    m_payload = payload;
    Save();
}

void OverviewWeatherService::Save()
{
    try {
        try {
            const QString folder = QFileInfo(m_cachePath).absolutePath();
            if (!QDir().mkpath(folder))
                throw WeatherIoError(QStringLiteral("无法创建文件夹：") + folder);
            Core::OrderedJsonWriter writer = CompactWriter();
            writer.BeginObject();
            writer.Name(u"version").Int(1);
            writer.Name(u"region").String(m_regionId);
            if (m_current && m_payload) {
                writer.Name(u"fetched").String(RoundTripText(m_current->FetchedAt()));
                writer.Name(u"payload");
                WriteTree(writer, ParseJson(m_payload->toUtf8()));
            }
            writer.EndObject();
            Core::AtomicFile::Write(m_cachePath, writer.ToUtf8());
        } catch (const std::system_error& error) {
            ThrowSystemError(error);
        }
    } catch (const WeatherError& error) {
        Core::AppLogger::Warn(SaveFailed + error.ShortName());
    }
}

QUrl OverviewWeatherService::RequestUri(const WeatherRegion& region)
{
    return RequestUri(region, DefaultForecastBase());
}

QUrl OverviewWeatherService::RequestUri(const WeatherRegion& region, const QUrl& base)
{
    QByteArray text = base.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    text += QByteArrayLiteral("/v1/forecast?latitude=") + QByteArray::number(region.Latitude, 'f', 4) +
            QByteArrayLiteral("&longitude=") + QByteArray::number(region.Longitude, 'f', 4) +
            QByteArrayLiteral("&current=temperature_2m,weather_code,is_day,precipitation,cloud_cover,wind_speed_10m"
                              "&daily=sunrise,sunset&timezone=Asia%2FShanghai&forecast_days=2");
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

std::chrono::milliseconds OverviewWeatherService::RetryAfterOf(const QByteArray& header, const QDateTime& now)
{
    std::chrono::milliseconds wait = RetryWithoutHeader;
    const QString text = QString::fromLatin1(header).trimmed();
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(text).hasMatch()) {
        bool ok = false;
        const qint64 seconds = text.toLongLong(&ok);
        // More seconds than a day of waits could ever mean: wait the hour.
        if (ok && seconds <= std::numeric_limits<qint64>::max() / 1000)
            wait = std::chrono::seconds(seconds);
    } else if (const std::optional<QDateTime> date = ParseHttpDate(text, now)) {
        wait = std::chrono::milliseconds(now.msecsTo(*date));
    }
    return std::max(wait, ShortestRetry);
}

OverviewWeather OverviewWeatherService::Parse(const JsonTree& root, const QString& regionId, const QDateTime& fetchedAt)
{
    const JsonTree* error = OptionalMember(root, u"error");
    if (error && error->IsBool() && error->BoolValue())
        throw WeatherJsonError(QStringLiteral("天气服务返回错误"));
    if (Int32Of(Member(root, u"utc_offset_seconds"), u"utc_offset_seconds") != BeijingOffsetSeconds)
        throw WeatherJsonError(QStringLiteral("天气时区不匹配"));
    const JsonTree& units = ObjectMember(root, u"current_units");
    RequireUnit(units, u"temperature_2m", u"°C");
    RequireUnit(units, u"wind_speed_10m", u"km/h");
    RequireUnit(units, u"precipitation", u"mm");
    const JsonTree& current = ObjectMember(root, u"current");

    auto sun = std::make_shared<QList<SunTimes>>();
    if (const JsonTree* daily = OptionalMember(root, u"daily")) {
        const JsonTree* sunrise = OptionalMember(*daily, u"sunrise");
        const JsonTree* sunset = OptionalMember(*daily, u"sunset");
        if (sunrise && sunset) {
            if (!sunrise->IsArray() || !sunset->IsArray())
                throw WeatherKindError(QStringLiteral("日出日落不是数组"));
            const qsizetype count = std::min(sunrise->Elements().size(), sunset->Elements().size());
            for (qsizetype i = 0; i < count; ++i) {
                const JsonTree& rise = sunrise->Elements().at(i);
                const JsonTree& set = sunset->Elements().at(i);
                if (rise.IsString() && set.IsString())
                    sun->append({TimeOf(rise), TimeOf(set)});
            }
        }
    }

    const QDateTime validAt = TimeOf(Member(current, u"time"));
    const double temperature = NumberOf(current, u"temperature_2m", -100, 70);
    const qint32 code = Int32Of(Member(current, u"weather_code"), u"weather_code");
    const double wind = NumberOf(current, u"wind_speed_10m", 0, 500);
    const double cloud = NumberOf(current, u"cloud_cover", 0, 100);
    const double precipitation = NumberOf(current, u"precipitation", 0, 1000);
    return OverviewWeather(regionId, fetchedAt, validAt, temperature, code, wind, cloud, precipitation, std::move(sun));
}

QCoro::Task<OverviewWeatherService::FetchResult> OverviewWeatherService::FetchAsync(WeatherRegion region,
                                                                                    std::stop_token cancel)
{
    // Nothing of the service is touched after the first suspension.
    const QUrl base = m_options.ForecastBase;
    const std::chrono::milliseconds timeout = m_options.Timeout;
    const std::function<QDateTime()> now = m_options.UtcNow;
    Core::Net::HttpClient& client = m_options.Client ? *m_options.Client : Core::Net::HttpClient::Shared();

    if (!IsAllowedBase(base))
        throw Core::Net::HttpRequestError(QStringLiteral("天气服务地址必须使用 https：") + base.toDisplayString());
    if (cancel.stop_requested())
        throw Core::OperationCanceledError();

    Core::Net::HttpRequest request;
    request.Url = RequestUri(region, base);
    request.Headers.append({QByteArrayLiteral("User-Agent"), UserAgent()});
    request.Timeout = timeout;
    request.MaxBodyBytes = MaxResponseBytes;
    QFuture<Core::Net::HttpResponse> sending = client.SendAsync(std::move(request), cancel);
    const Core::Net::HttpResponse response = co_await sending;

    switch (response.Outcome) {
    case Core::Net::HttpOutcome::Completed:
        break;
    case Core::Net::HttpOutcome::Canceled:
    case Core::Net::HttpOutcome::TimedOut:
        throw Core::OperationCanceledError();
    case Core::Net::HttpOutcome::BodyTooLarge:
        throw WeatherJsonError(QStringLiteral("天气数据过大"));
    case Core::Net::HttpOutcome::NetworkError:
        throw Core::Net::HttpRequestError(QStringLiteral("天气服务请求失败：") + response.ErrorText, response.Status);
    }
    if (response.Status == 429)
        throw WeatherRequestException(QStringLiteral("天气服务繁忙，稍后再试"),
                                      RetryAfterOf(response.Header(QByteArrayLiteral("Retry-After")), now()));
    if (!Core::Net::IsSuccessStatus(response.Status))
        throw Core::Net::HttpRequestError(QStringLiteral("天气服务返回 HTTP ") + QString::number(response.Status),
                                          response.Status);

    QString text = QString::fromUtf8(response.Body);
    if (text.size() > MaxResponseChars)
        throw WeatherJsonError(QStringLiteral("天气数据过大"));
    const JsonTree root = ParseJson(response.Body);
    OverviewWeather record = Parse(root, region.Id, now());
    if (!record.IsUsable(now()))
        throw WeatherJsonError(QStringLiteral("天气数据时间已过期"));
    co_return FetchResult(std::move(record), std::move(text));
}

} // namespace Ostrane::Services
