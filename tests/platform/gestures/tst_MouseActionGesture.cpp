#include "platform/gestures/MouseActionGesture.h"

#include <QTest>

using Ostrane::Platform::MouseActionGesture;

class tst_MouseActionGesture : public QObject
{
    Q_OBJECT

private slots:
    void startsAtItsPoint()
    {
        qint64 now = 500;
        MouseActionGesture gesture({10, 20}, [&] { return now; });
        const auto timed = gesture.ReadTimed();
        QCOMPARE(gesture.StartPoint(), QPoint(10, 20));
        QCOMPARE(gesture.StartTime(), 500);
        QCOMPARE(timed.LastUpdate, 500);
        QCOMPARE(timed.UpdateCount, 0);
        QCOMPARE(timed.Gesture.Current, QPoint(10, 20));
        QVERIFY(!timed.Gesture.Released && !timed.Gesture.Cancelled && !timed.Gesture.Moved);
    }

    void movedOnceFivePixelsAway_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("moved");
        QTest::newRow("still") << QPoint(100, 100) << false;
        QTest::newRow("4 right") << QPoint(104, 100) << false;
        QTest::newRow("4 left 4 up") << QPoint(96, 96) << false;
        QTest::newRow("5 right") << QPoint(105, 100) << true;
        QTest::newRow("5 up") << QPoint(100, 95) << true;
        QTest::newRow("far diagonal") << QPoint(60, 140) << true;
    }
    void movedOnceFivePixelsAway()
    {
        QFETCH(QPoint, to);
        QFETCH(bool, moved);
        MouseActionGesture gesture({100, 100});
        gesture.Update(to, false);
        QCOMPARE(gesture.Read().Moved, moved);
        QCOMPARE(gesture.Read().Current, to);
    }

    void flagsNeverTurnBackOff()
    {
        qint64 now = 0;
        MouseActionGesture gesture({0, 0}, [&] { return now; });
        now = 30;
        gesture.Update({9, 0}, true);
        gesture.Cancel();
        now = 70;
        gesture.Update({0, 0}, false);
        const auto timed = gesture.ReadTimed();
        QVERIFY(timed.Gesture.Moved);
        QVERIFY(timed.Gesture.Released);
        QVERIFY(timed.Gesture.Cancelled);
        QCOMPARE(timed.Gesture.Current, QPoint(0, 0));
        QCOMPARE(timed.UpdateCount, 2);
        QCOMPARE(timed.LastUpdate, 70);
    }
};

QTEST_GUILESS_MAIN(tst_MouseActionGesture)
#include "tst_MouseActionGesture.moc"
