#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "windows/colorpicker/ColorPickerWindow.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::ContinuousBorder;
using Ostrane::Controls::StyleClasses;
using Ostrane::Controls::StyledButton;
using Ostrane::Controls::StyledPath;
using Ostrane::Windows::ColorPickerWindow;

namespace {

template<typename T = QWidget> T* Named(const QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

QLineEdit* Box(const QWidget& window, const char* name)
{
    return Named<QLineEdit>(window, name);
}

void Send(QWidget* target, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, target->mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Press inside, then drag to the point (past an edge is fine), then release.
void Drag(QWidget* target, QPointF from, QPointF to)
{
    Send(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send(target, QEvent::MouseMove, to, Qt::LeftButton);
    Send(target, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QString Argb(const QColor& color)
{
    return QString::number(color.rgba(), 16).toUpper();
}

} // namespace

class tst_ColorPickerWindow : public QObject
{
    Q_OBJECT

private slots:
    void layoutHasTheWorkspaceLook();
    void hexBoxTexts_data();
    void hexBoxTexts();
    void typedHexKeepsTheUsersTextUntilFocusLeaves();
    void rgbBoxes_data();
    void rgbBoxes();
    void dragsClampToTheEdges_data();
    void dragsClampToTheEdges();
    void presetIsOpaque();
    void keysAndButtonsClose_data();
    void keysAndButtonsClose();
};

void tst_ColorPickerWindow::layoutHasTheWorkspaceLook()
{
    ColorPickerWindow window;
    QCOMPARE(window.size(), QSize(288, 428));
    QCOMPARE(window.windowTitle(), u"颜色选择器"_qs);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(window.CurrentColor(), QColor::fromRgba(0xFF3388FF));

    const auto* card = qobject_cast<ContinuousBorder*>(window.layout()->itemAt(0)->widget());
    QVERIFY(card);
    QCOMPARE(card->CornerRadius().TopLeft, 12.0);
    for (const char* name : {"HexBox", "RBox", "GBox", "BBox"}) {
        QLineEdit* box = Box(window, name);
        QVERIFY2(box, name);
        auto* frame = qobject_cast<ContinuousBorder*>(box->parentWidget());
        QVERIFY2(frame, name);
        QCOMPARE(frame->height(), 30);
        QCOMPARE(frame->BorderThickness(), QMarginsF(1, 1, 1, 1));
        // The box is the workspace field, drawn without a frame of its own inside its surface.
        auto* field = qobject_cast<Ostrane::Controls::StyledTextBox*>(box);
        QVERIFY2(field, name);
        QCOMPARE(field->BorderThickness(), 0.0);
        QCOMPARE(field->Background().color().alpha(), 0);
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask,
                 qstrcmp(name, "HexBox") == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    QCOMPARE(qobject_cast<ContinuousBorder*>(Box(window, "HexBox")->parentWidget())->Padding(), QMarginsF(8, 0, 8, 0));
    for (const char* name : {"SvPanel", "SvSelector", "HueSelector", "AlphaPanel", "AlphaTrack", "AlphaSelector"})
        QVERIFY2(Named(window, name), name);
    QCOMPARE(Named(window, "PreviewBorder")->size(), QSize(42, 42));

    // The close button shows the cross path, not the character.
    StyledButton* close = nullptr;
    for (StyledButton* button : window.findChildren<StyledButton*>()) {
        if (button->toolTip() == u"关闭"_qs)
            close = button;
    }
    QVERIFY(close);
    QCOMPARE(close->accessibleName(), u"关闭"_qs);
    auto* icon = close->findChild<StyledPath*>();
    QVERIFY(icon);
    QVERIFY(StyleClasses::Has(icon, u"workspaceIcon"_qs));
    QCOMPARE(icon->size(), QSize(12, 12));
    QVERIFY(icon->StrokeThickness() > 0);
    QVERIFY(close->findChildren<QLabel*>().isEmpty());

    int swatches = 0;
    for (StyledButton* button : window.findChildren<StyledButton*>()) {
        if (StyleClasses::Has(button, u"pickerSwatch"_qs)) {
            ++swatches;
            QCOMPARE(button->CornerRadius().TopLeft, 4.0);
        }
    }
    QCOMPARE(swatches, 20);
}

void tst_ColorPickerWindow::hexBoxTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("two digits change nothing") << u"12"_qs << QRgb(0xFF3388FF) << u"12"_qs;
    QTest::newRow("hash two digits change nothing") << u"#12"_qs << QRgb(0xFF3388FF) << u"#12"_qs;
    QTest::newRow("shorthand") << u"#123"_qs << QRgb(0xFF112233) << u"#FF112233"_qs;
    QTest::newRow("rgb") << u"rgb(255, 0, 0)"_qs << QRgb(0xFFFF0000) << u"#FFFF0000"_qs;
    QTest::newRow("name") << u"red"_qs << QRgb(0xFFFF0000) << u"#FFFF0000"_qs;
    QTest::newRow("digits without hash") << u"ff0000"_qs << QRgb(0xFF3388FF) << u"ff0000"_qs;
    QTest::newRow("white space") << u"  "_qs << QRgb(0xFF3388FF) << u"  "_qs;
}

void tst_ColorPickerWindow::hexBoxTexts()
{
    QFETCH(QString, text);
    QFETCH(QRgb, color);
    QFETCH(QString, boxText);
    ColorPickerWindow window;
    QLineEdit* hex = Box(window, "HexBox");
    hex->setText(text);
    QCOMPARE(Argb(window.CurrentColor()), Argb(QColor::fromRgba(color)));
    QCOMPARE(hex->text(), boxText);
    QCOMPARE(Box(window, "RBox")->text(), QString::number(qRed(color)));
}

void tst_ColorPickerWindow::typedHexKeepsTheUsersTextUntilFocusLeaves()
{
    ColorPickerWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QLineEdit* hex = Box(window, "HexBox");
    hex->setFocus();
    QTRY_VERIFY(hex->hasFocus());
    hex->selectAll();
    QTest::keyClick(hex, Qt::Key_Backspace);
    QTest::keyClicks(hex, u"#338"_qs);
    // The colour follows at once; the box keeps what was typed.
    QCOMPARE(Argb(window.CurrentColor()), u"FF333388"_qs);
    QCOMPARE(hex->text(), u"#338"_qs);
    QCOMPARE(Box(window, "BBox")->text(), u"136"_qs);
    QTest::keyClicks(hex, u"8FF"_qs);
    QCOMPARE(hex->text(), u"#3388FF"_qs);
    QCOMPARE(Argb(window.CurrentColor()), u"FF3388FF"_qs);
    Box(window, "GBox")->setFocus();
    QTRY_COMPARE(hex->text(), u"#FF3388FF"_qs);
}

void tst_ColorPickerWindow::rgbBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("color");
    QTest::addColumn<QString>("boxText");
    QTest::newRow("cleared G keeps the colour") << u"GBox"_qs << u""_qs << QRgb(0xFF3388FF) << u""_qs;
    QTest::newRow("256 keeps the colour") << u"GBox"_qs << u"256"_qs << QRgb(0xFF3388FF) << u"256"_qs;
    QTest::newRow("letters keep the colour") << u"BBox"_qs << u"x"_qs << QRgb(0xFF3388FF) << u"x"_qs;
    QTest::newRow("leading zeros are rewritten") << u"RBox"_qs << u"007"_qs << QRgb(0xFF0788FF) << u"7"_qs;
    QTest::newRow("signed") << u"BBox"_qs << u"+0"_qs << QRgb(0xFF338800) << u"0"_qs;
}

void tst_ColorPickerWindow::rgbBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QRgb, color);
    QFETCH(QString, boxText);
    ColorPickerWindow window;
    QLineEdit* edit = window.findChild<QLineEdit*>(box);
    edit->setText(text);
    QCOMPARE(Argb(window.CurrentColor()), Argb(QColor::fromRgba(color)));
    QCOMPARE(edit->text(), boxText);
}

void tst_ColorPickerWindow::dragsClampToTheEdges_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("alpha");
    const double blueHue = 215;
    QTest::newRow("square past right and bottom")
        << u"SvPanel"_qs << QPointF(5000, 5000) << blueHue << 1.0 << 0.0 << 1.0;
    QTest::newRow("square past left and top") << u"SvPanel"_qs << QPointF(-50, -50) << blueHue << 0.0 << 1.0 << 1.0;
    QTest::newRow("hue strip to its bottom") << u"HueStrip"_qs << QPointF(10, 999) << 360.0 << 0.8 << 1.0 << 1.0;
    QTest::newRow("alpha track past left") << u"AlphaTrack"_qs << QPointF(-9, 5) << blueHue << 0.8 << 1.0 << 0.0;
}

void tst_ColorPickerWindow::dragsClampToTheEdges()
{
    QFETCH(QString, panel);
    QFETCH(QPointF, to);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, value);
    QFETCH(double, alpha);
    ColorPickerWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget* target = panel == u"HueStrip"_qs
                          ? Named(window, "HueSelector")->parentWidget()->findChildren<QWidget*>().first()
                          : window.findChild<QWidget*>(panel);
    QVERIFY(target);
    Drag(target, QPointF(5, 5), to);
    QVERIFY(qAbs(window.CurrentHsv().Hue - hue) < 1e-9);
    QCOMPARE(window.CurrentHsv().Saturation, saturation);
    QCOMPARE(window.CurrentHsv().Value, value);
    QCOMPARE(window.Alpha(), alpha);
    if (panel == u"HueStrip"_qs) {
        // Hue 360 is red, with the selector at the strip's bottom.
        QCOMPARE(Argb(window.CurrentColor()), u"FFFF3333"_qs);
        QCOMPARE(Named(window, "HueSelector")->y(), 120 - 6);
    }
}

void tst_ColorPickerWindow::presetIsOpaque()
{
    ColorPickerWindow window;
    window.SetColor(QColor::fromRgba(0x40102030));
    StyledButton* first = nullptr;
    for (StyledButton* button : window.findChildren<StyledButton*>()) {
        if (button->property("tag").toString() == u"#FFEF4444"_qs)
            first = button;
    }
    QVERIFY(first);
    first->click();
    QCOMPARE(Argb(window.CurrentColor()), u"FFEF4444"_qs);
    QCOMPARE(Box(window, "HexBox")->text(), u"#FFEF4444"_qs);

    // A grey entered through the boxes has hue 0: the selector at the top.
    Box(window, "RBox")->setText(u"90"_qs);
    Box(window, "GBox")->setText(u"90"_qs);
    Box(window, "BBox")->setText(u"90"_qs);
    QCOMPARE(window.CurrentHsv().Hue, 0.0);
    QCOMPARE(Named(window, "HueSelector")->y(), 0);
}

void tst_ColorPickerWindow::keysAndButtonsClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Enter in the hex box") << u"enter"_qs << true;
    QTest::newRow("Escape in the hex box") << u"escape"_qs << false;
    QTest::newRow("OK") << u"确定"_qs << true;
    QTest::newRow("Cancel") << u"取消"_qs << false;
    QTest::newRow("close button") << u"关闭"_qs << false;
    QTest::newRow("closed otherwise") << u"close"_qs << false;
}

void tst_ColorPickerWindow::keysAndButtonsClose()
{
    QFETCH(QString, how);
    QFETCH(bool, chosen);
    ColorPickerWindow window;
    QSignalSpy finished(&window, &QDialog::finished);
    window.open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QLineEdit* hex = Box(window, "HexBox");
    hex->setFocus();
    hex->setText(u"#80ff0000"_qs);
    if (how == u"enter"_qs) {
        QTest::keyClick(hex, Qt::Key_Return);
    } else if (how == u"escape"_qs) {
        QTest::keyClick(hex, Qt::Key_Escape);
    } else if (how == u"close"_qs) {
        window.close();
    } else {
        for (StyledButton* button : window.findChildren<StyledButton*>()) {
            const auto* label = button->findChild<QLabel*>();
            if (button->toolTip() == how || (label && label->text() == how))
                button->click();
        }
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY(!window.isVisible());
    if (chosen)
        QCOMPARE(Argb(window.DialogResult().value_or(QColor())), u"80FF0000"_qs);
    else
        QVERIFY(!window.DialogResult());
}

QTEST_MAIN(tst_ColorPickerWindow)
#include "tst_ColorPickerWindow.moc"
