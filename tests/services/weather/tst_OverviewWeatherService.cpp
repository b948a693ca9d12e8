#include "services/weather/OverviewWeatherService.h"

#include "base/logging/AppLogger.h"
#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "core/net/HttpRequestError.h"
#include "services/weather/WeatherErrors.h"
#include "services/weather/WeatherRequestException.h"
#include "support/LoopbackHttpServer.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <stop_token>

using namespace std::chrono_literals;
using Ostrane::Core::AppLogger;
using Ostrane::Core::JsonTree;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::Net::HttpRequestError;
using Ostrane::Services::OverviewWeather;
using Ostrane::Services::OverviewWeatherService;
using Ostrane::Services::WeatherError;
using Ostrane::Services::WeatherRegion;
using Ostrane::Services::WeatherRequestException;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

namespace {

constexpr int China = 8 * 3600;
// The test's clock: noon in Beijing.
const QDateTime Now(QDate(2026, 6, 1), QTime(4, 0), Qt::UTC);

const WeatherRegion Dongcheng{u"110101"_qs,
                              u"北京市"_qs,
                              u"北京市"_qs,
                              u"东城区"_qs,
                              39.9270,
                              116.4101,
                              u"bei jing bei jing dong cheng beijingbeijingdongcheng"_qs};

QString ChinaText(const QDateTime& instant)
{
    return instant.toOffsetFromUtc(China).toString(u"yyyy-MM-dd'T'HH:mm"_qs);
}

const QString DefaultDaily =
    uR"(,"daily":{"time":["2026-06-01","2026-06-02"],"sunrise":["2026-06-01T04:46","2026-06-02T04:46"],)"
    uR"("sunset":["2026-06-01T19:37","2026-06-02T19:38"]})"_qs;

// A forecast answer as the service writes it, observed at the test clock's
// quarter hour; one part replaced by the given text.
QByteArray Answer(const QString& part = {}, const QString& value = {})
{
    QMap<QString, QString> parts{
        {u"OFFSET"_qs, u"28800"_qs},
        {u"TUNIT"_qs, u"°C"_qs},
        {u"WUNIT"_qs, u"km/h"_qs},
        {u"PUNIT"_qs, u"mm"_qs},
        {u"TIME"_qs, u"\"" + ChinaText(Now) + u"\""},
        {u"TEMP"_qs, u"21.5"_qs},
        {u"CODE"_qs, u"3"_qs},
        {u"PRECIP"_qs, u"0.0"_qs},
        {u"CLOUD"_qs, u"40"_qs},
        {u"WIND"_qs, u"7.2"_qs},
        {u"DAILY"_qs, DefaultDaily},
        {u"EXTRA"_qs, QString()},
    };
    if (!part.isEmpty()) {
        Q_ASSERT(parts.contains(part));
        parts[part] = value;
    }
    QString text =
        uR"({"latitude":39.875,"longitude":116.375,"generationtime_ms":0.07,"utc_offset_seconds":OFFSET,)"
        uR"("timezone":"Asia/Shanghai","timezone_abbreviation":"GMT+8","elevation":49.0,)"
        uR"("current_units":{"time":"iso8601","interval":"seconds","temperature_2m":"TUNIT","weather_code":"wmo code",)"
        uR"("is_day":"","precipitation":"PUNIT","cloud_cover":"%","wind_speed_10m":"WUNIT"},)"
        uR"("current":{"time":TIME,"interval":900,"temperature_2m":TEMP,"weather_code":CODE,"is_day":1,)"
        uR"("precipitation":PRECIP,"cloud_cover":CLOUD,"wind_speed_10m":WIND})"
        uR"(DAILYEXTRA})"_qs;
    // No name is part of another, nor of any value.
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
        text.replace(it.key(), it.value());
    return text.toUtf8();
}

// An answer padded inside with a string member to exactly that many
// characters of the given kind.
QByteArray AnswerOfLength(qsizetype characters, QChar pad)
{
    const QString base = QString::fromUtf8(Answer());
    const QString member = u",\"pad\":\"\""_qs;
    const qsizetype fill = characters - base.size() - member.size();
    Q_ASSERT(fill > 0);
    QString text = base.left(base.size() - 1) + u",\"pad\":\"" + QString(fill, pad) + u"\"}";
    Q_ASSERT(text.size() == characters);
    return text.toUtf8();
}

struct Outcome
{
    std::optional<OverviewWeatherService::FetchResult> Value;
    // The failure's type in short, "" on success.
    QString Type;
    QString Message;
    int Status = 0;
    std::chrono::milliseconds RetryAfter{0};
};

Outcome Finish(QCoro::Task<OverviewWeatherService::FetchResult> task)
{
    Outcome outcome;
    std::exception_ptr error;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            outcome.Value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    }());
    if (!error)
        return outcome;
    try {
        std::rethrow_exception(error);
    } catch (const WeatherRequestException& failure) {
        outcome.Type = failure.ShortName();
        outcome.Message = failure.Message();
        outcome.RetryAfter = failure.RetryAfter();
    } catch (const WeatherError& failure) {
        outcome.Type = failure.ShortName();
        outcome.Message = failure.Message();
    } catch (const HttpRequestError& failure) {
        outcome.Type = u"HttpRequestError"_qs;
        outcome.Message = failure.Message();
        outcome.Status = failure.Status();
    } catch (const OperationCanceledError&) {
        outcome.Type = u"OperationCanceledError"_qs;
    } catch (const std::exception& failure) {
        outcome.Type = u"other"_qs;
        outcome.Message = QString::fromUtf8(failure.what());
    }
    return outcome;
}

OverviewWeatherService::Options OptionsFor(const QUrl& base, std::chrono::milliseconds timeout = 15000ms)
{
    OverviewWeatherService::Options options;
    options.ForecastBase = base;
    options.Timeout = timeout;
    options.UtcNow = [] { return Now; };
    return options;
}

Outcome FetchFrom(LoopbackHttpServer& server, std::stop_token cancel = {})
{
    OverviewWeatherService service(QString(), OptionsFor(server.Url()));
    return Finish(service.FetchAsync(Dongcheng, std::move(cancel)));
}

Outcome FetchAnswer(const Reply& reply)
{
    LoopbackHttpServer server;
    server.Enqueue(reply);
    return FetchFrom(server);
}

quint64 LastLogSequence()
{
    const QList<Ostrane::Core::LogEntry> entries = AppLogger::GetSnapshot();
    return entries.isEmpty() ? 0 : entries.constLast().Sequence;
}

// The weather log lines since that entry.
QStringList WeatherLogSince(quint64 after)
{
    QStringList lines;
    for (const Ostrane::Core::LogEntry& entry : AppLogger::GetSnapshot()) {
        if (entry.Sequence > after && entry.Message.startsWith(u"天气"))
            lines.append(entry.Level + u' ' + entry.Message);
    }
    return lines;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString CompactPayload(const QByteArray& answer)
{
    // Answer() already writes no white space.
    return QString::fromUtf8(answer);
}

} // namespace

class tst_OverviewWeatherService : public QObject
{
    Q_OBJECT

private slots:
    void requestLineAndUserAgent();
    void requestUriOfThePublicService();
    void answerGivesTheRecord();
    void answersAreChecked_data();
    void answersAreChecked();
    void sunTimes_data();
    void sunTimes();
    void tooManyRequestsTellsHowLongToWait_data();
    void tooManyRequestsTellsHowLongToWait();
    void otherStatusIsAnHttpFailure_data();
    void otherStatusIsAnHttpFailure();
    void bodyIsCappedInCharacters_data();
    void bodyIsCappedInCharacters();
    void oversizedBodyStopsTheReading_data();
    void oversizedBodyStopsTheReading();
    void stalledReplyFailsAtTheTimeout();
    void cancelEndsTheRequestAtOnce();
    void cancelledTokenSendsNothing();
    void plainHttpOnlyForLoopback_data();
    void plainHttpOnlyForLoopback();

    void selectEmptyWritesVersionAndRegion();
    void acceptedAnswerIsCachedAndLoaded();
    void acceptForAnotherRegionWritesNothing();
    void selectDropsTheWeather();
    void cacheSizeIsCapped_data();
    void cacheSizeIsCapped();
    void unknownRegionIsClearedWithoutWriting();
    void cacheFailures_data();
    void cacheFailures();
    void unreadableCacheIsLogged();
    void failedSaveIsLogged_data();
    void failedSaveIsLogged();
};

void tst_OverviewWeatherService::requestLineAndUserAgent()
{
    LoopbackHttpServer server;
    server.Enqueue(Reply::Body(200, Answer()));
    const Outcome outcome = FetchFrom(server);
    QVERIFY2(outcome.Value, qPrintable(outcome.Type + u' ' + outcome.Message));
    QCOMPARE(server.Requests().size(), 1);
    const LoopbackHttpServer::Request request = server.Requests().constFirst();
    QCOMPARE(request.Method, QByteArray("GET"));
    QCOMPARE(request.Path,
             QByteArray("/v1/forecast?latitude=39.9270&longitude=116.4101&current=temperature_2m,weather_code,is_day,"
                        "precipitation,cloud_cover,wind_speed_10m&daily=sunrise,sunset&timezone=Asia%2FShanghai&"
                        "forecast_days=2"));
    QCOMPARE(request.Header("User-Agent"), QByteArray("Tamrix/1.0 (https://tamrix.app)"));
    QCOMPARE(OverviewWeatherService::UserAgent(), QByteArray("Tamrix/1.0 (https://tamrix.app)"));
}

void tst_OverviewWeatherService::requestUriOfThePublicService()
{
    WeatherRegion south = Dongcheng;
    south.Latitude = 22.51974;
    south.Longitude = 113.38705;
    QCOMPARE(OverviewWeatherService::RequestUri(south).toEncoded(),
             QByteArray("https://api.open-meteo.com/v1/forecast?latitude=22.5197&longitude=113.3871&current="
                        "temperature_2m,weather_code,is_day,precipitation,cloud_cover,wind_speed_10m&daily=sunrise,"
                        "sunset&timezone=Asia%2FShanghai&forecast_days=2"));
}

void tst_OverviewWeatherService::answerGivesTheRecord()
{
    const QByteArray body = Answer(u"CODE"_qs, u"61"_qs);
    const Outcome outcome = FetchAnswer(Reply::Body(200, body));
    QVERIFY2(outcome.Value, qPrintable(outcome.Type + u' ' + outcome.Message));
    const OverviewWeather& record = outcome.Value->first;
    QCOMPARE(outcome.Value->second, QString::fromUtf8(body));
    QCOMPARE(record.RegionId(), u"110101"_qs);
    QCOMPARE(record.FetchedAt(), Now);
    QCOMPARE(record.FetchedAt().offsetFromUtc(), 0);
    QCOMPARE(record.ValidAt(), Now);
    QCOMPARE(record.ValidAt().offsetFromUtc(), China);
    QCOMPARE(record.Temperature(), 21.5);
    QCOMPARE(record.Code(), 61);
    QCOMPARE(record.WindKmh(), 7.2);
    QCOMPARE(record.CloudPercent(), 40.0);
    QCOMPARE(record.Precipitation(), 0.0);
    QCOMPARE(record.Sun().size(), 2);
    QCOMPARE(record.Sun().at(1).Sunset, QDateTime(QDate(2026, 6, 2), QTime(19, 38), Qt::OffsetFromUTC, China));
    QVERIFY(record.IsFresh(Now));
    QCOMPARE(record.PeriodAt(Now), u"Day"_qs);
}

void tst_OverviewWeatherService::answersAreChecked_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    const QString json = u"WeatherJsonError"_qs;
    QTest::newRow("error true") << u"EXTRA"_qs << u",\"error\":true"_qs << json << u"天气服务返回错误"_qs;
    QTest::newRow("error false") << u"EXTRA"_qs << u",\"error\":false"_qs << QString() << QString();
    QTest::newRow("error as text") << u"EXTRA"_qs << u",\"error\":\"true\""_qs << QString() << QString();
    QTest::newRow("error as number") << u"EXTRA"_qs << u",\"error\":1"_qs << QString() << QString();
    QTest::newRow("offset 3600") << u"OFFSET"_qs << u"3600"_qs << json << u"天气时区不匹配"_qs;
    QTest::newRow("offset 28800.0") << u"OFFSET"_qs << u"28800.0"_qs << u"WeatherFormatError"_qs << QString();
    QTest::newRow("offset as text") << u"OFFSET"_qs << u"\"28800\""_qs << u"WeatherKindError"_qs << QString();
    QTest::newRow("°F") << u"TUNIT"_qs << u"°F"_qs << json << u"天气单位不匹配"_qs;
    QTest::newRow("m/s") << u"WUNIT"_qs << u"m/s"_qs << json << u"天气单位不匹配"_qs;
    QTest::newRow("KM/H") << u"WUNIT"_qs << u"KM/H"_qs << json << u"天气单位不匹配"_qs;
    QTest::newRow("inch") << u"PUNIT"_qs << u"inch"_qs << json << u"天气单位不匹配"_qs;
    QTest::newRow("cloud cover 100") << u"CLOUD"_qs << u"100"_qs << QString() << QString();
    QTest::newRow("cloud cover 100.5") << u"CLOUD"_qs << u"100.5"_qs << json << u"天气字段异常"_qs;
    QTest::newRow("cloud cover -0.1") << u"CLOUD"_qs << u"-0.1"_qs << json << u"天气字段异常"_qs;
    QTest::newRow("temperature -100") << u"TEMP"_qs << u"-100"_qs << QString() << QString();
    QTest::newRow("temperature -100.1") << u"TEMP"_qs << u"-100.1"_qs << json << u"天气字段异常"_qs;
    QTest::newRow("temperature 70") << u"TEMP"_qs << u"7e1"_qs << QString() << QString();
    QTest::newRow("temperature 70.1") << u"TEMP"_qs << u"70.1"_qs << json << u"天气字段异常"_qs;
    QTest::newRow("temperature beyond a double") << u"TEMP"_qs << u"1e400"_qs << json << u"天气字段异常"_qs;
    QTest::newRow("temperature as text") << u"TEMP"_qs << u"\"21\""_qs << u"WeatherFormatError"_qs << QString();
    QTest::newRow("wind 500") << u"WIND"_qs << u"500"_qs << QString() << QString();
    QTest::newRow("wind 500.1") << u"WIND"_qs << u"500.1"_qs << json << u"天气字段异常"_qs;
    QTest::newRow("precipitation 1000.1") << u"PRECIP"_qs << u"1000.1"_qs << json << u"天气字段异常"_qs;
    QTest::newRow("code 3.0") << u"CODE"_qs << u"3.0"_qs << u"WeatherFormatError"_qs << QString();
    QTest::newRow("code beyond 32 bits") << u"CODE"_qs << u"2147483648"_qs << u"WeatherFormatError"_qs << QString();
    QTest::newRow("code as text") << u"CODE"_qs << u"\"3\""_qs << u"WeatherKindError"_qs << QString();
    QTest::newRow("time with a blank") << u"TIME"_qs << u"\"2026-06-01 12:00\""_qs << u"WeatherFormatError"_qs
                                       << QString();
    QTest::newRow("time with seconds") << u"TIME"_qs << u"\"2026-06-01T12:00:00\""_qs << u"WeatherFormatError"_qs
                                       << QString();
    QTest::newRow("time null") << u"TIME"_qs << u"null"_qs << u"WeatherNullError"_qs << QString();
    QTest::newRow("time as number") << u"TIME"_qs << u"1200"_qs << u"WeatherKindError"_qs << QString();
    QTest::newRow("observed 3 h ago") << u"TIME"_qs << u"\"" + ChinaText(Now.addSecs(-3 * 3600)) + u"\"" << QString()
                                      << QString();
    QTest::newRow("observed 3 h 1 min ago")
        << u"TIME"_qs << u"\"" + ChinaText(Now.addSecs(-3 * 3600 - 60)) + u"\"" << json << u"天气数据时间已过期"_qs;
    QTest::newRow("observed 31 min ahead")
        << u"TIME"_qs << u"\"" + ChinaText(Now.addSecs(31 * 60)) + u"\"" << json << u"天气数据时间已过期"_qs;
    QTest::newRow("not JSON") << u"EXTRA"_qs << u",}"_qs << json << QString();
}

void tst_OverviewWeatherService::answersAreChecked()
{
    QFETCH(QString, part);
    QFETCH(QString, value);
    QFETCH(QString, type);
    QFETCH(QString, message);
    const Outcome outcome = FetchAnswer(Reply::Body(200, Answer(part, value)));
    QCOMPARE(outcome.Type, type);
    if (!message.isEmpty())
        QCOMPARE(outcome.Message, message);
    QCOMPARE(bool(outcome.Value), type.isEmpty());
}

void tst_OverviewWeatherService::sunTimes_data()
{
    QTest::addColumn<QString>("daily");
    QTest::addColumn<int>("pairs");
    QTest::newRow("no daily") << QString() << 0;
    QTest::newRow("no sunset") << uR"(,"daily":{"sunrise":["2026-06-01T04:46"]})"_qs << 0;
    QTest::newRow("shorter list decides")
        << uR"(,"daily":{"sunrise":["2026-06-01T04:46"],"sunset":["2026-06-01T19:37","2026-06-02T19:38"]})"_qs << 1;
    QTest::newRow("non-text elements skipped")
        << uR"(,"daily":{"sunrise":[null,"2026-06-02T04:46",3],"sunset":["2026-06-01T19:37","2026-06-02T19:38","x"]})"_qs
        << 1;
}

void tst_OverviewWeatherService::sunTimes()
{
    QFETCH(QString, daily);
    QFETCH(int, pairs);
    const Outcome outcome = FetchAnswer(Reply::Body(200, Answer(u"DAILY"_qs, daily)));
    QVERIFY2(outcome.Value, qPrintable(outcome.Type + u' ' + outcome.Message));
    QCOMPARE(outcome.Value->first.Sun().size(), pairs);
    if (pairs == 0) {
        // The hour rule: 19:30 in Beijing is night without a sunset to go by.
        QCOMPARE(outcome.Value->first.PeriodAt(Now.addSecs(7 * 3600 + 1800)), u"Night"_qs);
    }
}

void tst_OverviewWeatherService::tooManyRequestsTellsHowLongToWait_data()
{
    QTest::addColumn<QByteArray>("retryAfter");
    QTest::addColumn<qint64>("waitSeconds");
    const auto httpDate = [](const QDateTime& instant) {
        return QLocale::c().toString(instant.toUTC(), u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_qs).toLatin1();
    };
    QTest::newRow("60 s") << QByteArray("60") << qint64(300);
    QTest::newRow("300 s") << QByteArray("300") << qint64(300);
    QTest::newRow("600 s") << QByteArray("600") << qint64(600);
    QTest::newRow("no header") << QByteArray() << qint64(3600);
    QTest::newRow("unreadable") << QByteArray("soon") << qint64(3600);
    QTest::newRow("date in the past") << httpDate(Now.addSecs(-600)) << qint64(300);
    QTest::newRow("date 20 min ahead") << httpDate(Now.addSecs(1200)) << qint64(1200);
    QTest::newRow("obsolete date form") << QByteArray("Monday, 01-Jun-26 04:20:00 GMT") << qint64(1200);
}

void tst_OverviewWeatherService::tooManyRequestsTellsHowLongToWait()
{
    QFETCH(QByteArray, retryAfter);
    QFETCH(qint64, waitSeconds);
    Reply reply = Reply::Body(429, QByteArrayLiteral("{\"error\":true,\"reason\":\"Too many requests\"}"));
    if (!retryAfter.isEmpty())
        reply.ReplyHeaders.append({QByteArrayLiteral("Retry-After"), retryAfter});
    const Outcome outcome = FetchAnswer(reply);
    QCOMPARE(outcome.Type, u"WeatherRequestException"_qs);
    QCOMPARE(outcome.Message, u"天气服务繁忙，稍后再试"_qs);
    QCOMPARE(qint64(outcome.RetryAfter.count()), waitSeconds * 1000);
}

void tst_OverviewWeatherService::otherStatusIsAnHttpFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("400 with an error answer") << 400;
    QTest::newRow("404") << 404;
    QTest::newRow("503") << 503;
}

void tst_OverviewWeatherService::otherStatusIsAnHttpFailure()
{
    QFETCH(int, status);
    const Outcome outcome =
        FetchAnswer(Reply::Body(status, QByteArrayLiteral("{\"error\":true,\"reason\":\"Invalid latitude\"}")));
    QCOMPARE(outcome.Type, u"HttpRequestError"_qs);
    QCOMPARE(outcome.Status, status);
}

void tst_OverviewWeatherService::bodyIsCappedInCharacters_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("type");
    // Three bytes a character: far more bytes than characters, within the cap.
    QTest::newRow("65,536 characters") << AnswerOfLength(65536, u'雨') << QString();
    QTest::newRow("65,537 characters") << AnswerOfLength(65537, u'雨') << u"WeatherJsonError"_qs;
    QTest::newRow("65,537 ASCII characters") << AnswerOfLength(65537, u'a') << u"WeatherJsonError"_qs;
}

void tst_OverviewWeatherService::bodyIsCappedInCharacters()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, type);
    const Outcome outcome = FetchAnswer(Reply::Body(200, body));
    QCOMPARE(outcome.Type, type);
    if (!type.isEmpty())
        QCOMPARE(outcome.Message, u"天气数据过大"_qs);
}

void tst_OverviewWeatherService::oversizedBodyStopsTheReading_data()
{
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("chunked");
    QTest::newRow("Content-Length says so") << true << false;
    QTest::newRow("more bytes arrive, without a length") << false << false;
    QTest::newRow("more bytes arrive, chunked") << false << true;
}

void tst_OverviewWeatherService::oversizedBodyStopsTheReading()
{
    QFETCH(bool, announced);
    QFETCH(bool, chunked);
    Reply reply;
    reply.ReplyHeaders.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    if (announced) {
        // The length alone fails it: the body never comes.
        reply.ReplyHeaders.append({QByteArrayLiteral("Content-Length"), QByteArrayLiteral("1000000")});
        reply.Chunks.append({QByteArray(1000, ' '), 0, true});
    } else if (chunked) {
        reply.NoLength = true;
        reply.Chunks.append({QByteArray(OverviewWeatherService::MaxResponseBytes + 1, ' '), 0});
    } else {
        // The rest of the body never comes: reading must stop at the cap.
        reply.Chunks.append({QByteArray(OverviewWeatherService::MaxResponseBytes + 1, ' '), 0});
        reply.Chunks.append({QByteArray("{}"), 0, true});
    }
    const Outcome outcome = FetchAnswer(reply);
    QCOMPARE(outcome.Type, u"WeatherJsonError"_qs);
    QCOMPARE(outcome.Message, u"天气数据过大"_qs);
}

void tst_OverviewWeatherService::stalledReplyFailsAtTheTimeout()
{
    LoopbackHttpServer server;
    Reply silent;
    silent.NoAnswer = true;
    server.Enqueue(silent);
    OverviewWeatherService service(QString(), OptionsFor(server.Url(), 300ms));
    const Outcome outcome = Finish(service.FetchAsync(Dongcheng, {}));
    QCOMPARE(outcome.Type, u"OperationCanceledError"_qs);
    QCOMPARE(server.Requests().size(), 1);
}

void tst_OverviewWeatherService::cancelEndsTheRequestAtOnce()
{
    LoopbackHttpServer server;
    Reply silent;
    silent.NoAnswer = true;
    server.Enqueue(silent);
    // A time-out the test would never outlive: only the token can end it.
    OverviewWeatherService service(QString(), OptionsFor(server.Url(), 3600000ms));
    std::stop_source source;
    QCoro::Task<OverviewWeatherService::FetchResult> task = service.FetchAsync(Dongcheng, source.get_token());
    QVERIFY(QTest::qWaitFor([&server] { return server.Requests().size() == 1; }));
    source.request_stop();
    const Outcome outcome = Finish(std::move(task));
    QCOMPARE(outcome.Type, u"OperationCanceledError"_qs);
}

void tst_OverviewWeatherService::cancelledTokenSendsNothing()
{
    LoopbackHttpServer server;
    server.Enqueue(Reply::Body(200, Answer()));
    std::stop_source source;
    source.request_stop();
    const Outcome outcome = FetchFrom(server, source.get_token());
    QCOMPARE(outcome.Type, u"OperationCanceledError"_qs);
    QVERIFY(server.Requests().isEmpty());
}

void tst_OverviewWeatherService::plainHttpOnlyForLoopback_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::newRow("http elsewhere") << QUrl(u"http://api.open-meteo.com"_qs);
    QTest::newRow("ftp") << QUrl(u"ftp://127.0.0.1"_qs);
    QTest::newRow("no host") << QUrl(u"https:///v1"_qs);
}

void tst_OverviewWeatherService::plainHttpOnlyForLoopback()
{
    QFETCH(QUrl, base);
    OverviewWeatherService service(QString(), OptionsFor(base));
    const Outcome outcome = Finish(service.FetchAsync(Dongcheng, {}));
    QCOMPARE(outcome.Type, u"HttpRequestError"_qs);
}

void tst_OverviewWeatherService::selectEmptyWritesVersionAndRegion()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"settings/overview-weather.json"_qs);
    OverviewWeatherService service(path);
    service.Select(QString());
    QCOMPARE(ReadFile(path), QByteArray("{\"version\":1,\"region\":\"\"}"));
    service.Select(u"110101"_qs);
    QCOMPARE(ReadFile(path), QByteArray("{\"version\":1,\"region\":\"110101\"}"));
    QVERIFY(!QFile::exists(path + u".tmp"));
}

void tst_OverviewWeatherService::acceptedAnswerIsCachedAndLoaded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"overview-weather.json"_qs);
    // The service's own spacing is not kept; numbers keep their form.
    const QByteArray spaced =
        "{ \"utc_offset_seconds\" : 28800 ,\n" + Answer().mid(1).replace(",\"utc_offset_seconds\":28800", "");
    LoopbackHttpServer server;
    server.Enqueue(Reply::Body(200, spaced));
    OverviewWeatherService service(path, OptionsFor(server.Url()));
    service.Select(u"110101"_qs);
    const Outcome outcome = Finish(service.FetchAsync(Dongcheng, {}));
    QVERIFY2(outcome.Value, qPrintable(outcome.Type + u' ' + outcome.Message));
    service.Accept(outcome.Value->first, outcome.Value->second);
    QCOMPARE(service.Current()->Temperature(), 21.5);
    QCOMPARE(*service.Payload(), QString::fromUtf8(spaced));

    const QByteArray compact =
        "{\"utc_offset_seconds\":28800," + Answer().mid(1).replace(",\"utc_offset_seconds\":28800", "");
    QCOMPARE(ReadFile(path), "{\"version\":1,\"region\":\"110101\",\"fetched\":\"2026-06-01T04:00:00.0000000+00:00\","
                             "\"payload\":" +
                                 compact + "}");

    // Read back whatever its age.
    OverviewWeatherService later(path, OptionsFor(server.Url()));
    later.Load();
    QCOMPARE(later.RegionId(), u"110101"_qs);
    QVERIFY(later.Current());
    QCOMPARE(later.Current()->FetchedAt(), Now);
    QCOMPARE(later.Current()->ValidAt(), Now);
    QCOMPARE(later.Current()->Code(), 3);
    QCOMPARE(later.Current()->Precipitation(), 0.0);
    QCOMPARE(later.Current()->Sun().size(), 2);
    QCOMPARE(*later.Payload(), QString::fromUtf8(compact));
    QVERIFY(!later.Current()->IsUsable(Now.addDays(1)));
}

void tst_OverviewWeatherService::acceptForAnotherRegionWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"overview-weather.json"_qs);
    OverviewWeatherService service(path, OptionsFor(QUrl()));
    service.Select(u"110101"_qs);
    QVERIFY(QFile::remove(path));
    const JsonTree root = JsonTree::Parse(Answer());
    service.Accept(OverviewWeatherService::Parse(root, u"110102"_qs, Now), QString::fromUtf8(Answer()));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!service.Current());
    QVERIFY(!service.Payload());
    // Ids compare as written.
    service.Accept(OverviewWeatherService::Parse(root, u"110101 "_qs, Now), QString::fromUtf8(Answer()));
    QVERIFY(!QFile::exists(path));
}

void tst_OverviewWeatherService::selectDropsTheWeather()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"overview-weather.json"_qs);
    OverviewWeatherService service(path, OptionsFor(QUrl()));
    service.Select(u"110101"_qs);
    service.Accept(OverviewWeatherService::Parse(JsonTree::Parse(Answer()), u"110101"_qs, Now),
                   CompactPayload(Answer()));
    QVERIFY(service.Current());
    service.Select(u"110102"_qs);
    QVERIFY(!service.Current());
    QVERIFY(!service.Payload());
    QCOMPARE(ReadFile(path), QByteArray("{\"version\":1,\"region\":\"110102\"}"));
}

void tst_OverviewWeatherService::cacheSizeIsCapped_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("regionId");
    QTest::newRow("65,536 bytes") << 65536 << u"110101"_qs;
    QTest::newRow("65,537 bytes") << 65537 << QString();
}

void tst_OverviewWeatherService::cacheSizeIsCapped()
{
    QFETCH(int, size);
    QFETCH(QString, regionId);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"overview-weather.json"_qs);
    const QByteArray head = "{\"version\":1,\"region\":\"110101\"";
    WriteFile(path, head + QByteArray(size - head.size() - 1, ' ') + "}");
    QCOMPARE(QFileInfo(path).size(), qint64(size));
    const quint64 mark = LastLogSequence();
    OverviewWeatherService service(path);
    service.Load();
    QCOMPARE(service.RegionId(), regionId);
    QCOMPARE(WeatherLogSince(mark), QStringList());
}

void tst_OverviewWeatherService::unknownRegionIsClearedWithoutWriting()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"overview-weather.json"_qs);
    const QByteArray cache = "{\"version\":1,\"region\":\"999999\",\"fetched\":\"2026-06-01T04:00:00.0000000+00:00\","
                             "\"payload\":" +
                             Answer() + "}";
    WriteFile(path, cache);
    const quint64 mark = LastLogSequence();
    OverviewWeatherService service(path);
    service.Load();
    QCOMPARE(service.RegionId(), QString());
    QVERIFY(!service.Current());
    QCOMPARE(ReadFile(path), cache);
    QCOMPARE(WeatherLogSince(mark), QStringList());
}

void tst_OverviewWeatherService::cacheFailures_data()
{
    QTest::addColumn<QByteArray>("cache");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("regionId");
    QTest::addColumn<bool>("weather");
    const QByteArray head = "{\"version\":1,\"region\":\"110101\"";
    const QByteArray fetched = ",\"fetched\":\"2026-06-01T04:00:00.0000000+00:00\"";
    QTest::newRow("whole") << head + fetched + ",\"payload\":" + Answer() + "}" << QString() << u"110101"_qs << true;
    QTest::newRow("offset in hours") << head + ",\"fetched\":\"2026-06-01T12:00:00+08:00\",\"payload\":" + Answer() +
                                            "}"
                                     << QString() << u"110101"_qs << true;
    QTest::newRow("not JSON") << QByteArray("{\"version\":1,") << u"WeatherJsonError"_qs << QString() << false;
    QTest::newRow("an array") << QByteArray("[1]") << u"WeatherKindError"_qs << QString() << false;
    QTest::newRow("no version") << QByteArray("{\"region\":\"110101\"}") << u"WeatherKeyNotFoundError"_qs << QString()
                                << false;
    QTest::newRow("version as text") << QByteArray("{\"version\":\"1\",\"region\":\"110101\"}")
                                     << u"WeatherKindError"_qs << QString() << false;
    QTest::newRow("version 1.0") << QByteArray("{\"version\":1.0,\"region\":\"110101\"}") << u"WeatherFormatError"_qs
                                 << QString() << false;
    QTest::newRow("version 2") << QByteArray("{\"version\":2,\"region\":\"110101\"}") << QString() << QString()
                               << false;
    QTest::newRow("no region") << QByteArray("{\"version\":1}") << u"WeatherKeyNotFoundError"_qs << QString() << false;
    QTest::newRow("region as number") << QByteArray("{\"version\":1,\"region\":110101}") << u"WeatherKindError"_qs
                                      << QString() << false;
    QTest::newRow("region null") << QByteArray("{\"version\":1,\"region\":null}") << QString() << QString() << false;
    QTest::newRow("no payload") << head + fetched + "}" << QString() << u"110101"_qs << false;
    QTest::newRow("payload without fetched")
        << head + ",\"payload\":" + Answer() + "}" << u"WeatherKeyNotFoundError"_qs << u"110101"_qs << false;
    QTest::newRow("fetched null") << head + ",\"fetched\":null,\"payload\":" + Answer() + "}" << QString()
                                  << u"110101"_qs << false;
    QTest::newRow("fetched unreadable") << head + ",\"fetched\":\"yesterday\",\"payload\":" + Answer() + "}"
                                        << QString() << u"110101"_qs << false;
    QTest::newRow("fetched without offset")
        << head + ",\"fetched\":\"2026-06-01T04:00:00\",\"payload\":" + Answer() + "}" << QString() << u"110101"_qs
        << false;
    QTest::newRow("fetched as number") << head + ",\"fetched\":5,\"payload\":" + Answer() + "}"
                                       << u"WeatherKindError"_qs << u"110101"_qs << false;
    QTest::newRow("payload empty") << head + fetched + ",\"payload\":{}}" << u"WeatherKeyNotFoundError"_qs
                                   << u"110101"_qs << false;
    QTest::newRow("payload as text") << head + fetched + ",\"payload\":\"x\"}" << u"WeatherKindError"_qs << u"110101"_qs
                                     << false;
    QTest::newRow("payload time null") << head + fetched + ",\"payload\":" + Answer(u"TIME"_qs, u"null"_qs) + "}"
                                       << u"WeatherNullError"_qs << u"110101"_qs << false;
    QTest::newRow("payload out of range") << head + fetched + ",\"payload\":" + Answer(u"TEMP"_qs, u"90"_qs) + "}"
                                          << u"WeatherJsonError"_qs << u"110101"_qs << false;
}

void tst_OverviewWeatherService::cacheFailures()
{
    QFETCH(QByteArray, cache);
    QFETCH(QString, logged);
    QFETCH(QString, regionId);
    QFETCH(bool, weather);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"overview-weather.json"_qs);
    WriteFile(path, cache);
    const quint64 mark = LastLogSequence();
    OverviewWeatherService service(path);
    service.Load();
    QCOMPARE(WeatherLogSince(mark),
             logged.isEmpty() ? QStringList() : QStringList{u"WARN 天气缓存不可用："_qs + logged});
    QCOMPARE(service.RegionId(), regionId);
    QCOMPARE(bool(service.Current()), weather);
    QCOMPARE(bool(service.Payload()), weather);
    QCOMPARE(ReadFile(path), cache);
}

void tst_OverviewWeatherService::unreadableCacheIsLogged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"overview-weather.json"_qs);
    QVERIFY(QDir().mkpath(path));
    const quint64 mark = LastLogSequence();
    OverviewWeatherService service(path);
    service.Load();
    QCOMPARE(WeatherLogSince(mark), QStringList{u"WARN 天气缓存不可用：WeatherIoError"_qs});
    QCOMPARE(service.RegionId(), QString());

    // A missing file is no failure.
    OverviewWeatherService missing(dir.filePath(u"absent.json"_qs));
    missing.Load();
    QCOMPARE(WeatherLogSince(mark).size(), 1);
}

void tst_OverviewWeatherService::failedSaveIsLogged_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("folder is a file") << u"file"_qs;
    QTest::newRow("cache path is a folder") << u"folder"_qs;
}

void tst_OverviewWeatherService::failedSaveIsLogged()
{
    QFETCH(QString, blocker);
    QTemporaryDir dir;
    QString path;
    if (blocker == u"file") {
        WriteFile(dir.filePath(u"settings"_qs), "not a folder");
        path = dir.filePath(u"settings/overview-weather.json"_qs);
    } else {
        path = dir.filePath(u"overview-weather.json"_qs);
        QVERIFY(QDir().mkpath(path));
    }
    OverviewWeatherService service(path, OptionsFor(QUrl()));
    const quint64 mark = LastLogSequence();
    service.Select(u"110101"_qs);
    QCOMPARE(WeatherLogSince(mark), QStringList{u"WARN 天气偏好保存失败：WeatherIoError"_qs});
    // What the caller set stays in memory.
    QCOMPARE(service.RegionId(), u"110101"_qs);
    const OverviewWeather record = OverviewWeatherService::Parse(JsonTree::Parse(Answer()), u"110101"_qs, Now);
    service.Accept(record, CompactPayload(Answer()));
    QCOMPARE(WeatherLogSince(mark).size(), 2);
    QVERIFY(service.Current());
    QCOMPARE(*service.Payload(), CompactPayload(Answer()));
}

QTEST_GUILESS_MAIN(tst_OverviewWeatherService)
#include "tst_OverviewWeatherService.moc"
