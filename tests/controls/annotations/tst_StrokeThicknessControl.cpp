#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/TextBlock.h"
#include "controls/annotations/StrokeThicknessControl.h"

#include "WheelEvents.h"

#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;

class tst_StrokeThicknessControl : public QObject
{
    Q_OBJECT

private slots:
    void wheelStepsOneUnit_data();
    void wheelStepsOneUnit();
    void zeroDeltaIsLeftToTheParent();
};

void tst_StrokeThicknessControl::wheelStepsOneUnit_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<double>("expected");
    QTest::newRow("notch up") << 15.0 << QPoint(0, 120) << QPoint() << 16.0;
    QTest::newRow("big delta is still one unit") << 15.0 << QPoint(0, -960) << QPoint() << 14.0;
    QTest::newRow("touchpad pixels") << 15.0 << QPoint(0, 1) << QPoint(0, 2) << 16.0;
    QTest::newRow("at the maximum") << 45.0 << QPoint(0, 120) << QPoint() << 45.0;
    QTest::newRow("2.5 up rounds to 4") << 2.5 << QPoint(0, 120) << QPoint() << 4.0;
    QTest::newRow("2.5 down rounds to 2") << 2.5 << QPoint(0, -120) << QPoint() << 2.0;
}

void tst_StrokeThicknessControl::wheelStepsOneUnit()
{
    QFETCH(double, start);
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixels);
    QFETCH(double, expected);
    StrokeThicknessControl control;
    control.SizeSlider()->SetValue(start);
    QSignalSpy adjusted(&control, &StrokeThicknessControl::WheelAdjusted);
    QVERIFY(SendWheel(control.WheelHost(), angle, pixels));
    QCOMPARE(control.SizeSlider()->Value(), expected);
    QCOMPARE(adjusted.size(), 1);
    QCOMPARE(control.SizeText()->text(), QLocale().toString(static_cast<int>(expected)));
}

void tst_StrokeThicknessControl::zeroDeltaIsLeftToTheParent()
{
    StrokeThicknessControl control;
    QSignalSpy adjusted(&control, &StrokeThicknessControl::WheelAdjusted);
    QVERIFY(!SendWheel(control.WheelHost(), QPoint(0, 0)));
    control.Adjust(0);
    QCOMPARE(adjusted.size(), 0);
    control.Adjust(0.1);
    QCOMPARE(control.SizeSlider()->Value(), 16.0);
    QCOMPARE(adjusted.size(), 1);
}

QTEST_MAIN(tst_StrokeThicknessControl)
#include "tst_StrokeThicknessControl.moc"
