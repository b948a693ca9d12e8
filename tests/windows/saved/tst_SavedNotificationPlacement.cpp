#include "windows/saved/SavedNotificationPlacement.h"

#include <QTest>

#include <cmath>

using Ostrane::Windows::SavedNotificationPlacement;

class tst_SavedNotificationPlacement : public QObject
{
    Q_OBJECT

private slots:
    void position_data();
    void position();
    void workArea_data();
    void workArea();
};

void tst_SavedNotificationPlacement::position_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QPoint>("expected");

    // Card 568 x 90 at 100 %: x = (1920 - 568) / 2 - 26, y = 1040 - 90 - 40 - 26.
    QTest::newRow("100 %") << QRect(0, 0, 1920, 1040) << 1.0 << 620.0 << 142.0 << QPoint(650, 884);
    // Margin 39, card 852 x 135: y = 1080 - 135 - 40 - 39.
    QTest::newRow("150 %, 90-unit card") << QRect(0, 0, 1920, 1080) << 1.5 << 620.0 << 142.0 << QPoint(495, 866);
    QTest::newRow("no size yet uses 568 x 90")
        << QRect(0, 0, 1920, 1080) << 1.5 << 0.0 << std::nan("") << QPoint(495, 866);
    QTest::newRow("scale not positive is 1") << QRect(0, 0, 1920, 1040) << 0.0 << 620.0 << 142.0 << QPoint(650, 884);
    QTest::newRow("work area off the origin")
        << QRect(1920, 100, 1280, 700) << 1.0 << 620.0 << 142.0 << QPoint(1920 + 356 - 26, 100 + 570 - 26);
    // Halves round to even: 26 x 1.25 = 32.5 -> 32, 90 x 1.25 = 112.5 -> 112.
    QTest::newRow("125 % rounds half to even")
        << QRect(0, 0, 1600, 900) << 1.25 << 620.0 << 142.0 << QPoint(445 - 32, 900 - 112 - 40 - 32);
    QTest::newRow("card wider than the work area")
        << QRect(10, 20, 400, 100) << 1.0 << 620.0 << 142.0 << QPoint(10 - 26, 20 - 26);
    QTest::newRow("window narrower than its margins keeps a 1-unit card")
        << QRect(0, 0, 100, 100) << 2.0 << 40.0 << 40.0 << QPoint(49 - 52, 100 - 2 - 40 - 52);
}

void tst_SavedNotificationPlacement::position()
{
    QFETCH(QRect, workArea);
    QFETCH(double, scale);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QPoint, expected);
    QCOMPARE(SavedNotificationPlacement::PositionAtBottomCenter(workArea, scale, width, height), expected);
}

void tst_SavedNotificationPlacement::workArea_data()
{
    QTest::addColumn<bool>("hasScreen");
    QTest::addColumn<QRect>("working");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("working area") << true << QRect(0, 30, 1920, 1050) << QRect(0, 0, 1920, 1080)
                                  << QRect(0, 30, 1920, 1050);
    QTest::newRow("empty working area") << true << QRect(0, 0, 0, 1050) << QRect(0, 0, 1920, 1080)
                                        << QRect(0, 0, 1920, 1080);
    QTest::newRow("no primary screen") << false << QRect() << QRect() << QRect(0, 0, 1280, 720);
}

void tst_SavedNotificationPlacement::workArea()
{
    QFETCH(bool, hasScreen);
    QFETCH(QRect, working);
    QFETCH(QRect, bounds);
    QFETCH(QRect, expected);
    QCOMPARE(SavedNotificationPlacement::WorkArea(hasScreen, working, bounds), expected);
}

QTEST_APPLESS_MAIN(tst_SavedNotificationPlacement)
#include "tst_SavedNotificationPlacement.moc"
