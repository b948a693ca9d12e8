#include "core/deps/DepSnapshot.h"

#include <QTest>

using Ostrane::Core::DepSnapshot;

class tst_DepSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void percent_data();
    void percent();
    void etaSeconds_data();
    void etaSeconds();
};

void tst_DepSnapshot::percent_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("total unknown") << qint64(500) << qint64(0) << 0;
    QTest::newRow("total negative") << qint64(500) << qint64(-1) << 0;
    QTest::newRow("truncated down") << qint64(999) << qint64(1000) << 99;
    QTest::newRow("done above total") << qint64(1500) << qint64(1000) << 100;
    QTest::newRow("done negative") << qint64(-5) << qint64(1000) << 0;
    QTest::newRow("64-bit product") << qint64(40) * 1024 * 1024 * 1024 << qint64(80) * 1024 * 1024 * 1024 << 50;
}

void tst_DepSnapshot::percent()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    DepSnapshot snapshot;
    snapshot.DoneBytes = done;
    snapshot.TotalBytes = total;
    QCOMPARE(snapshot.Percent(), percent);
}

void tst_DepSnapshot::etaSeconds_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("eta");
    QTest::newRow("speed exactly 1") << qint64(0) << qint64(100) << 1.0 << qint64(0);
    QTest::newRow("speed just above 1") << qint64(0) << qint64(100) << 1.01 << qint64(99);
    QTest::newRow("truncated toward zero") << qint64(0) << qint64(1000) << 300.0 << qint64(3);
    QTest::newRow("done") << qint64(1000) << qint64(1000) << 300.0 << qint64(0);
    QTest::newRow("no speed") << qint64(0) << qint64(1000) << 0.0 << qint64(0);
}

void tst_DepSnapshot::etaSeconds()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(double, speed);
    QFETCH(qint64, eta);
    DepSnapshot snapshot;
    snapshot.DoneBytes = done;
    snapshot.TotalBytes = total;
    snapshot.BytesPerSecond = speed;
    QCOMPARE(snapshot.EtaSeconds(), eta);
}

QTEST_APPLESS_MAIN(tst_DepSnapshot)
#include "tst_DepSnapshot.moc"
