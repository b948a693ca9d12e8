#include "core/deps/DepProgressMeter.h"

#include <QTest>

using Ostrane::Core::DepProgressMeter;
using Ostrane::Core::UtcTimestamp;

namespace {

constexpr qint64 Ms = UtcTimestamp::TicksPerSecond / 1000;

UtcTimestamp AtMs(qint64 ms)
{
    // Far from year 1, as real times are.
    return UtcTimestamp::FromTicks(Q_INT64_C(638000000000000000) + ms * Ms);
}

} // namespace

class tst_DepProgressMeter : public QObject
{
    Q_OBJECT

private slots:
    void eventsAtMostEveryQuarterSecond();
    void speedOverTheWindow_data();
    void speedOverTheWindow();
    void windowKeepsTwoSamples();
};

void tst_DepProgressMeter::eventsAtMostEveryQuarterSecond()
{
    DepProgressMeter meter;
    meter.Restart(0, AtMs(0));
    QList<qint64> raised;
    // A piece every 10 ms for one second.
    for (qint64 ms = 10; ms <= 1000; ms += 10) {
        if (meter.Report(ms * 100, AtMs(ms)))
            raised.append(ms);
    }
    QCOMPARE(raised, (QList<qint64>{10, 260, 510, 760}));
    // Every piece was sampled: the speed covers all of them.
    QCOMPARE(meter.BytesPerSecond(), 100000.0);
    // A new request keeps the time of the last event.
    meter.Restart(0, AtMs(1000));
    QVERIFY(!meter.Report(100, AtMs(1009)));
    QVERIFY(meter.Report(200, AtMs(1010)));
}

void tst_DepProgressMeter::speedOverTheWindow_data()
{
    QTest::addColumn<qint64>("lastMs");
    QTest::addColumn<double>("speed");
    // Samples at 0 ms (0 bytes) and lastMs (lastMs * 1000 bytes).
    QTest::newRow("0.2 s is too short") << qint64(200) << 0.0;
    QTest::newRow("just above 0.2 s") << qint64(201) << 1'000'000.0;
    QTest::newRow("3 s still in the window") << qint64(3000) << 1'000'000.0;
}

void tst_DepProgressMeter::speedOverTheWindow()
{
    QFETCH(qint64, lastMs);
    QFETCH(double, speed);
    DepProgressMeter meter;
    meter.Restart(0, AtMs(0));
    meter.Report(lastMs * 1000, AtMs(lastMs));
    QCOMPARE(meter.BytesPerSecond(), speed);
}

void tst_DepProgressMeter::windowKeepsTwoSamples()
{
    DepProgressMeter meter;
    meter.Restart(0, AtMs(0));
    meter.Report(1000, AtMs(1000));
    meter.Report(2000, AtMs(2000));
    // At 5 s the samples of 0 s and 1 s are older than 3 s; the one of 2 s is not.
    meter.Report(8000, AtMs(5000));
    QCOMPARE(meter.SampleCount(), 2);
    QCOMPARE(meter.BytesPerSecond(), 2000.0);
    // A long pause: both old samples are beyond the window, yet two stay.
    meter.Report(9000, AtMs(60000));
    QCOMPARE(meter.SampleCount(), 2);
    QCOMPARE(meter.BytesPerSecond(), 1000.0 / 55.0);
    meter.Clear();
    QCOMPARE(meter.SampleCount(), 0);
    QCOMPARE(meter.BytesPerSecond(), 0.0);
}

QTEST_APPLESS_MAIN(tst_DepProgressMeter)
#include "tst_DepProgressMeter.moc"
