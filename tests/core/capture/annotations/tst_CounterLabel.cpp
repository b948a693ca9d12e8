#include "core/capture/annotations/CounterLabel.h"

#include <QTest>

using namespace Ostrane::Core::Capture::Annotations;

class tst_CounterLabel : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
};

void tst_CounterLabel::format_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<CounterSerialKind>("serial");
    QTest::addColumn<QString>("label");

    using enum CounterSerialKind;
    QTest::newRow("number 0 is 1") << 0 << Number << u"1"_qs;
    QTest::newRow("negative letter") << -4 << Letter << u"A"_qs;
    QTest::newRow("number") << 12 << Number << u"12"_qs;
    QTest::newRow("Z") << 26 << Letter << u"Z"_qs;
    QTest::newRow("AA") << 27 << Letter << u"AA"_qs;
    QTest::newRow("AZ") << 52 << Letter << u"AZ"_qs;
    QTest::newRow("BA") << 53 << Letter << u"BA"_qs;
    QTest::newRow("ZZ") << 702 << Letter << u"ZZ"_qs;
    QTest::newRow("AAA") << 703 << Letter << u"AAA"_qs;
    QTest::newRow("roman 1994") << 1994 << Roman << u"MCMXCIV"_qs;
    QTest::newRow("roman 3999") << 3999 << Roman << u"MMMCMXCIX"_qs;
    QTest::newRow("roman past range") << 4000 << Roman << u"4000"_qs;
    QTest::newRow("chinese 3") << 3 << Chinese << u"三"_qs;
    QTest::newRow("chinese 10") << 10 << Chinese << u"十"_qs;
    QTest::newRow("chinese 11") << 11 << Chinese << u"十一"_qs;
    QTest::newRow("chinese 20") << 20 << Chinese << u"二十"_qs;
    QTest::newRow("chinese 101") << 101 << Chinese << u"一百零一"_qs;
    QTest::newRow("chinese 110") << 110 << Chinese << u"一百一十"_qs;
    QTest::newRow("chinese 1001") << 1001 << Chinese << u"一千零一"_qs;
    QTest::newRow("chinese 1010") << 1010 << Chinese << u"一千零一十"_qs;
    QTest::newRow("chinese 2020") << 2020 << Chinese << u"二千零二十"_qs;
    QTest::newRow("chinese 9999") << 9999 << Chinese << u"九千九百九十九"_qs;
    QTest::newRow("chinese past range") << 10000 << Chinese << u"10000"_qs;
}

void tst_CounterLabel::format()
{
    QFETCH(int, number);
    QFETCH(CounterSerialKind, serial);
    QFETCH(QString, label);
    QCOMPARE(CounterLabel::Format(number, serial), label);
}

QTEST_GUILESS_MAIN(tst_CounterLabel)
#include "tst_CounterLabel.moc"
