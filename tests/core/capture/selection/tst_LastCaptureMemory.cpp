#include "core/capture/selection/LastCaptureMemory.h"

#include <QTest>

using Ostrane::Core::Capture::CardGeometry;
using Ostrane::Core::Capture::LastCaptureMemory;

class tst_LastCaptureMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void nothingBeforeTheFirstRecord();
    void matchesTheExactSizeForThirtyMinutes_data();
    void matchesTheExactSizeForThirtyMinutes();
    void laterRecordReplacesTheEarlier();
    void nonPositiveDpiScaleIsKeptAsOne();

private:
    static QDateTime s_now;
};

QDateTime tst_LastCaptureMemory::s_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

void tst_LastCaptureMemory::initTestCase()
{
    LastCaptureMemory::SetClock([] { return s_now; });
}

void tst_LastCaptureMemory::cleanupTestCase()
{
    LastCaptureMemory::SetClock({});
}

void tst_LastCaptureMemory::nothingBeforeTheFirstRecord()
{
    QCOMPARE(LastCaptureMemory::TryMatch(0, 0), std::nullopt);
    QCOMPARE(LastCaptureMemory::LastImageSize(), std::nullopt);
}

void tst_LastCaptureMemory::matchesTheExactSizeForThirtyMinutes_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("found");

    QTest::newRow("at once") << qint64(0) << QSize(800, 600) << true;
    QTest::newRow("exactly 30 minutes") << qint64(30 * 60 * 1000) << QSize(800, 600) << true;
    QTest::newRow("a moment later") << qint64(30 * 60 * 1000 + 1) << QSize(800, 600) << false;
    QTest::newRow("one row more") << qint64(0) << QSize(800, 601) << false;
    QTest::newRow("swapped") << qint64(0) << QSize(600, 800) << false;
}

void tst_LastCaptureMemory::matchesTheExactSizeForThirtyMinutes()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(QSize, size);
    QFETCH(bool, found);
    s_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    LastCaptureMemory::Record(QPoint(-1920, 40), QSize(800, 600), 1.5, CardGeometry{12.5f, 0.0f});
    s_now = s_now.addMSecs(elapsedMs);
    const auto match = LastCaptureMemory::TryMatch(size.width(), size.height());
    QCOMPARE(match.has_value(), found);
    if (found)
        QCOMPARE(*match, QPoint(-1920, 40));
    QCOMPARE(LastCaptureMemory::LastCardGeometry(), (CardGeometry{12.5f, 0.0f}));
}

void tst_LastCaptureMemory::laterRecordReplacesTheEarlier()
{
    LastCaptureMemory::Record(QPoint(10, 20), QSize(800, 600), 1.0, CardGeometry{});
    LastCaptureMemory::Record(QPoint(30, 40), QSize(640, 480), 2.0, CardGeometry{8.0f, 2.0f});
    QCOMPARE(LastCaptureMemory::TryMatch(800, 600), std::nullopt);
    QCOMPARE(LastCaptureMemory::TryMatch(640, 480), std::optional(QPoint(30, 40)));
    QCOMPARE(LastCaptureMemory::LastImageSize(), std::optional(QSize(640, 480)));
    QCOMPARE(LastCaptureMemory::LastTopLeft(), QPoint(30, 40));
    QCOMPARE(LastCaptureMemory::LastDpiScale(), 2.0);
    QCOMPARE(LastCaptureMemory::LastCardGeometry(), (CardGeometry{8.0f, 2.0f}));
}

void tst_LastCaptureMemory::nonPositiveDpiScaleIsKeptAsOne()
{
    LastCaptureMemory::Record(QPoint(), QSize(1, 1), 0.0, CardGeometry{});
    QCOMPARE(LastCaptureMemory::LastDpiScale(), 1.0);
    LastCaptureMemory::Record(QPoint(), QSize(1, 1), -2.0, CardGeometry{});
    QCOMPARE(LastCaptureMemory::LastDpiScale(), 1.0);
}

QTEST_APPLESS_MAIN(tst_LastCaptureMemory)
#include "tst_LastCaptureMemory.moc"
