#include "controls/DisabledDimming.h"
#include "controls/Slider.h"
#include "controls/TextBlock.h"
#include "controls/annotations/ShapeFillControl.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;

class tst_ShapeFillControl : public QObject
{
    Q_OBJECT

private slots:
    void setStateShowsWithoutRaising();
    void userChangesRaiseAndDim();
};

void tst_ShapeFillControl::setStateShowsWithoutRaising()
{
    ShapeFillControl control;
    QSignalSpy changed(&control, &ShapeFillControl::FillChanged);
    QVERIFY(!control.FillRow()->isEnabled());
    QCOMPARE(DisabledDimming::OpacityOf(control.FillRow()), 0.35);
    control.SetState(true, 0);
    QCOMPARE(control.FillSlider()->Value(), 5.0);
    QVERIFY(control.FillRow()->isEnabled());
    QCOMPARE(DisabledDimming::OpacityOf(control.FillRow()), 1.0);
    QCOMPARE(control.FillText()->text(), QStringLiteral("5"));
    control.SetState(true, 42.5);
    QCOMPARE(control.FillSlider()->Value(), 42.0);
    QCOMPARE(changed.size(), 0);
}

void tst_ShapeFillControl::userChangesRaiseAndDim()
{
    ShapeFillControl control;
    QSignalSpy changed(&control, &ShapeFillControl::FillChanged);
    QCOMPARE(control.FillOpacity(), 0.0f);
    control.FillCheck()->click();
    QCOMPARE(changed.size(), 1);
    QVERIFY(control.FillRow()->isEnabled());
    QCOMPARE(control.FillOpacity(), 0.3f);
    control.FillSlider()->SetValue(60);
    QCOMPARE(changed.size(), 2);
    control.FillCheck()->click();
    QCOMPARE(control.FillOpacity(), 0.0f);
    QCOMPARE(control.FillSlider()->Value(), 60.0);
    QCOMPARE(changed.size(), 3);
}

QTEST_MAIN(tst_ShapeFillControl)
#include "tst_ShapeFillControl.moc"
