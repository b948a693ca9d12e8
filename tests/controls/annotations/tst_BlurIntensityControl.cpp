#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/annotations/BlurIntensityControl.h"

#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;
using Ostrane::Core::Capture::Annotations::BlurMode;

class tst_BlurIntensityControl : public QObject
{
    Q_OBJECT

private slots:
    void modeButtons();
};

void tst_BlurIntensityControl::modeButtons()
{
    BlurIntensityControl control;
    QCOMPARE(control.Mode(), BlurMode::Mosaic);
    QCOMPARE(control.IntensitySlider()->Value(), 10.0);
    QVERIFY(StyleClasses::Has(control.MosaicButton(), u"active"_qs));
    QSignalSpy changed(&control, &BlurIntensityControl::ModeChanged);
    control.SyncMode(BlurMode::Blur);
    QVERIFY(StyleClasses::Has(control.BlurButton(), u"active"_qs));
    QVERIFY(!StyleClasses::Has(control.MosaicButton(), u"active"_qs));
    QCOMPARE(changed.size(), 0);
    QTest::mouseClick(control.MosaicButton(), Qt::LeftButton);
    QTest::mouseClick(control.MosaicButton(), Qt::LeftButton);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(control.Mode(), BlurMode::Mosaic);
    control.SyncMode(static_cast<BlurMode>(5));
    QVERIFY(!StyleClasses::Has(control.BlurButton(), u"active"_qs));
    QVERIFY(!StyleClasses::Has(control.MosaicButton(), u"active"_qs));
}

QTEST_MAIN(tst_BlurIntensityControl)
#include "tst_BlurIntensityControl.moc"
