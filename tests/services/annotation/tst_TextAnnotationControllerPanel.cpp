// The text controller's tool panel, in the annotation toolbar that holds it.

#include "controls/AnchoredPopup.h"
#include "controls/Slider.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "core/settings/AppSettings.h"
#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerInfo.h"

#include "../../controls/annotations/ToolbarTestHost.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace Ostrane::Controls;
using Ostrane::Core::AppSettings;
using Ostrane::Services::TextAnnotationController;
using Ostrane::Services::TextLayerInfo;

namespace {

template<typename T> T* Named(ToolbarTestHost& host, const char* name)
{
    return static_cast<T*>(host.Toolbar().FindNamedControl(QString::fromLatin1(name)));
}

void Click(ToolbarTestHost& host, const char* name)
{
    Named<StyledButton>(host, name)->click();
}

void Wheel(QWidget* target, int delta)
{
    QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// A drag along a slider by the pointer: press on the track, moves, release.
void Drag(Slider* slider, const QList<double>& fractions)
{
    const int y = slider->height() / 2;
    const auto at = [slider, y](double f) { return QPoint(static_cast<int>(slider->width() * f), y); };
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, at(fractions.first()));
    for (double f : fractions.mid(1)) {
        QMouseEvent move(QEvent::MouseMove, at(f), slider->mapToGlobal(at(f)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &move);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, at(fractions.last()));
}

} // namespace

class tst_TextAnnotationControllerPanel : public QObject
{
    Q_OBJECT

private slots:
    void sizeMenu_data();
    void sizeMenu();
    void sizeWheel_data();
    void sizeWheel();
    void defaultsRoundTrip();
    void refreshRequestsNoSnapshot();
    void outlineAndPlateButtons();
    void userChangesRestyleTheLayer();
    void oneSnapshotPerDrag();
    void colourTargetTags();
};

void tst_TextAnnotationControllerPanel::sizeMenu_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("current");
    const QStringList standard{u"8 px"_qs,  u"12 px"_qs, u"16 px"_qs, u"20 px"_qs, u"24 px"_qs,
                               u"28 px"_qs, u"32 px"_qs, u"48 px"_qs, u"64 px"_qs, u"96 px"_qs};
    QStringList with18 = standard;
    with18.insert(3, u"18 px"_qs);
    QTest::newRow("18 is inserted in order") << 18.0 << with18 << u"18 px"_qs;
    QTest::newRow("24.5 rounds to even") << 24.5 << standard << u"24 px"_qs;
    QStringList with26 = standard;
    with26.insert(5, u"26 px"_qs);
    QTest::newRow("25.5 rounds to even") << 25.5 << with26 << u"26 px"_qs;
}

void tst_TextAnnotationControllerPanel::sizeMenu()
{
    QFETCH(double, size);
    QFETCH(QStringList, items);
    QFETCH(QString, current);
    ToolbarTestHost host;
    host.Text().SetCurrentTextSize(size);
    QWidget* sizeHost = Named<QWidget>(host, "TextSizeHost");
    QTest::mousePress(sizeHost, Qt::LeftButton);
    QMenu* menu = host.Text().TextSizeMenu();
    QVERIFY(menu != nullptr);
    QVERIFY(menu->isVisible());
    QStringList texts;
    QString marked;
    for (QAction* action : menu->actions()) {
        texts.append(action->text());
        if (action->property("class").toStringList().contains(u"current"_qs))
            marked += action->text();
    }
    QCOMPARE(texts, items);
    QCOMPARE(marked, current);
    // A second press hides it; choosing an entry sets the size.
    QTest::mousePress(sizeHost, Qt::LeftButton);
    QVERIFY(!menu->isVisible());
    const int before = host.SnapshotRequests;
    menu->actions()[1]->trigger();
    QCOMPARE(host.Text().CurrentTextSize(), 12.0);
    QCOMPARE(Named<TextBlock>(host, "TextSizeValueText")->text(), u"12"_qs);
    QCOMPARE(host.SnapshotRequests, before + 1);
}

void tst_TextAnnotationControllerPanel::sizeWheel_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("expected");
    QTest::newRow("48 up") << 48.0 << 120 << 56.0;
    QTest::newRow("48 down") << 48.0 << -120 << 40.0;
    QTest::newRow("24 up") << 24.0 << 120 << 28.0;
    QTest::newRow("24 down") << 24.0 << -120 << 20.0;
    QTest::newRow("22 up") << 22.0 << 120 << 24.0;
    QTest::newRow("22 down") << 22.0 << -120 << 20.0;
    QTest::newRow("200 up stays") << 200.0 << 120 << 200.0;
    QTest::newRow("8 down stays") << 8.0 << -120 << 8.0;
}

void tst_TextAnnotationControllerPanel::sizeWheel()
{
    QFETCH(double, size);
    QFETCH(int, delta);
    QFETCH(double, expected);
    ToolbarTestHost host;
    host.Text().SetCurrentTextSize(size);
    Wheel(Named<QWidget>(host, "TextSizeHost"), delta);
    QCOMPARE(host.Text().CurrentTextSize(), expected);
    QCOMPARE(Named<TextBlock>(host, "TextSizeValueText")->text(), QString::number(expected));
}

void tst_TextAnnotationControllerPanel::defaultsRoundTrip()
{
    ToolbarTestHost host;
    TextAnnotationController& text = host.Text();
    text.CurrentTextColor = 0xFF123456;
    AppSettings settings;
    settings.TextFontSize = 300;
    settings.TextFontFamily.clear();
    settings.TextHasStroke = true;
    settings.TextStrokeColor = static_cast<int>(0x80FF0000u);
    settings.TextFillPadding = 9;
    text.ApplyDefaults(settings);
    QCOMPARE(text.CurrentTextSize(), 200.0);
    QCOMPARE(text.CurrentFontFamily, u"Microsoft YaHei UI"_qs);
    QCOMPARE(text.CurrentStrokeColor, 0x80FF0000u);
    QCOMPARE(text.CurrentTextColor, 0xFF123456u);
    settings.TextFontSize = 2;
    text.ApplyDefaults(settings);
    QCOMPARE(text.CurrentTextSize(), 8.0);
    AppSettings written;
    written.TextFontFamily.clear();
    const AppSettings untouched;
    text.CaptureDefaults(written);
    QCOMPARE(written.TextFontSize, 8.0);
    QCOMPARE(written.TextFontFamily, u"Microsoft YaHei UI"_qs);
    QCOMPARE(written.TextHasStroke, true);
    QCOMPARE(written.TextStrokeColor, settings.TextStrokeColor);
    QCOMPARE(written.TextFillColor, settings.TextFillColor);
    QCOMPARE(written.TextFillPadding, 9.0);
    // The text colour has no key of its own: the annotation colour stays.
    QCOMPARE(written.AnnotationColor, untouched.AnnotationColor);
}

void tst_TextAnnotationControllerPanel::refreshRequestsNoSnapshot()
{
    ToolbarTestHost host;
    host.Toolbar().SetActiveTool(u"text"_qs);
    TextAnnotationController& text = host.Text();
    TextLayerInfo* layer = text.AddTextAt(QPointF(40, 40));
    QVERIFY(layer != nullptr);
    layer->StrokeThickness = 12;
    layer->HasStroke = true;
    layer->FillOpacity = 40;
    text.DeselectText();
    const int before = host.SnapshotRequests;
    text.SelectText(layer);
    // The panel shows the layer's style...
    QCOMPARE(Named<Slider>(host, "SliderStrokeSize")->Value(), 12.0);
    QCOMPARE(Named<TextBlock>(host, "TextStrokeSizeValue")->text(), u"12"_qs);
    QVERIFY(Named<QCheckBox>(host, "ChkStrokeEnable")->isChecked());
    QCOMPARE(Named<Slider>(host, "SliderFillOpacity")->Value(), 40.0);
    QCOMPARE(Named<TextBlock>(host, "TextFillOpacityValue")->text(), u"40"_qs);
    QVERIFY(StyleClasses::Has(Named<QWidget>(host, "BtnTextStroke"), u"active"_qs));
    // ...and writes no undo entry for it.
    QCOMPARE(host.SnapshotRequests, before);
}

void tst_TextAnnotationControllerPanel::outlineAndPlateButtons()
{
    ToolbarTestHost host;
    host.Toolbar().SetActiveTool(u"text"_qs);
    auto* outline = Named<AnchoredPopup>(host, "TextStrokePopup");
    auto* plate = Named<AnchoredPopup>(host, "TextBackgroundPopup");
    Click(host, "BtnTextStroke");
    QVERIFY(outline->IsOpen());
    QCOMPARE(host.Text().ColorTarget, 2);
    Click(host, "BtnTextStroke");
    QVERIFY(!outline->IsOpen());
    QVERIFY(!host.Text().CurrentHasStroke);
    QCOMPARE(host.SnapshotRequests, 0);

    Click(host, "BtnTextStroke");
    Click(host, "BtnTextBackground");
    QVERIFY(plate->IsOpen());
    QVERIFY(!outline->IsOpen());
    QVERIFY(host.Text().CurrentHasBackground);
    QVERIFY(Named<QCheckBox>(host, "ChkBackgroundEnable")->isChecked());
    QCOMPARE(host.Text().ColorTarget, 1);
    // The button's own snapshot, none for the check box it checked.
    QCOMPARE(host.SnapshotRequests, 1);
    Click(host, "BtnTextBackground");
    QVERIFY(!plate->IsOpen());
    QVERIFY(host.Text().CurrentHasBackground);
    QCOMPARE(host.SnapshotRequests, 1);

    Click(host, "BtnTextBackground");
    host.Toolbar().CloseMenus();
    QVERIFY(!plate->IsOpen());
    QVERIFY(!outline->IsOpen());
}

void tst_TextAnnotationControllerPanel::userChangesRestyleTheLayer()
{
    ToolbarTestHost host;
    host.Toolbar().SetActiveTool(u"text"_qs);
    TextAnnotationController& text = host.Text();
    TextLayerInfo* layer = text.AddTextAt(QPointF(40, 40));
    text.SelectText(layer);
    const int before = host.SnapshotRequests;
    Named<QCheckBox>(host, "ChkStrokeEnable")->click();
    QVERIFY(layer->HasStroke);
    QCOMPARE(host.SnapshotRequests, before + 1);
    Click(host, "BtnTextBold");
    QVERIFY(layer->IsBold);
    QVERIFY(StyleClasses::Has(Named<QWidget>(host, "BtnTextBold"), u"active"_qs));
    QCOMPARE(host.SnapshotRequests, before + 2);
    Click(host, "BtnTextItalic");
    QVERIFY(layer->IsItalic);
    QCOMPARE(host.SnapshotRequests, before + 3);
}

void tst_TextAnnotationControllerPanel::oneSnapshotPerDrag()
{
    ToolbarTestHost host;
    std::chrono::milliseconds now{1000};
    host.Text().SetClock([&now] { return now; });
    host.Toolbar().SetActiveTool(u"text"_qs);
    TextAnnotationController& text = host.Text();
    TextLayerInfo* layer = text.AddTextAt(QPointF(40, 40));
    text.SelectText(layer);
    Click(host, "BtnTextBackground");
    auto* opacity = Named<Slider>(host, "SliderFillOpacity");
    opacity->resize(120, 28);
    const int before = host.SnapshotRequests;
    QSignalSpy steps(opacity, &Slider::ValueChanged);
    Drag(opacity, {0.1, 0.2, 0.3, 0.5, 0.7, 0.9});
    QVERIFY(steps.size() >= 4);
    QCOMPARE(host.SnapshotRequests, before + 1);
    QCOMPARE(layer->FillOpacity, opacity->Value());
    // A second drag is a second step.
    Drag(opacity, {0.8, 0.4, 0.2});
    QCOMPARE(host.SnapshotRequests, before + 2);
    // Changes without the pointer close together make one step too.
    opacity->SetValue(10);
    now += std::chrono::milliseconds(100);
    opacity->SetValue(11);
    now += std::chrono::milliseconds(100);
    opacity->SetValue(12);
    QCOMPARE(host.SnapshotRequests, before + 3);
    now += std::chrono::milliseconds(400);
    opacity->SetValue(13);
    QCOMPARE(host.SnapshotRequests, before + 4);
    QCOMPARE(Named<TextBlock>(host, "TextFillOpacityValue")->text(), u"13"_qs);
}

void tst_TextAnnotationControllerPanel::colourTargetTags()
{
    ToolbarTestHost host;
    TextAnnotationController& text = host.Text();
    QObject plain;
    plain.setProperty("Tag", u"x"_qs);
    text.OnColorTargetButtonClick(&plain);
    QCOMPARE(text.ColorTarget, 0);
    text.OnColorTargetButtonClick(nullptr);
    QCOMPARE(text.ColorTarget, 0);
    Click(host, "BtnTargetStrokeColor");
    QCOMPARE(text.ColorTarget, 2);
    QVERIFY(StyleClasses::Has(Named<QWidget>(host, "BtnTargetStrokeColor"), u"active"_qs));
    QVERIFY(!StyleClasses::Has(Named<QWidget>(host, "BtnTargetStrokeText"), u"active"_qs));
    Click(host, "BtnTargetStrokeText");
    QCOMPARE(text.ColorTarget, 0);
}

QTEST_MAIN(tst_TextAnnotationControllerPanel)
#include "tst_TextAnnotationControllerPanel.moc"
