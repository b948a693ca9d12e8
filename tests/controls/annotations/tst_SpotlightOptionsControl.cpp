#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/annotations/SpotlightOptionsControl.h"

#include "WheelEvents.h"

#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Core::Capture::Annotations::SpotlightShapeKind;

class tst_SpotlightOptionsControl : public QObject
{
    Q_OBJECT

private slots:
    void startsAsRectangle();
    void wheelAtZeroStaysAndStillRaises();
    void kindButtonsRaiseOnEveryClick();
};

void tst_SpotlightOptionsControl::startsAsRectangle()
{
    SpotlightOptionsControl control;
    QCOMPARE(control.Kind(), SpotlightShapeKind::Rectangle);
    QVERIFY(StyleClasses::Has(control.RectButton(), u"active"_qs));
    QCOMPARE(control.DarknessSlider()->Value(), 55.0);
    QCOMPARE(control.StrokeSlider()->Value(), 3.0);
    QCOMPARE(control.StrokeText()->text(), u"3"_qs);
}

void tst_SpotlightOptionsControl::wheelAtZeroStaysAndStillRaises()
{
    SpotlightOptionsControl control;
    control.StrokeSlider()->SetValue(0);
    QSignalSpy adjusted(&control, &SpotlightOptionsControl::StrokeAdjusted);
    QVERIFY(SendWheel(control.StrokeHost(), QPoint(0, -120)));
    QCOMPARE(control.StrokeSlider()->Value(), 0.0);
    QCOMPARE(adjusted.size(), 1);
    QVERIFY(SendWheel(control.StrokeHost(), QPoint(0, 120)));
    QCOMPARE(control.StrokeText()->text(), u"1"_qs);
    QVERIFY(!SendWheel(control.StrokeHost(), QPoint()));
    QCOMPARE(adjusted.size(), 2);
}

void tst_SpotlightOptionsControl::kindButtonsRaiseOnEveryClick()
{
    SpotlightOptionsControl control;
    QSignalSpy changed(&control, &SpotlightOptionsControl::KindChanged);
    QTest::mouseClick(control.CircleButton(), Qt::LeftButton);
    QCOMPARE(control.Kind(), SpotlightShapeKind::Ellipse);
    QVERIFY(StyleClasses::Has(control.CircleButton(), u"active"_qs));
    QVERIFY(!StyleClasses::Has(control.RectButton(), u"active"_qs));
    QTest::mouseClick(control.CircleButton(), Qt::LeftButton);
    QCOMPARE(changed.size(), 2);
    control.SyncKind(SpotlightShapeKind::Rectangle);
    QCOMPARE(changed.size(), 2);
}

QTEST_MAIN(tst_SpotlightOptionsControl)
#include "tst_SpotlightOptionsControl.moc"
