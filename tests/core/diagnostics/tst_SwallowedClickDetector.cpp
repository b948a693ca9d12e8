#include "core/diagnostics/SwallowedClickDetector.h"

#include <QTest>

#include <stdexcept>

using Ostrane::Services::PhysicalLeftPress;
using Ostrane::Services::SwallowedClickDetector;
using Arming = SwallowedClickDetector::Arming;
using Verdict = SwallowedClickDetector::Verdict;

Q_DECLARE_METATYPE(SwallowedClickDetector::Arming)
Q_DECLARE_METATYPE(SwallowedClickDetector::Verdict)

namespace {

constexpr quint64 OwnWindow = 0x200001;
constexpr qint64 T0 = 1'000'000;

PhysicalLeftPress PressOn(QList<quint64> windows, qint64 idleMs = 0)
{
    return PhysicalLeftPress{QPoint(10, 20), std::move(windows), idleMs, QDateTime::currentDateTime()};
}

// Arms a press on the own window at `at` and judges it JudgeDelayMs later.
Verdict Judge(SwallowedClickDetector& detector, qint64 at, qint64 lastOwnPress)
{
    if (detector.Arm(PressOn({OwnWindow}), {OwnWindow}, {}, at) != Arming::Armed)
        return Verdict::Pending;
    return detector.Check(at + SwallowedClickDetector::JudgeDelayMs, lastOwnPress);
}

} // namespace

class tst_SwallowedClickDetector : public QObject
{
    Q_OBJECT

private slots:
    void arming_data();
    void arming();
    void verdict_data();
    void verdict();
    void notDueYet();
    void newPressReplacesArming();
    void reportLimits();
};

void tst_SwallowedClickDetector::arming_data()
{
    QTest::addColumn<QList<quint64>>("windows");
    QTest::addColumn<int>("judgeAnswer"); // 1 yes, 0 no, -1 throws, 2 no judge set
    QTest::addColumn<qint64>("idleMs");
    QTest::addColumn<Arming>("expected");

    QTest::newRow("own window") << QList<quint64>{OwnWindow} << 2 << qint64(0) << Arming::Armed;
    QTest::newRow("own window in a frame, native child under it")
        << QList<quint64>{0x400010, OwnWindow, 0x200009} << 2 << qint64(0) << Arming::Armed;
    QTest::newRow("another program's window")
        << QList<quint64>{0x600001, 0x600002} << 2 << qint64(0) << Arming::NotOwnWindow;
    QTest::newRow("frame only: the title bar") << QList<quint64>{0x400010} << 2 << qint64(0) << Arming::NotOwnWindow;
    QTest::newRow("bare desktop") << QList<quint64>{} << 2 << qint64(0) << Arming::NotOwnWindow;
    QTest::newRow("click-through area") << QList<quint64>{OwnWindow} << 0 << qint64(0) << Arming::NotJudged;
    QTest::newRow("judge fails: judged") << QList<quint64>{OwnWindow} << -1 << qint64(0) << Arming::Armed;
    QTest::newRow("judge says yes") << QList<quint64>{OwnWindow} << 1 << qint64(0) << Arming::Armed;
    QTest::newRow("idle 1499 ms") << QList<quint64>{OwnWindow} << 2 << qint64(1499) << Arming::Armed;
    QTest::newRow("idle 1500 ms: stale") << QList<quint64>{OwnWindow} << 2 << qint64(1500) << Arming::StaleState;
    QTest::newRow("idle unknown") << QList<quint64>{OwnWindow} << 2 << qint64(-1) << Arming::Armed;
}

void tst_SwallowedClickDetector::arming()
{
    QFETCH(QList<quint64>, windows);
    QFETCH(int, judgeAnswer);
    QFETCH(qint64, idleMs);
    QFETCH(Arming, expected);

    SwallowedClickDetector::Judge judge;
    quint64 askedWindow = 0;
    if (judgeAnswer != 2) {
        judge = [&](quint64 window, QPoint point) {
            askedWindow = window;
            if (point != QPoint(10, 20) || judgeAnswer < 0)
                throw std::runtime_error("no answer");
            return judgeAnswer == 1;
        };
    }
    SwallowedClickDetector detector;
    QCOMPARE(detector.Arm(PressOn(windows, idleMs), {OwnWindow, 0x200050}, judge, T0), expected);
    QCOMPARE(detector.IsArmed(), expected == Arming::Armed);
    if (judge && expected != Arming::NotOwnWindow)
        QCOMPARE(askedWindow, OwnWindow);
}

void tst_SwallowedClickDetector::verdict_data()
{
    QTest::addColumn<qint64>("lastOwnPress");
    QTest::addColumn<Verdict>("expected");

    QTest::newRow("press seen after arming") << T0 + 10 << Verdict::Reached;
    QTest::newRow("press seen just before arming") << T0 - 150 << Verdict::Reached;
    QTest::newRow("press seen 200 ms before") << T0 - 200 << Verdict::Reached;
    QTest::newRow("last press 201 ms before") << T0 - 201 << Verdict::Swallowed;
    QTest::newRow("no press ever") << SwallowedClickDetector::Never << Verdict::Swallowed;
}

void tst_SwallowedClickDetector::verdict()
{
    QFETCH(qint64, lastOwnPress);
    QFETCH(Verdict, expected);

    SwallowedClickDetector detector;
    QCOMPARE(Judge(detector, T0, lastOwnPress), expected);
    QVERIFY(!detector.IsArmed());
}

void tst_SwallowedClickDetector::notDueYet()
{
    SwallowedClickDetector detector;
    QCOMPARE(detector.Arm(PressOn({OwnWindow}), {OwnWindow}, {}, T0), Arming::Armed);
    QCOMPARE(detector.Check(T0 + 399, SwallowedClickDetector::Never), Verdict::Pending);
    QVERIFY(detector.IsArmed());
    QCOMPARE(detector.Check(T0 + 400, SwallowedClickDetector::Never), Verdict::Swallowed);
}

void tst_SwallowedClickDetector::newPressReplacesArming()
{
    SwallowedClickDetector detector;
    QCOMPARE(detector.Arm(PressOn({OwnWindow}), {OwnWindow}, {}, T0), Arming::Armed);
    QCOMPARE(detector.Arm(PressOn({0x600001}), {OwnWindow}, {}, T0 + 100), Arming::NotOwnWindow);
    QCOMPARE(detector.Check(T0 + 1000, SwallowedClickDetector::Never), Verdict::Pending);
    QVERIFY(!detector.IsArmed());
}

void tst_SwallowedClickDetector::reportLimits()
{
    SwallowedClickDetector detector;
    const qint64 minute = SwallowedClickDetector::ReportSpacingMs;
    QList<Verdict> verdicts;
    for (const qint64 at :
         {T0, T0 + minute - 401, T0 + minute, T0 + 2 * minute, T0 + 3 * minute, T0 + 4 * minute, T0 + 9 * minute})
        verdicts.append(Judge(detector, at - SwallowedClickDetector::JudgeDelayMs, SwallowedClickDetector::Never));
    // A second detection within a minute and a sixth in the run are not reported.
    QCOMPARE(verdicts, (QList<Verdict>{Verdict::Swallowed, Verdict::Pending, Verdict::Swallowed, Verdict::Swallowed,
                                       Verdict::Swallowed, Verdict::Swallowed, Verdict::Pending}));
}

QTEST_APPLESS_MAIN(tst_SwallowedClickDetector)
#include "tst_SwallowedClickDetector.moc"
