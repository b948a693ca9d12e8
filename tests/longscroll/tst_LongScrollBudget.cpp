#include "longscroll/LongScrollBudget.h"

#include <QTest>

#include <limits>

using namespace Ostrane::LongScroll;

namespace {

constexpr qint64 MiB = qint64(1024) * 1024;
constexpr qint64 GiB = 1024 * MiB;

// The figure the budget reads while it lives.
class AvailableMemory
{
public:
    explicit AvailableMemory(qint64 bytes)
    {
        LongScrollBudget::SetAvailableBytesSource([bytes] { return bytes; });
    }
    ~AvailableMemory() { LongScrollBudget::SetAvailableBytesSource({}); }
};

} // namespace

class tst_LongScrollBudget : public QObject
{
    Q_OBJECT

private slots:
    void sessionBudgetIsAThirdWithinItsClamps_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("nothing known") << qint64(0) << 256 * MiB;
        QTest::newRow("negative") << qint64(-5) << 256 * MiB;
        QTest::newRow("small machine") << 300 * MiB << 256 * MiB;
        QTest::newRow("a third") << 1200 * MiB << 400 * MiB;
        QTest::newRow("8 GiB") << 8 * GiB << 512 * MiB;
    }
    void sessionBudgetIsAThirdWithinItsClamps()
    {
        QFETCH(qint64, available);
        QTEST(LongScrollBudget::SessionBudgetBytes(available), "budget");
    }

    void currentAllowedHasNoFloorAndNoLimitWhenUnknown_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<qint64>("allowed");
        QTest::newRow("unknown") << qint64(0) << std::numeric_limits<qint64>::max();
        QTest::newRow("below the session floor") << 300 * MiB << 100 * MiB;
        QTest::newRow("capped") << 8 * GiB << 512 * MiB;
    }
    void currentAllowedHasNoFloorAndNoLimitWhenUnknown()
    {
        QFETCH(qint64, available);
        const AvailableMemory memory(available);
        QTEST(LongScrollBudget::CurrentAllowedBytes(), "allowed");
    }

    void alongLengthFollowsTheBudget_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<int>("reserved");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<int>("along");
        QTest::newRow("full HD, 8 GiB") << 0 << QRect(0, 0, 1920, 1080) << 240 << 8 * GiB << 69665;
        QTest::newRow("no memory figure") << 0 << QRect(0, 0, 1920, 1080) << 240 << qint64(0) << 34712;
        QTest::newRow("never below the region") << 1 << QRect(0, 0, 100, 5) << 20000000 << qint64(0) << 100;
        QTest::newRow("reserve beyond the budget") << 0 << QRect(0, 0, 1920, 1080) << 1'000'000 << 8 * GiB << 1080;
        QTest::newRow("negative reserve counts as none") << 0 << QRect(0, 0, 1920, 1080) << -50 << 8 * GiB << 69905;
    }
    void alongLengthFollowsTheBudget()
    {
        QFETCH(int, axis);
        QFETCH(QRect, region);
        QFETCH(int, reserved);
        QFETCH(qint64, available);
        const AvailableMemory memory(available);
        QTEST(LongScrollBudget::ResolveAlongLength(static_cast<ScrollAxis>(axis), region, reserved), "along");
    }

    void rowBytesAreFourPerCrossPixel()
    {
        QCOMPARE(LongScrollBudget::RowBytes(ScrollAxis::Vertical, QRect(0, 0, 1920, 1080)), qint64(7680));
        QCOMPARE(LongScrollBudget::RowBytes(ScrollAxis::Horizontal, QRect(0, 0, 1920, 1080)), qint64(4320));
        QCOMPARE(LongScrollBudget::RowBytes(ScrollAxis::Vertical, QRect(0, 0, 0, 10)), qint64(4));
        QCOMPARE(LongScrollBudget::BytesForLength(ScrollAxis::Vertical, QRect(0, 0, 10, 10), -3), qint64(0));
        QCOMPARE(LongScrollBudget::BytesForLength(ScrollAxis::Vertical, QRect(0, 0, 10, 10), 3), qint64(120));
    }

    void memAvailableIsReadFromMeminfo_data()
    {
        QTest::addColumn<QByteArray>("meminfo");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("kB") << QByteArray("MemTotal:  16000000 kB\nMemFree: 100 kB\nMemAvailable:    8388608 kB\n")
                            << 8 * GiB;
        QTest::newRow("absent") << QByteArray("MemTotal: 16000000 kB\n") << qint64(0);
        QTest::newRow("garbage") << QByteArray("MemAvailable: lots kB\n") << qint64(0);
        QTest::newRow("beyond 64 bits") << QByteArray("MemAvailable: 9223372036854775807 kB\n")
                                        << std::numeric_limits<qint64>::max();
    }
    void memAvailableIsReadFromMeminfo()
    {
        QFETCH(QByteArray, meminfo);
        QTEST(LongScrollBudget::ParseMemAvailable(meminfo), "bytes");
    }

    void thisMachineReportsItsMemory() { QVERIFY(LongScrollBudget::ReadAvailableBytes() > 0); }

    void aFailingSourceReadsAsNothing()
    {
        LongScrollBudget::SetAvailableBytesSource([]() -> qint64 { throw std::runtime_error("no figure"); });
        const qint64 read = LongScrollBudget::ReadAvailableBytes();
        LongScrollBudget::SetAvailableBytesSource({});
        QCOMPARE(read, qint64(0));
    }
};

QTEST_GUILESS_MAIN(tst_LongScrollBudget)
#include "tst_LongScrollBudget.moc"
