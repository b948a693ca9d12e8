#include "controls/DisabledDimming.h"
#include "controls/MenuEntry.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/ToolPopup.h"
#include "controls/TopLevelPressHook.h"
#include "controls/annotations/WatermarkOptionsControl.h"
#include "core/settings/AppSettings.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Ostrane::Controls;
using Ostrane::Core::AppSettings;
using Ostrane::Core::Capture::WatermarkPosition;

namespace {

class Fixture
{
public:
    Fixture()
        : Control(new WatermarkOptionsControl)
        , Canvas(new QWidget)
    {
        Window.resize(900, 500);
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(Control, 0, Qt::AlignLeft);
        Canvas->setMinimumHeight(300);
        layout->addWidget(Canvas);
        Window.show();
        QApplication::setActiveWindow(&Window);
    }

    QWidget Window;
    WatermarkOptionsControl* Control;
    QWidget* Canvas;
};

} // namespace

class tst_WatermarkOptionsControl : public QObject
{
    Q_OBJECT

private slots:
    void loadClampsAndRaisesOnceLater();
    void positionNames_data();
    void positionNames();
    void choosingBottomRightDimsTheSpacingRow();
    void everyUserChangeRaises();
    void contentAndConfig();
    void overflowHint();
    void advancedPopupDismissal();
};

void tst_WatermarkOptionsControl::loadClampsAndRaisesOnceLater()
{
    Fixture f;
    WatermarkOptionsControl& c = *f.Control;
    AppSettings settings;
    settings.WatermarkOpacity = 0;
    settings.WatermarkSize = 200;
    settings.WatermarkSpacing = 50;
    settings.WatermarkText = u"机密"_qs;
    QSignalSpy changed(&c, &WatermarkOptionsControl::Changed);
    c.ApplyDefaults(&settings);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(c.OpacitySlider()->Value(), 5.0);
    QCOMPARE(c.SizeSlider()->Value(), 80.0);
    QCOMPARE(c.SpacingSlider()->Value(), 100.0);
    QCOMPARE(c.OpacityText()->text(), u"5"_qs);
    QCOMPARE(c.SizeText()->text(), u"80"_qs);
    QCOMPARE(c.SpacingText()->text(), u"100"_qs);
    QVERIFY(changed.wait(1000));
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 1);
    // The same text again changes nothing.
    c.ApplyDefaults(&settings);
    QCoreApplication::processEvents();
    QCOMPARE(changed.size(), 1);
    c.ApplyDefaults(nullptr);
    QCOMPARE(c.ContentBox()->text(), u"机密"_qs);
}

void tst_WatermarkOptionsControl::positionNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<WatermarkPosition>("position");
    QTest::addColumn<QString>("shown");
    QTest::newRow("another case") << u"bottomleft"_qs << WatermarkPosition::BottomLeft << u"左下角"_qs;
    QTest::newRow("no member") << u"Middle"_qs << WatermarkPosition::Tile << u"平铺"_qs;
    QTest::newRow("centre") << u"Center"_qs << WatermarkPosition::Center << u"居中"_qs;
}

void tst_WatermarkOptionsControl::positionNames()
{
    QFETCH(QString, stored);
    QFETCH(WatermarkPosition, position);
    QFETCH(QString, shown);
    Fixture f;
    AppSettings settings;
    settings.WatermarkPosition = stored;
    f.Control->ApplyDefaults(&settings);
    QCOMPARE(f.Control->Position(), position);
    QCOMPARE(f.Control->TxtPosition()->text(), shown);
}

void tst_WatermarkOptionsControl::choosingBottomRightDimsTheSpacingRow()
{
    Fixture f;
    WatermarkOptionsControl& c = *f.Control;
    QVERIFY(c.SpacingRow()->isEnabled());
    QSignalSpy changed(&c, &WatermarkOptionsControl::Changed);
    c.PositionItems()[static_cast<int>(WatermarkPosition::BottomRight)]->Click();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(c.Position(), WatermarkPosition::BottomRight);
    QVERIFY(!c.SpacingRow()->isEnabled());
    QCOMPARE(DisabledDimming::OpacityOf(c.SpacingRow()), 0.35);
    QCOMPARE(c.BtnAdvanced()->toolTip(), u"不透明度与大小（间距只作用在平铺档）"_qs);
    QCOMPARE(c.TxtPosition()->text(), u"右下角"_qs);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(StyleClasses::Has(c.PositionItems()[i], u"current"_qs), i == 1);
    // Choosing the current position again still raises.
    c.PositionItems()[1]->Click();
    QCOMPARE(changed.size(), 2);
    c.PositionItems()[static_cast<int>(WatermarkPosition::TopCenter)]->Click();
    AppSettings settings;
    c.CaptureDefaults(&settings);
    QCOMPARE(settings.WatermarkPosition, u"TopCenter"_qs);
}

void tst_WatermarkOptionsControl::everyUserChangeRaises()
{
    Fixture f;
    WatermarkOptionsControl& c = *f.Control;
    QSignalSpy changed(&c, &WatermarkOptionsControl::Changed);
    c.OpacitySlider()->SetValue(31);
    c.SizeSlider()->SetValue(30.7);
    c.SpacingSlider()->SetValue(410);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(c.SizeText()->text(), u"30"_qs);
    c.ContentBox()->setText(u"a"_qs);
    QCOMPARE(changed.size(), 3);
    QVERIFY(changed.wait(1000));
    QCOMPARE(changed.size(), 4);
}

void tst_WatermarkOptionsControl::contentAndConfig()
{
    Fixture f;
    WatermarkOptionsControl& c = *f.Control;
    QVERIFY(!c.HasContent());
    c.ContentBox()->setText(u"  "_qs);
    QVERIFY(c.HasContent());
    c.ContentBox()->setText(u"Tamrix"_qs);
    c.SizeSlider()->SetValue(30.5);
    c.PositionItems()[4]->Click();
    const auto config = c.BuildConfig(0xFF112233);
    QCOMPARE(config.Text, u"Tamrix"_qs);
    QCOMPARE(config.Position, WatermarkPosition::TopLeft);
    QCOMPARE(config.Opacity, 30);
    QCOMPARE(config.FontSize, 30);
    QCOMPARE(config.Spacing, 300);
    QCOMPARE(config.ColorArgb, 0xFF112233u);
    AppSettings settings;
    c.CaptureDefaults(&settings);
    QCOMPARE(settings.WatermarkText, u"Tamrix"_qs);
    QCOMPARE(settings.WatermarkSize, 30);
    QCOMPARE(settings.WatermarkPosition, u"TopLeft"_qs);
    c.ContentBox()->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return c.IsContentFocused(); }));
    c.ContentBox()->clearFocus();
    QVERIFY(!c.IsContentFocused());
}

void tst_WatermarkOptionsControl::overflowHint()
{
    Fixture f;
    WatermarkOptionsControl& c = *f.Control;
    c.ContentBox()->setText(u"短"_qs);
    QCoreApplication::processEvents();
    QVERIFY(!c.OverflowHint()->isVisible());
    c.ContentBox()->setText(QString(40, u'W'));
    QCoreApplication::processEvents();
    QVERIFY(c.OverflowHint()->isVisible());
    c.ContentBox()->setText(u"W"_qs);
    QCoreApplication::processEvents();
    QVERIFY(!c.OverflowHint()->isVisible());
}

void tst_WatermarkOptionsControl::advancedPopupDismissal()
{
    Fixture f;
    WatermarkOptionsControl& c = *f.Control;
    QTest::mouseClick(c.BtnAdvanced(), Qt::LeftButton);
    QVERIFY(c.AdvancedPopup()->IsOpen());
    QVERIFY(c.DismissHook()->IsInstalled());
    // A press on the dimmed spacing row is swallowed and keeps the popup.
    c.PositionItems()[1]->Click();
    QVERIFY(c.SpacingRow()->isVisible());
    QTest::mousePress(c.SpacingRow(), Qt::LeftButton, {}, QPoint(100, 10));
    QVERIFY(c.AdvancedPopup()->IsOpen());
    // A press inside the panel keeps it too.
    QTest::mousePress(c.OpacitySlider(), Qt::LeftButton, {}, QPoint(5, 14));
    QTest::mouseRelease(c.OpacitySlider(), Qt::LeftButton, {}, QPoint(5, 14));
    QVERIFY(c.AdvancedPopup()->IsOpen());
    // A press on a label there is handed up to its parents, and still stays inside.
    QTest::mouseClick(c.OpacityText(), Qt::LeftButton);
    QTest::mouseClick(c.OpacityText()->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(c.AdvancedPopup()->IsOpen());
    // The button toggles it closed through its own click.
    QTest::mouseClick(c.BtnAdvanced(), Qt::LeftButton);
    QVERIFY(!c.AdvancedPopup()->IsOpen());
    QVERIFY(!c.DismissHook()->IsInstalled());
    // A press elsewhere in the window closes it.
    QTest::mouseClick(c.BtnAdvanced(), Qt::LeftButton);
    QVERIFY(c.AdvancedPopup()->IsOpen());
    QTest::mousePress(f.Canvas, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!c.AdvancedPopup()->IsOpen());
    c.ClosePopups();
}

QTEST_MAIN(tst_WatermarkOptionsControl)
#include "tst_WatermarkOptionsControl.moc"
