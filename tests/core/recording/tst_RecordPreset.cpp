#include "core/recording/RecordPreset.h"
#include "core/recording/RecordPresets.h"

#include <QTest>

using namespace Ostrane::Core;

class tst_RecordPreset : public QObject
{
    Q_OBJECT

private slots:
    void toProfile_data();
    void toProfile();
    void formatMbps_data();
    void formatMbps();
    void summary_data();
    void summary();
};

void tst_RecordPreset::toProfile_data()
{
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("rateArgs");
    QTest::addColumn<qint64>("bits");
    QTest::addColumn<int>("profileFps");
    QTest::newRow("6000") << 6000 << 24 << u"-b:v 6000k -maxrate 7500k -bufsize 12000k"_qs << qint64(6000000) << 24;
    QTest::newRow("maxrate divides down")
        << 501 << 30 << u"-b:v 501k -maxrate 626k -bufsize 1002k"_qs << qint64(501000) << 30;
    QTest::newRow("of the normalised preset")
        << 100 << 75 << u"-b:v 500k -maxrate 625k -bufsize 1000k"_qs << qint64(500000) << 60;
}

void tst_RecordPreset::toProfile()
{
    QFETCH(int, kbps);
    QFETCH(int, fps);
    QFETCH(QString, rateArgs);
    QFETCH(qint64, bits);
    QFETCH(int, profileFps);
    RecordPreset preset;
    preset.BitrateKbps = kbps;
    preset.Fps = fps;
    preset.MaxHeight = 900;
    const QualityProfile profile = preset.ToProfile();
    QCOMPARE(profile.RateArgs, rateArgs);
    QCOMPARE(profile.ApproxVideoBitsPerSec, bits);
    QCOMPARE(profile.Fps, profileFps);
    QCOMPARE(profile.MaxHeight, 1080);
}

void tst_RecordPreset::formatMbps_data()
{
    QTest::addColumn<int>("kbps");
    QTest::addColumn<QString>("text");
    QTest::newRow("6000") << 6000 << u"6 Mbps"_qs;
    QTest::newRow("2500") << 2500 << u"2.5 Mbps"_qs;
    QTest::newRow("12000") << 12000 << u"12 Mbps"_qs;
    QTest::newRow("within a thousandth of whole") << 50000 << u"50 Mbps"_qs;
    QTest::newRow("one decimal at most") << 2340 << u"2.3 Mbps"_qs;
    QTest::newRow("rounds up to whole") << 2960 << u"3 Mbps"_qs;
    QTest::newRow("half a megabit") << 500 << u"0.5 Mbps"_qs;
}

void tst_RecordPreset::formatMbps()
{
    QFETCH(int, kbps);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(RecordPreset::FormatMbps(kbps), text);
    QLocale::setDefault(QLocale::c());
}

void tst_RecordPreset::summary_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("summary");
    QTest::newRow("Standard") << u"Standard"_qs << u"24 FPS · 最高 1080P · 码率 6 Mbps"_qs;
    QTest::newRow("native height") << u"Native"_qs << u"30 FPS · 原生分辨率 · 码率 20 Mbps"_qs;
    QTest::newRow("Saver") << u"Saver"_qs << u"15 FPS · 最高 720P · 码率 2 Mbps"_qs;
}

void tst_RecordPreset::summary()
{
    QFETCH(QString, id);
    QFETCH(QString, summary);
    QCOMPARE(RecordPresets::FactoryDefault(id)->Summary(), summary);
}

QTEST_GUILESS_MAIN(tst_RecordPreset)
#include "tst_RecordPreset.moc"
