#include "controls/StyleClasses.h"
#include "controls/StyledTextBox.h"

#include <QApplication>
#include <QTest>

using namespace Ostrane::Controls;

class tst_StyledTextBox : public QObject
{
    Q_OBJECT

private slots:
    void focusTurnsTheBorderToTheAccent();
};

void tst_StyledTextBox::focusTurnsTheBorderToTheAccent()
{
    QWidget window;
    auto* box = new StyledTextBox(u"1"_qs, &window);
    auto* other = new StyledTextBox(u"2"_qs, &window);
    other->move(0, 40);
    QCOMPARE(box->BorderBrush().style(), Qt::NoBrush);
    StyleClasses::Set(box, u"toolVal"_qs);
    QCOMPARE(box->BorderBrush().color().rgba(), 0xFFDCDCDCu);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return box->hasFocus(); }));
    QCOMPARE(box->BorderBrush().color().rgba(), 0xFF797EFEu);
    other->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return other->hasFocus(); }));
    QCOMPARE(box->BorderBrush().color().rgba(), 0xFFDCDCDCu);
}

QTEST_MAIN(tst_StyledTextBox)
#include "tst_StyledTextBox.moc"
