#include "core/recording/RecordCaptureSources.h"
#include "core/recording/RecordCountdown.h"
#include "core/recording/RecordEngines.h"

#include <QTest>

using namespace Ostrane::Core;

class tst_RecordSettingValues : public QObject
{
    Q_OBJECT

private slots:
    void engines_data();
    void engines();
    void captureSources_data();
    void captureSources();
    void countdown_data();
    void countdown();
};

void tst_RecordSettingValues::engines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("exact name") << u"Ffmpeg"_qs << u"Ffmpeg"_qs;
    QTest::newRow("lower case") << u"ffmpeg"_qs << u"Auto"_qs;
    QTest::newRow("number") << u"2"_qs << u"Ffmpeg"_qs;
    QTest::newRow("undefined number") << u"7"_qs << u"Auto"_qs;
    QTest::newRow("negative number") << u"-1"_qs << u"Auto"_qs;
    QTest::newRow("absent") << QString() << u"Auto"_qs;
    QTest::newRow("windows") << u"Windows"_qs << u"Windows"_qs;
}

void tst_RecordSettingValues::engines()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(RecordEngines::ToSetting(RecordEngines::Normalize(text)), stored);
}

void tst_RecordSettingValues::captureSources_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("exact name") << u"GdiOnly"_qs << u"GdiOnly"_qs;
    QTest::newRow("lower case") << u"gdionly"_qs << u"Auto"_qs;
    QTest::newRow("number") << u"1"_qs << u"GdiOnly"_qs;
    // Numbers are not checked against the members; the number is kept as text.
    QTest::newRow("undefined number") << u"5"_qs << u"5"_qs;
    QTest::newRow("absent") << QString() << u"Auto"_qs;
}

void tst_RecordSettingValues::captureSources()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(RecordCaptureSources::ToSetting(RecordCaptureSources::Normalize(text)), stored);
}

void tst_RecordSettingValues::countdown_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("normalised");
    QTest::addColumn<QString>("label");
    QTest::newRow("0") << 0 << 0 << u"无延迟"_qs;
    QTest::newRow("4") << 4 << 3 << u"3 秒"_qs;
    QTest::newRow("10") << 10 << 10 << u"10 秒"_qs;
    QTest::newRow("negative") << -5 << 3 << u"3 秒"_qs;
}

void tst_RecordSettingValues::countdown()
{
    QFETCH(int, seconds);
    QFETCH(int, normalised);
    QFETCH(QString, label);
    QCOMPARE(RecordCountdown::Normalize(seconds), normalised);
    QCOMPARE(RecordCountdown::Label(RecordCountdown::Normalize(seconds)), label);
}

QTEST_GUILESS_MAIN(tst_RecordSettingValues)
#include "tst_RecordSettingValues.moc"
