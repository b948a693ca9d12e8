#include "base/util/UtcTimestamp.h"

#include <QDateTime>
#include <QTest>

using Ostrane::Core::UtcTimestamp;

class tst_UtcTimestamp : public QObject
{
    Q_OBJECT

private slots:
    void roundTripForm_data();
    void roundTripForm();
    void parsesToUtc_data();
    void parsesToUtc();
    void nowMatchesTheSystemClock();
    void offsetForm_data();
    void offsetForm();
};

void tst_UtcTimestamp::roundTripForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("seven digits") << u"2025-03-01T08:15:30.1234567Z"_qs;
    QTest::newRow("year 1") << u"0001-01-01T00:00:00.0000000Z"_qs;
    QTest::newRow("leap day") << u"2024-02-29T23:59:59.9999999Z"_qs;
    QTest::newRow("year 9999") << u"9999-12-31T23:59:59.9999999Z"_qs;
}

void tst_UtcTimestamp::roundTripForm()
{
    QFETCH(QString, text);
    const std::optional<UtcTimestamp> parsed = UtcTimestamp::Parse(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->ToRoundTripString(), text);
}

void tst_UtcTimestamp::parsesToUtc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc");
    QTest::newRow("east offset") << u"2025-03-01T16:15:30.5+08:00"_qs << u"2025-03-01T08:15:30.5000000Z"_qs;
    QTest::newRow("west offset across a day") << u"2025-02-28T22:00:00-0300"_qs << u"2025-03-01T01:00:00.0000000Z"_qs;
    QTest::newRow("no offset counts as UTC") << u"2025-03-01T08:15:30"_qs << u"2025-03-01T08:15:30.0000000Z"_qs;
    QTest::newRow("date only") << u"2025-03-01"_qs << u"2025-03-01T00:00:00.0000000Z"_qs;
    QTest::newRow("lower-case z") << u"2025-03-01T08:15:30.1z"_qs << u"2025-03-01T08:15:30.1000000Z"_qs;
    QTest::newRow("not a date") << u"yesterday"_qs << QString();
    QTest::newRow("eight fractional digits") << u"2025-03-01T08:15:30.12345678Z"_qs << QString();
    QTest::newRow("no such day") << u"2025-02-29T00:00:00Z"_qs << QString();
    QTest::newRow("hour 24") << u"2025-03-01T24:00:00Z"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_UtcTimestamp::parsesToUtc()
{
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const std::optional<UtcTimestamp> parsed = UtcTimestamp::Parse(text);
    QCOMPARE(parsed.has_value(), !utc.isEmpty());
    if (parsed)
        QCOMPARE(parsed->ToRoundTripString(), utc);
}

void tst_UtcTimestamp::nowMatchesTheSystemClock()
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const UtcTimestamp now = UtcTimestamp::Now();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const QDateTime read =
        QDateTime::fromString(now.ToRoundTripString().left(23) + u'Z', u"yyyy-MM-ddTHH:mm:ss.zzzt"_qs);
    QVERIFY(read.isValid());
    QVERIFY(read >= before.addMSecs(-1) && read <= after);
}

void tst_UtcTimestamp::offsetForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<int>("offsetMinutes");
    QTest::newRow("seven digits") << u"2026-03-01T08:15:30.1234567+00:00"_qs << u"2026-03-01T08:15:30.1234567+00:00"_qs
                                  << u"2026-03-01T08:15:30.1234567Z"_qs << 0;
    QTest::newRow("trailing zeros left out")
        << u"2026-03-01T08:15:30.1200000+05:30"_qs << u"2026-03-01T08:15:30.12+05:30"_qs
        << u"2026-03-01T02:45:30.1200000Z"_qs << 330;
    QTest::newRow("no fraction, west of UTC") << u"2026-03-01T01:00:00-03:00"_qs << u"2026-03-01T01:00:00-03:00"_qs
                                              << u"2026-03-01T04:00:00.0000000Z"_qs << -180;
    QTest::newRow("Z") << u"2026-12-31T23:59:59.5Z"_qs << u"2026-12-31T23:59:59.5+00:00"_qs
                       << u"2026-12-31T23:59:59.5000000Z"_qs << 0;
    QTest::newRow("across the day") << u"2027-01-01T07:30:00+08:00"_qs << u"2027-01-01T07:30:00+08:00"_qs
                                    << u"2026-12-31T23:30:00.0000000Z"_qs << 480;
}

void tst_UtcTimestamp::offsetForm()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QString, utc);
    QFETCH(int, offsetMinutes);
    const std::optional<UtcTimestamp::Zoned> parsed = UtcTimestamp::ParseZoned(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->OffsetMinutes, offsetMinutes);
    QCOMPARE(parsed->Time.ToRoundTripString(), utc);
    QCOMPARE(parsed->ToString(), written);
    QCOMPARE(UtcTimestamp::ParseZoned(written)->ToString(), written);
}

QTEST_APPLESS_MAIN(tst_UtcTimestamp)
#include "tst_UtcTimestamp.moc"
