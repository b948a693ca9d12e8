#include "core/capture/selection/SelectionState.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using Ostrane::Core::Capture::HandleDirection;
using Ostrane::Core::Capture::SelectionState;

class tst_SelectionState : public QObject
{
    Q_OBJECT

private slots:
    void setRegionNormalisesAndRaisesOnlyOnChange();
    void clearRaisesOnlyForANonZeroRegion();
    void removedHandlerIsNotCalled();
    void handlersAddedFromManyThreadsAreAllKept();
    void hitTestHandle_data();
    void hitTestHandle();
    void hitTestResizeDirection_data();
    void hitTestResizeDirection();
};

void tst_SelectionState::setRegionNormalisesAndRaisesOnlyOnChange()
{
    SelectionState state;
    int raised = 0;
    state.AddChangedHandler([&](SelectionState& s) {
        ++raised;
        QCOMPARE(&s, &state);
    });
    state.SetRegion(QRect(100, 100, -50, -20));
    QCOMPARE(state.Region(), QRect(50, 80, 50, 20));
    QCOMPARE(raised, 1);
    state.SetRegion(QRect(50, 80, 50, 20));
    state.SetRegion(QRect(100, 100, -50, -20));
    QCOMPARE(raised, 1);
    QVERIFY(state.HasSelection());
    state.SetRegion(QRect(50, 80, 0, 20));
    QCOMPARE(raised, 2);
    QVERIFY(!state.HasSelection());
}

void tst_SelectionState::clearRaisesOnlyForANonZeroRegion()
{
    SelectionState state;
    int raised = 0;
    state.AddChangedHandler([&](SelectionState&) { ++raised; });
    state.Clear();
    QCOMPARE(raised, 0);
    state.SetRegion(QRect(5, 5, 0, 0));
    QCOMPARE(raised, 1);
    state.Clear();
    QCOMPARE(raised, 2);
    QCOMPARE(state.Region(), QRect(0, 0, 0, 0));
}

void tst_SelectionState::removedHandlerIsNotCalled()
{
    SelectionState state;
    int first = 0, second = 0;
    const int id = state.AddChangedHandler([&](SelectionState&) { ++first; });
    state.AddChangedHandler([&](SelectionState&) { ++second; });
    state.RemoveChangedHandler(id);
    state.SetRegion(QRect(1, 1, 10, 10));
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
}

void tst_SelectionState::handlersAddedFromManyThreadsAreAllKept()
{
    SelectionState state;
    std::atomic<int> calls{0};
    constexpr int threads = 4, perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < perThread; ++i)
                state.AddChangedHandler([&](SelectionState&) { ++calls; });
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    state.SetRegion(QRect(0, 0, 1, 1));
    QCOMPARE(calls.load(), threads * perThread);
}

void tst_SelectionState::hitTestHandle_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<HandleDirection>("expected");

    const QRect big(100, 100, 200, 100);
    QTest::newRow("10 px outside top-left") << big << QPoint(90, 90) << 10 << HandleDirection::TopLeft;
    QTest::newRow("11 px outside top-left") << big << QPoint(89, 89) << 10 << HandleDirection::None;
    QTest::newRow("top midpoint") << big << QPoint(200, 95) << 10 << HandleDirection::Top;
    QTest::newRow("right midpoint") << big << QPoint(305, 150) << 10 << HandleDirection::Right;
    QTest::newRow("bottom-left") << big << QPoint(100, 200) << 10 << HandleDirection::BottomLeft;
    QTest::newRow("corner wins over midpoint")
        << QRect(0, 0, 20, 10) << QPoint(10, 0) << 10 << HandleDirection::TopLeft;
    QTest::newRow("tolerance 0 counts as 1") << big << QPoint(101, 101) << 0 << HandleDirection::TopLeft;
    QTest::newRow("interior") << big << QPoint(200, 150) << 10 << HandleDirection::None;
    QTest::newRow("no selection") << QRect(0, 0, 0, 0) << QPoint(0, 0) << 10 << HandleDirection::None;
    QTest::newRow("odd width truncates centre") << QRect(0, 0, 21, 100) << QPoint(9, 0) << 0 << HandleDirection::Top;
}

void tst_SelectionState::hitTestHandle()
{
    QFETCH(QRect, region);
    QFETCH(QPoint, point);
    QFETCH(int, tolerance);
    QFETCH(HandleDirection, expected);
    SelectionState state;
    state.SetRegion(region);
    QCOMPARE(state.HitTestHandle(point, tolerance), expected);
}

void tst_SelectionState::hitTestResizeDirection_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("edgeTolerance");
    QTest::addColumn<HandleDirection>("expected");

    // Selection (100, 100, 200, 200), handle tolerance 10.
    QTest::newRow("right edge") << QPoint(300, 150) << 10 << HandleDirection::Right;
    QTest::newRow("band is exclusive on the right") << QPoint(310, 150) << 10 << HandleDirection::None;
    QTest::newRow("left band inclusive") << QPoint(90, 150) << 10 << HandleDirection::Left;
    QTest::newRow("left outside band") << QPoint(89, 150) << 10 << HandleDirection::None;
    QTest::newRow("top edge") << QPoint(150, 105) << 10 << HandleDirection::Top;
    QTest::newRow("bottom edge inside") << QPoint(250, 292) << 10 << HandleDirection::Bottom;
    QTest::newRow("bottom exclusive") << QPoint(250, 310) << 10 << HandleDirection::None;
    QTest::newRow("corner zone beyond handle square") << QPoint(315, 85) << 20 << HandleDirection::TopRight;
    QTest::newRow("bottom-right zone") << QPoint(314, 286) << 15 << HandleDirection::BottomRight;
    QTest::newRow("interior") << QPoint(200, 200) << 10 << HandleDirection::None;
    QTest::newRow("edge tolerance 0 counts as 1") << QPoint(99, 150) << 0 << HandleDirection::Left;
}

void tst_SelectionState::hitTestResizeDirection()
{
    QFETCH(QPoint, point);
    QFETCH(int, edgeTolerance);
    QFETCH(HandleDirection, expected);
    SelectionState state;
    state.SetRegion(QRect(100, 100, 200, 200));
    QCOMPARE(state.HitTestResizeDirection(point, 10, edgeTolerance), expected);
}

QTEST_APPLESS_MAIN(tst_SelectionState)
#include "tst_SelectionState.moc"
