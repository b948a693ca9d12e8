#include "controls/annotations/NotchedSlider.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::NotchedSlider;

namespace {

// Ten cells over 0..100 on a row 100 wide.
std::unique_ptr<NotchedSlider> TenCells()
{
    auto slider = std::make_unique<NotchedSlider>();
    slider->SetShowInput(false);
    slider->SetCellCount(10);
    slider->resize(100, 30);
    slider->CellsHost()->setFixedWidth(100);
    slider->show();
    return slider;
}

void SendMove(QWidget* target, QPointF position, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, position, target->mapToGlobal(position), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}

} // namespace

class tst_NotchedSlider : public QObject
{
    Q_OBJECT

private slots:
    void cellsFillAtTheirThresholds_data();
    void cellsFillAtTheirThresholds();
    void pressLandsOnCellBoundaries_data();
    void pressLandsOnCellBoundaries();
    void dragOutsideClampsAndReleaseOutsideKeepsTheValue();
    void typingTakesDigitsOnly_data();
    void typingTakesDigitsOnly();
    void committedTextIsRoundedAndClamped_data();
    void committedTextIsRoundedAndClamped();
    void outsideChangesSpareTheTypedText();
    void valueChangedOnlyOnRealChanges();
    void singleCellFillsOnlyAtMaximum();
};

void tst_NotchedSlider::cellsFillAtTheirThresholds_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("filled");
    QTest::newRow("30") << 30.0 << 3;
    QTest::newRow("within the tolerance") << 29.99995 << 3;
    QTest::newRow("29.9") << 29.9 << 2;
    QTest::newRow("minimum") << 0.0 << 0;
    QTest::newRow("maximum") << 100.0 << 10;
}

void tst_NotchedSlider::cellsFillAtTheirThresholds()
{
    QFETCH(double, value);
    QFETCH(int, filled);
    auto slider = TenCells();
    slider->SetValue(value);
    QCOMPARE(slider->PresentCellCount(), 10);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(slider->IsCellFilled(i), i < filled);
}

void tst_NotchedSlider::pressLandsOnCellBoundaries_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("34") << 34 << 30.0;
    QTest::newRow("35: 3.5 rounds to 4") << 35 << 40.0;
    QTest::newRow("25: 2.5 rounds to 2") << 25 << 20.0;
    QTest::newRow("45: 4.5 rounds to 4") << 45 << 40.0;
    QTest::newRow("left of the row") << -20 << 0.0;
    QTest::newRow("right of the row") << 180 << 100.0;
}

void tst_NotchedSlider::pressLandsOnCellBoundaries()
{
    QFETCH(int, x);
    QFETCH(double, expected);
    auto slider = TenCells();
    QTest::mousePress(slider->CellsHost(), Qt::LeftButton, {}, QPoint(x, 10));
    QCOMPARE(slider->Value(), expected);
}

void tst_NotchedSlider::dragOutsideClampsAndReleaseOutsideKeepsTheValue()
{
    auto slider = TenCells();
    QWidget* row = slider->CellsHost();
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(50, 10));
    SendMove(row, QPointF(-40, 10), Qt::LeftButton);
    QCOMPARE(slider->Value(), 0.0);
    SendMove(row, QPointF(72, 10), Qt::LeftButton);
    QCOMPARE(slider->Value(), 70.0);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(300, 10));
    QCOMPARE(slider->Value(), 70.0);
    // The drag has ended: moving changes nothing.
    SendMove(row, QPointF(10, 10), Qt::NoButton);
    QCOMPARE(slider->Value(), 70.0);
}

void tst_NotchedSlider::typingTakesDigitsOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digits") << QStringLiteral("12") << QStringLiteral("12");
    QTest::newRow("refused at the letter") << QStringLiteral("12a3") << QStringLiteral("123");
    QTest::newRow("spaces and signs refused") << QStringLiteral(" -+5") << QStringLiteral("5");
}

void tst_NotchedSlider::typingTakesDigitsOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    NotchedSlider slider;
    slider.InputBox()->clear();
    QTest::keyClicks(slider.InputBox(), typed);
    QCOMPARE(slider.InputBox()->text(), shown);
}

void tst_NotchedSlider::committedTextIsRoundedAndClamped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("spaces around") << QStringLiteral(" 7 ") << 7.0 << QStringLiteral("7");
    QTest::newRow("above the maximum") << QStringLiteral("150") << 100.0 << QStringLiteral("100");
    QTest::newRow("not a number keeps the value") << QStringLiteral("abc") << 35.0 << QStringLiteral("35");
    QTest::newRow("full-width digits keep the value") << QStringLiteral("１２") << 35.0 << QStringLiteral("35");
    QTest::newRow("a sign") << QStringLiteral("-3") << 0.0 << QStringLiteral("0");
}

void tst_NotchedSlider::committedTextIsRoundedAndClamped()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(QString, shown);
    NotchedSlider slider;
    slider.SetValue(35);
    slider.InputBox()->setText(text);
    QTest::keyClick(slider.InputBox(), Qt::Key_Return);
    QCOMPARE(slider.Value(), expected);
    QCOMPARE(slider.InputBox()->text(), shown);
}

void tst_NotchedSlider::outsideChangesSpareTheTypedText()
{
    NotchedSlider slider;
    slider.show();
    QApplication::setActiveWindow(&slider);
    slider.InputBox()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return slider.InputBox()->hasFocus(); }));
    slider.InputBox()->setText(QStringLiteral("8"));
    slider.SetValue(60);
    QCOMPARE(slider.InputBox()->text(), QStringLiteral("8"));
    slider.InputBox()->clearFocus();
    QCOMPARE(slider.Value(), 8.0);
    QCOMPARE(slider.InputBox()->text(), QStringLiteral("8"));
}

void tst_NotchedSlider::valueChangedOnlyOnRealChanges()
{
    NotchedSlider slider;
    QSignalSpy changed(&slider, &NotchedSlider::ValueChanged);
    slider.SetValue(40);
    slider.SetValue(40);
    slider.SetMaximum(30);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(slider.Value(), 30.0);
    QCOMPARE(slider.GetDisplayText(), QStringLiteral("30"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, slider.SetMinimum(50));
}

void tst_NotchedSlider::singleCellFillsOnlyAtMaximum()
{
    NotchedSlider slider;
    slider.SetCellCount(0);
    QCOMPARE(slider.PresentCellCount(), 1);
    slider.SetValue(99);
    QVERIFY(!slider.IsCellFilled(0));
    slider.SetValue(100);
    QVERIFY(slider.IsCellFilled(0));
}

QTEST_MAIN(tst_NotchedSlider)
#include "tst_NotchedSlider.moc"
