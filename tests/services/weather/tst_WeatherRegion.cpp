#include "services/weather/WeatherRegion.h"

#include <QTest>

#include <limits>

using Ostrane::Services::WeatherRegion;

class tst_WeatherRegion : public QObject
{
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void equalityCoversEveryStoredMember();
};

void tst_WeatherRegion::labels_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("district");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("parentLabel");
    QTest::addColumn<QString>("fullLabel");
    QTest::newRow("municipality") << u"北京市"_qs << u"北京市"_qs << u"朝阳区"_qs << u"北京市 · 朝阳区"_qs
                                  << u"北京市"_qs << u"北京市 · 朝阳区"_qs;
    QTest::newRow("directly under the province") << u"河南省"_qs << u"济源市"_qs << u"济源市"_qs << u"济源市"_qs
                                                 << u"河南省 · 济源市"_qs << u"河南省 · 济源市 · 济源市"_qs;
    QTest::newRow("ordinary") << u"辽宁省"_qs << u"朝阳市"_qs << u"朝阳县"_qs << u"朝阳市 · 朝阳县"_qs
                              << u"辽宁省 · 朝阳市"_qs << u"辽宁省 · 朝阳市 · 朝阳县"_qs;
}

void tst_WeatherRegion::labels()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, district);
    QFETCH(QString, label);
    QFETCH(QString, parentLabel);
    QFETCH(QString, fullLabel);
    const WeatherRegion region{u"1"_qs, province, city, district, 1, 2, u"p"_qs};
    QCOMPARE(region.Label(), label);
    QCOMPARE(region.ParentLabel(), parentLabel);
    QCOMPARE(region.FullLabel(), fullLabel);
    QCOMPARE(region.ToString(), district);
}

void tst_WeatherRegion::equalityCoversEveryStoredMember()
{
    const WeatherRegion base{u"110105"_qs, u"北京市"_qs, u"北京市"_qs,   u"朝阳区"_qs,
                             39.9202,      116.4803,     u"chao yang"_qs};
    QVERIFY(base == WeatherRegion(base));
    QCOMPARE(qHash(base), qHash(WeatherRegion(base)));
    QList<WeatherRegion> changed(7, base);
    changed[0].Id = u"110106"_qs;
    changed[1].Province = u"天津市"_qs;
    changed[2].City = u"天津市"_qs;
    changed[3].District = u"朝阳县"_qs;
    changed[4].Latitude = 39.9203;
    changed[5].Longitude = 116.4804;
    changed[6].Pinyin = u"Chao yang"_qs;
    for (const WeatherRegion& other : changed)
        QVERIFY(!(base == other));

    WeatherRegion nan = base;
    nan.Latitude = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(nan == WeatherRegion(nan));
    QCOMPARE(qHash(nan), qHash(WeatherRegion(nan)));
}

QTEST_GUILESS_MAIN(tst_WeatherRegion)
#include "tst_WeatherRegion.moc"
