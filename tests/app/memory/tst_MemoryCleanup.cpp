#include "app/memory/MemoryCleanup.h"

#include "base/logging/AppLogger.h"

#include <QApplication>
#include <QTest>

using Ostrane::App::MemoryCleanup;
using Ostrane::Core::AppLogger;

namespace {

// A clock the test moves by hand and a count of reclamations.
struct CleanupRig
{
    qint64 Now = 1'000'000;
    bool CaptureRunning = false;
    int Reclaims = 0;
    // Resident bytes before a reclamation, and what each one gives back.
    qint64 Resident = 400ll << 20;
    qint64 GivesBack = 0;
    MemoryCleanup Cleanup{[this] { return CaptureRunning; }, [this] { return Now; },
                          [this] {
                              ++Reclaims;
                              Resident -= GivesBack;
                          },
                          [this] { return Resident; }};
};

int LinesStartingWith(const QString& prefix)
{
    int count = 0;
    for (const auto& entry : AppLogger::GetSnapshot())
        count += entry.Message.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

class tst_MemoryCleanup : public QObject
{
    Q_OBJECT

private slots:
    void throttle_data();
    void throttle();
    void captureSkipsAndKeepsTheLastRun();
    void requestRunsWhenTheUiThreadIsIdle();
    void requestOutlivingTheCleanupIsDropped();
    void throttledRequestRunsOnceTheIntervalIsOver();
    void requestDuringCaptureIsDropped();
    void infoLineSaysWhatWasGivenBack();
    void failingReclaimIsSwallowed();
    void realReclaimRuns();
};

void tst_MemoryCleanup::throttle_data()
{
    QTest::addColumn<QList<qint64>>("requestTimes");
    QTest::addColumn<int>("reclaims");

    QTest::newRow("one request") << QList<qint64>{0} << 1;
    QTest::newRow("two requests 1 s apart") << QList<qint64>{0, 1'000} << 1;
    QTest::newRow("just under 5 s") << QList<qint64>{0, 4'999} << 1;
    QTest::newRow("exactly 5 s") << QList<qint64>{0, 5'000} << 2;
    QTest::newRow("the skipped one does not restart the wait") << QList<qint64>{0, 3'000, 5'000, 9'999} << 2;
    QTest::newRow("three spread out") << QList<qint64>{0, 6'000, 12'000} << 3;
}

void tst_MemoryCleanup::throttle()
{
    QFETCH(QList<qint64>, requestTimes);
    QFETCH(int, reclaims);
    CleanupRig rig;
    const qint64 start = rig.Now;
    for (const qint64 at : requestTimes) {
        rig.Now = start + at;
        rig.Cleanup.Force(QStringLiteral("SettingsClosed"));
    }
    QCOMPARE(rig.Reclaims, reclaims);
}

void tst_MemoryCleanup::captureSkipsAndKeepsTheLastRun()
{
    CleanupRig rig;
    rig.CaptureRunning = true;
    QVERIFY(!rig.Cleanup.Force(QStringLiteral("CaptureSessionEnd")));
    QCOMPARE(rig.Cleanup.LastCleanupTick(), 0);
    rig.CaptureRunning = false;
    QVERIFY(rig.Cleanup.Force(QStringLiteral("CaptureSessionEnd")));
    QCOMPARE(rig.Cleanup.LastCleanupTick(), rig.Now);
    QCOMPARE(rig.Reclaims, 1);
}

void tst_MemoryCleanup::requestRunsWhenTheUiThreadIsIdle()
{
    CleanupRig rig;
    const int before = LinesStartingWith(QStringLiteral("PERF MemoryCleanup StartupPrewarm "));
    rig.Cleanup.Request(QStringLiteral("StartupPrewarm"));
    QCOMPARE(rig.Reclaims, 0);
    QTRY_COMPARE(rig.Reclaims, 1);
    QCOMPARE(LinesStartingWith(QStringLiteral("PERF MemoryCleanup StartupPrewarm ")), before + 1);
}

void tst_MemoryCleanup::requestOutlivingTheCleanupIsDropped()
{
    int reclaims = 0;
    {
        MemoryCleanup cleanup([] { return false; }, [] { return qint64(1'000); }, [&reclaims] { ++reclaims; });
        cleanup.Request(QStringLiteral("CaptureSessionEnd"));
    }
    CleanupRig later;
    later.Cleanup.Request(QStringLiteral("CaptureSessionEnd"));
    QTRY_COMPARE(later.Reclaims, 1);
    QCOMPARE(reclaims, 0);
}

void tst_MemoryCleanup::throttledRequestRunsOnceTheIntervalIsOver()
{
    CleanupRig rig;
    const qint64 start = rig.Now;
    QVERIFY(rig.Cleanup.Force(QStringLiteral("CaptureSessionEnd")));
    // Ten stickers closing a moment later: kept, and run once when the 5 s are over.
    const QString deferred = QStringLiteral("MemoryCleanup StickerClosed: 推迟");
    const int before = LinesStartingWith(deferred);
    rig.Now = start + MemoryCleanup::MinimumIntervalMs - 20;
    for (int index = 0; index < 10; ++index)
        rig.Cleanup.Request(QStringLiteral("StickerClosed"));
    QTRY_COMPARE(LinesStartingWith(deferred), before + 1);
    QCOMPARE(rig.Reclaims, 1);
    // Until the clock has moved on, the kept request waits again.
    QTRY_VERIFY(LinesStartingWith(deferred) > before + 1);
    QCOMPARE(rig.Reclaims, 1);
    rig.Now = start + MemoryCleanup::MinimumIntervalMs;
    QTRY_COMPARE(rig.Reclaims, 2);
    QCOMPARE(rig.Cleanup.LastCleanupTick(), rig.Now);
}

void tst_MemoryCleanup::requestDuringCaptureIsDropped()
{
    CleanupRig rig;
    rig.CaptureRunning = true;
    const QString skipped = QStringLiteral("MemoryCleanup StickerClosed: 截图进行中");
    const int before = LinesStartingWith(skipped);
    rig.Cleanup.Request(QStringLiteral("StickerClosed"));
    QTRY_COMPARE(LinesStartingWith(skipped), before + 1);
    QCOMPARE(rig.Reclaims, 0);
    QCOMPARE(rig.Cleanup.LastCleanupTick(), 0);
}

void tst_MemoryCleanup::infoLineSaysWhatWasGivenBack()
{
    CleanupRig rig;
    rig.GivesBack = 150ll << 20;
    QVERIFY(rig.Cleanup.Force(QStringLiteral("StickerClosed")));
    const QString expected = QStringLiteral("MemoryCleanup StickerClosed: 归还 150.0 MB，常驻 400.0 MB → 250.0 MB");
    QCOMPARE(LinesStartingWith(expected), 1);
}

void tst_MemoryCleanup::failingReclaimIsSwallowed()
{
    qint64 now = 50'000;
    MemoryCleanup cleanup([] { return false; }, [&now] { return now; }, [] { throw std::runtime_error("trim"); });
    QVERIFY(!cleanup.Force(QStringLiteral("OcrIdleEvict")));
}

void tst_MemoryCleanup::realReclaimRuns()
{
    MemoryCleanup cleanup([] { return false; });
    QVERIFY(cleanup.Force(QStringLiteral("SettingsClosed")));
    QVERIFY(!cleanup.Force(QStringLiteral("SettingsClosed")));
}

QTEST_MAIN(tst_MemoryCleanup)
#include "tst_MemoryCleanup.moc"
