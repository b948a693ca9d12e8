#include "services/weather/OverviewWeather.h"

#include <QTest>

#include <limits>

using Ostrane::Services::OverviewWeather;
using Ostrane::Services::SunTimes;
using Ostrane::Services::WeatherScene;

namespace {

constexpr int China = 8 * 3600;

QDateTime ChinaTime(int day, int hour, int minute, int msec = 0)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, minute).addMSecs(msec), Qt::OffsetFromUTC, China);
}

OverviewWeather Record(const QDateTime& fetchedAt, const QDateTime& validAt, QList<SunTimes> sun = {}, qint32 code = 0)
{
    return OverviewWeather(u"110101"_qs, fetchedAt, validAt, 21.5, code, 7.2, 40, 0,
                           std::make_shared<const QList<SunTimes>>(std::move(sun)));
}

const QDateTime Noon = ChinaTime(1, 12, 0).toUTC();

} // namespace

Q_DECLARE_METATYPE(WeatherScene)
Q_DECLARE_METATYPE(SunTimes)

class tst_OverviewWeather : public QObject
{
    Q_OBJECT

private slots:
    void periodFromSunriseAndSunset_data();
    void periodFromSunriseAndSunset();
    void periodFromTheHour_data();
    void periodFromTheHour();
    void usableAndFresh_data();
    void usableAndFresh();
    void weatherCodes_data();
    void weatherCodes();
    void equalityAndText();
};

void tst_OverviewWeather::periodFromSunriseAndSunset_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("period");
    QTest::newRow("17:54") << ChinaTime(1, 17, 54) << u"Day"_qs;
    QTest::newRow("17:55") << ChinaTime(1, 17, 55) << u"Dusk"_qs;
    QTest::newRow("18:30") << ChinaTime(1, 18, 30) << u"Dusk"_qs;
    QTest::newRow("19:04") << ChinaTime(1, 19, 4) << u"Dusk"_qs;
    QTest::newRow("19:05") << ChinaTime(1, 19, 5) << u"Night"_qs;
    QTest::newRow("05:00 before a 06:10 sunrise") << ChinaTime(1, 5, 0) << u"Night"_qs;
    QTest::newRow("06:09:59.999") << ChinaTime(1, 6, 9, 59999) << u"Night"_qs;
    QTest::newRow("06:10") << ChinaTime(1, 6, 10) << u"Day"_qs;
    QTest::newRow("17:54 given in UTC") << ChinaTime(1, 17, 54).toUTC() << u"Day"_qs;
    QTest::newRow("19:05 given in UTC") << ChinaTime(1, 19, 5).toUTC() << u"Night"_qs;
    QTest::newRow("next day uses its own pair") << ChinaTime(2, 19, 0) << u"Day"_qs;
}

void tst_OverviewWeather::periodFromSunriseAndSunset()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, period);
    const QList<SunTimes> sun{{ChinaTime(1, 6, 10), ChinaTime(1, 18, 30)}, {ChinaTime(2, 6, 11), ChinaTime(2, 19, 40)}};
    QCOMPARE(Record(Noon, Noon, sun).PeriodAt(now), period);
}

void tst_OverviewWeather::periodFromTheHour_data()
{
    QTest::addColumn<QList<SunTimes>>("sun");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("period");
    const QList<SunTimes> none;
    QTest::newRow("05:59") << none << ChinaTime(1, 5, 59) << u"Night"_qs;
    QTest::newRow("06:00") << none << ChinaTime(1, 6, 0) << u"Day"_qs;
    QTest::newRow("16:59") << none << ChinaTime(1, 16, 59) << u"Day"_qs;
    QTest::newRow("17:00") << none << ChinaTime(1, 17, 0) << u"Dusk"_qs;
    QTest::newRow("18:59") << none << ChinaTime(1, 18, 59) << u"Dusk"_qs;
    QTest::newRow("19:00") << none << ChinaTime(1, 19, 0) << u"Night"_qs;
    QTest::newRow("00:00") << none << ChinaTime(1, 0, 0) << u"Night"_qs;
    QTest::newRow("hour of China time, not UTC") << none << ChinaTime(1, 17, 30).toUTC() << u"Dusk"_qs;
    // Only another day's pair, or a pair whose sunset is not after its sunrise.
    QTest::newRow("no pair for today") << QList<SunTimes>{{ChinaTime(2, 6, 11), ChinaTime(2, 19, 40)}}
                                       << ChinaTime(1, 17, 30) << u"Dusk"_qs;
    QTest::newRow("sunset before sunrise")
        << QList<SunTimes>{{ChinaTime(1, 18, 30), ChinaTime(1, 6, 10)}} << ChinaTime(1, 17, 30) << u"Dusk"_qs;
    QTest::newRow("sunset at sunrise") << QList<SunTimes>{{ChinaTime(1, 6, 10), ChinaTime(1, 6, 10)}}
                                       << ChinaTime(1, 17, 30) << u"Dusk"_qs;
}

void tst_OverviewWeather::periodFromTheHour()
{
    QFETCH(QList<SunTimes>, sun);
    QFETCH(QDateTime, now);
    QFETCH(QString, period);
    QCOMPARE(Record(Noon, Noon, sun).PeriodAt(now), period);
    if (sun.isEmpty())
        QCOMPARE(OverviewWeather::PeriodForHour(now.toOffsetFromUtc(China).time().hour()), period);
}

void tst_OverviewWeather::usableAndFresh_data()
{
    QTest::addColumn<qint64>("fetchedAgoMs");
    QTest::addColumn<qint64>("validAgoMs");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("fresh");
    constexpr qint64 minute = 60 * 1000;
    constexpr qint64 hour = 60 * minute;
    QTest::newRow("just fetched") << qint64(0) << qint64(0) << true << true;
    QTest::newRow("fetched 2 h ago") << 2 * hour << qint64(0) << true << false;
    QTest::newRow("fetched 2 h 1 ms ago") << 2 * hour + 1 << qint64(0) << false << false;
    QTest::newRow("fetched 5 min ahead") << -5 * minute << qint64(0) << true << true;
    QTest::newRow("fetched 5 min 1 ms ahead") << -5 * minute - 1 << qint64(0) << false << false;
    QTest::newRow("valid 30 min ahead") << qint64(0) << -30 * minute << true << true;
    QTest::newRow("valid 30 min 1 ms ahead") << qint64(0) << -30 * minute - 1 << false << false;
    QTest::newRow("valid 31 min ahead") << qint64(0) << -31 * minute << false << false;
    QTest::newRow("valid 3 h ago") << qint64(0) << 3 * hour << true << true;
    QTest::newRow("valid 3 h 1 ms ago") << qint64(0) << 3 * hour + 1 << false << false;
    QTest::newRow("fetched 30 min less 1 ms ago") << 30 * minute - 1 << qint64(0) << true << true;
    QTest::newRow("fetched 30 min ago") << 30 * minute << qint64(0) << true << false;
}

void tst_OverviewWeather::usableAndFresh()
{
    QFETCH(qint64, fetchedAgoMs);
    QFETCH(qint64, validAgoMs);
    QFETCH(bool, usable);
    QFETCH(bool, fresh);
    const QDateTime now = Noon;
    const OverviewWeather record =
        Record(now.addMSecs(-fetchedAgoMs), now.addMSecs(-validAgoMs).toOffsetFromUtc(China));
    QCOMPARE(record.IsUsable(now), usable);
    QCOMPARE(record.IsFresh(now), fresh);
}

void tst_OverviewWeather::weatherCodes_data()
{
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<WeatherScene>("scene");
    const struct
    {
        qint32 Code;
        const char16_t* Description;
        WeatherScene Scene;
    } rows[] = {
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
        {96, u"雷雨伴冰雹", WeatherScene::Thunder},
        {97, u"雷雨", WeatherScene::Thunder},
        {99, u"雷雨伴冰雹", WeatherScene::Thunder},
        {-1, u"天气未知", WeatherScene::Overcast},
        {4, u"天气未知", WeatherScene::Overcast},
        {52, u"天气未知", WeatherScene::Overcast},
        {98, u"天气未知", WeatherScene::Overcast},
        {100, u"天气未知", WeatherScene::Overcast},
        {std::numeric_limits<qint32>::min(), u"天气未知", WeatherScene::Overcast},
        {std::numeric_limits<qint32>::max(), u"天气未知", WeatherScene::Overcast},
    };
    for (const auto& row : rows)
        QTest::addRow("%d", row.Code) << row.Code << QString::fromUtf16(row.Description) << row.Scene;
}

void tst_OverviewWeather::weatherCodes()
{
    QFETCH(qint32, code);
    QFETCH(QString, description);
    QFETCH(WeatherScene, scene);
    QCOMPARE(OverviewWeather::Description(code), description);
    QCOMPARE(OverviewWeather::SceneFor(code), scene);
    QCOMPARE(Record(Noon, Noon, {}, code).Scene(), scene);
}

void tst_OverviewWeather::equalityAndText()
{
    const auto sun =
        std::make_shared<const QList<SunTimes>>(QList<SunTimes>{{ChinaTime(1, 6, 10), ChinaTime(1, 18, 30)}});
    const OverviewWeather record(u"110101"_qs, Noon, ChinaTime(1, 12, 0), 21.5, 61, 7.2, 40, 0.4, sun);
    QVERIFY(record == OverviewWeather(record));
    // The same instants written in other offsets.
    QVERIFY(record == OverviewWeather(u"110101"_qs, Noon.toOffsetFromUtc(China), ChinaTime(1, 12, 0).toUTC(), 21.5, 61,
                                      7.2, 40, 0.4, sun));
    QVERIFY(!(record == OverviewWeather(u"110102"_qs, Noon, ChinaTime(1, 12, 0), 21.5, 61, 7.2, 40, 0.4, sun)));
    QVERIFY(!(record == OverviewWeather(u"110101"_qs, Noon, ChinaTime(1, 12, 0), 21.5, 63, 7.2, 40, 0.4, sun)));
    QVERIFY(!(record == OverviewWeather(u"110101"_qs, Noon, ChinaTime(1, 12, 0), 21.5, 61, 7.2, 40, 0.5, sun)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const OverviewWeather withNaN(u"110101"_qs, Noon, ChinaTime(1, 12, 0), nan, 61, 7.2, 40, 0.4, sun);
    QVERIFY(withNaN == OverviewWeather(withNaN));

    QVERIFY(record.Sun().size() == 1);
    QVERIFY(OverviewWeather(u"1"_qs, Noon, Noon, 0, 0, 0, 0, 0, nullptr).Sun().isEmpty());
    const QString text = record.ToString();
    QVERIFY2(text.startsWith(u"OverviewWeather { RegionId = 110101, FetchedAt = "_qs), qPrintable(text));
    QVERIFY2(text.contains(u"Code = 61, WindKmh = 7.2, CloudPercent = 40, Precipitation = 0.4"_qs), qPrintable(text));
    QVERIFY2(text.endsWith(u"Scene = Rain }"_qs), qPrintable(text));
}

QTEST_GUILESS_MAIN(tst_OverviewWeather)
#include "tst_OverviewWeather.moc"
