#include "controls/ContinuousBorder.h"
#include "controls/StyledButton.h"
#include "controls/annotations/AnnotationColorControl.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

using namespace Ostrane::Controls;

class tst_AnnotationColorControl : public QObject
{
    Q_OBJECT

private slots:
    void presetsInOrderAndOnlyWhiteHasABorder();
    void everyClickOnAPresetIsReported();
    void customButtonHandsItselfOver();
};

void tst_AnnotationColorControl::presetsInOrderAndOnlyWhiteHasABorder()
{
    AnnotationColorControl control;
    auto* layout = qobject_cast<QHBoxLayout*>(control.layout());
    QCOMPARE(layout->itemAt(0)->widget(), control.CustomButton());
    QCOMPARE(layout->itemAt(1)->widget(), control.Swatches());
    const QStringList tags{u"#FFFF5555"_qs, u"#FFFFCC00"_qs, u"#FF77CC44"_qs, u"#FF0099FF"_qs,
                           u"#FFFFFFFF"_qs, u"#FF999999"_qs, u"#FF000000"_qs};
    QCOMPARE(control.PresetButtons().size(), 7);
    for (int i = 0; i < 7; ++i) {
        StyledButton* preset = control.PresetButtons()[i];
        QCOMPARE(preset->property("Tag").toString(), tags[i]);
        auto* chip = qobject_cast<ContinuousBorder*>(preset->Content());
        QCOMPARE(chip->Background().color().rgba(), QColor(tags[i]).rgba());
        QCOMPARE(chip->BorderThickness().left() > 0, i == 4);
    }
    QCOMPARE(control.ColorPreview()->Background().color().rgba(), 0xFF3388FFu);
}

void tst_AnnotationColorControl::everyClickOnAPresetIsReported()
{
    AnnotationColorControl control;
    QSignalSpy selected(&control, &AnnotationColorControl::ColorSelected);
    QTest::mouseClick(control.PresetButtons()[3], Qt::LeftButton);
    QTest::mouseClick(control.PresetButtons()[3], Qt::LeftButton);
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(1).first().value<QColor>().rgba(), 0xFF0099FFu);
}

void tst_AnnotationColorControl::customButtonHandsItselfOver()
{
    AnnotationColorControl control;
    QSignalSpy requested(&control, &AnnotationColorControl::CustomColorRequested);
    QTest::mouseClick(control.CustomButton(), Qt::LeftButton);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().value<QWidget*>(), control.CustomButton());
}

QTEST_MAIN(tst_AnnotationColorControl)
#include "tst_AnnotationColorControl.moc"
