// The annotation toolbar in a window of its own under a window manager,
// driven by real pointer input through the X server.

#include "controls/AnchoredPopup.h"
#include "controls/ContinuousBorder.h"
#include "controls/Slider.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/annotations/AnnotationToolButton.h"
#include "controls/annotations/AnnotationToolbar.h"
#include "support/PlacedWindow.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeVariant.h"

#include "ToolbarTestHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace Ostrane::Controls;
using Ostrane::Themes::ThemeResolver;
using Ostrane::Themes::ThemeVariant;

namespace {

// The window manager maps and activates windows in its own time, which on a
// busy machine can be well beyond QTest's default of 5 s.
constexpr int GenerousMs = 20'000;

QStringList MoveArguments(QPoint global)
{
    return {u"mousemove"_qs, QString::number(global.x()), QString::number(global.y())};
}

// The window manager may still move a window after it was exposed: the
// point is taken once the server shows one of our windows there.
QPoint SettledGlobal(QWidget* widget, QPoint local)
{
    if (!QTest::qWaitFor([&] { return QApplication::widgetAt(widget->mapToGlobal(local)) != nullptr; }, 5000))
        qWarning() << "no window of ours under" << widget->mapToGlobal(local);
    return widget->mapToGlobal(local);
}

bool MoveTo(QWidget* widget, QPoint local)
{
    return Tamrix::Test::RunXdotool(MoveArguments(SettledGlobal(widget, local)));
}

bool ClickAt(QWidget* widget, QPoint local)
{
    return Tamrix::Test::RunXdotool(MoveArguments(SettledGlobal(widget, local)) + QStringList{u"click"_qs, u"1"_qs});
}

bool Click(QWidget* widget)
{
    return ClickAt(widget, widget->rect().center());
}

// The bar's own background at its right end, clear of the popups below
// its first controls.
QPoint BarBackground(const QWidget* bar)
{
    return {bar->width() - 5, bar->height() / 2};
}

QRect GlobalRect(const QWidget* widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Qt shows a popup's window at once, but the server maps it only once the
// window manager has handled the request: a click before that goes to the
// window below.
bool IsOnScreen(const AnchoredPopup* popup)
{
    return popup->IsOpen() && popup->Host()->windowHandle()->isExposed();
}

// A hidden window counts as exposed until the server's unmap is back, so a
// popup opened again before that would seem on screen at once.
bool IsOffScreen(const AnchoredPopup* popup)
{
    const QWidget* host = popup->Presenter()->Host();
    return !popup->IsOpen() && (host == nullptr || !host->windowHandle()->isExposed());
}

QImage Grab(const QRect& global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage();
}

// Counts the presses that reach widgets inside one widget.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWidget* within)
        : m_within(within)
    {
        qApp->installEventFilter(this);
    }
    ~PressCounter() override { qApp->removeEventFilter(this); }

    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress && widget != nullptr && m_within->isAncestorOf(widget))
            ++Count;
        return false;
    }

private:
    QWidget* m_within;
};

// Tool tips are windows of their own that would catch the next click.
class NoToolTips : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

class tst_AnnotationToolbarX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toolClicksShowTheirPanels_data();
    void toolClicksShowTheirPanels();
    void brushPopupsAtTheirOffsets();
    void textPopupAtItsOffsetsSurvivesBarPresses();
    void eraserSizeDragGivesEvenSizes();
    void railPressMovesTheThumbOnScreen();
    void variantSwitchRecolours();

private:
    AnnotationToolButton* ToolButton(const QString& key) const;
    AnnotationToolbar& Toolbar() { return m_host->Toolbar(); }

    std::unique_ptr<ToolbarTestHost> m_host;
    NoToolTips m_noToolTips;
};

void tst_AnnotationToolbarX11::initTestCase()
{
    qApp->installEventFilter(&m_noToolTips);
    m_host = std::make_unique<ToolbarTestHost>();
    // Only the toolbar's window is mapped.
    Toolbar().move(60, 60);
    Tamrix::Test::KeepPositionTrue(&Toolbar());
    Toolbar().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Toolbar(), GenerousMs));
    QVERIFY(Tamrix::Test::WaitUntilPlaced(&Toolbar()));
}

AnnotationToolButton* tst_AnnotationToolbarX11::ToolButton(const QString& key) const
{
    for (AnnotationToolButton* button : m_host->Toolbar().ToolButtons()) {
        if (button->ToolKey() == key)
            return button;
    }
    return nullptr;
}

void tst_AnnotationToolbarX11::toolClicksShowTheirPanels_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("thickness");
    QTest::addColumn<bool>("colour");
    QTest::addColumn<bool>("clear");
    QTest::newRow("mosaic") << u"mosaic"_qs << u"MosaicOptionsPanel"_qs << false << false << true;
    QTest::newRow("spotlight") << u"spotlight"_qs << u"SpotlightOptionsPanel"_qs << false << true << true;
    QTest::newRow("brush") << u"brush"_qs << u"BrushOptionsPanel"_qs << true << true << true;
    QTest::newRow("arrow") << u"arrow"_qs << u"ArrowOptionsPanel"_qs << true << true << true;
    QTest::newRow("text") << u"text"_qs << u"TextToolsPanel"_qs << false << true << true;
    QTest::newRow("rectangle") << u"rectangle"_qs << u"RectangleOptionsPanel"_qs << true << true << true;
    QTest::newRow("counter") << u"counter"_qs << u"CounterOptionsPanel"_qs << false << true << true;
    QTest::newRow("eraser") << u"eraser"_qs << u"EraserOptionsPanel"_qs << false << false << false;
}

void tst_AnnotationToolbarX11::toolClicksShowTheirPanels()
{
    QFETCH(QString, key);
    QFETCH(QString, panel);
    QFETCH(bool, thickness);
    QFETCH(bool, colour);
    QFETCH(bool, clear);
    AnnotationToolButton* button = ToolButton(key);
    QVERIFY(button != nullptr);
    QVERIFY(Click(button));
    QTRY_COMPARE(Toolbar().ActiveToolKey(), std::optional(key));
    QCOMPARE(m_host->Requests.last(), key);
    QTRY_VERIFY(Toolbar().FindNamedControl(panel)->isVisible());
    QTRY_VERIFY(Toolbar().OptionsBar()->isVisible());
    QCOMPARE(Toolbar().FindNamedControl(u"CommonThicknessPanel"_qs)->isVisible(), thickness);
    QCOMPARE(Toolbar().FindNamedControl(u"CommonColorPanel"_qs)->isVisible(), colour);
    QCOMPARE(Toolbar().FindNamedControl(u"BtnClearCurrentTool"_qs)->isVisible(), clear);
    // The arrow's tip stands under the button's centre, once the window has
    // taken its new size.
    QTRY_VERIFY(Toolbar().OptionsArrow()->isVisible());
    const auto tip = [this] { return Toolbar().OptionsArrow()->mapToGlobal(QPointF(7, 0)).x(); };
    const double centre = button->mapToGlobal(QPointF(button->width() / 2.0, 0)).x();
    QTRY_VERIFY2(std::abs(tip() - centre) <= 1,
                 qPrintable(QString::number(tip()) + u" vs "_qs + QString::number(centre)));
    QVERIFY(Toolbar().OptionsArrow()->mapToGlobal(QPoint(0, 7)).y() >= GlobalRect(Toolbar().OptionsBar()).top());
}

void tst_AnnotationToolbarX11::brushPopupsAtTheirOffsets()
{
    QVERIFY(Click(ToolButton(u"brush"_qs)));
    QTRY_VERIFY(Toolbar().FindNamedControl(u"BrushOptionsPanel"_qs)->isVisible());
    auto* lineStyle = static_cast<StyledButton*>(Toolbar().FindNamedControl(u"BtnBrushLineStyle"_qs));
    auto* advanced = static_cast<StyledButton*>(Toolbar().FindNamedControl(u"BtnBrushAdvanced"_qs));
    AnchoredPopup* linePopup = Toolbar().BrushLineStylePopup();
    AnchoredPopup* advancedPopup = Toolbar().BrushAdvancedPopup();
    QTRY_VERIFY(GlobalRect(lineStyle).width() > 0);

    QVERIFY(Click(lineStyle));
    QTRY_VERIFY(linePopup->IsOpen());
    QWidget* host = linePopup->Host();
    QVERIFY(host->isWindow());
    QVERIFY(host->windowFlags().testFlag(Qt::Tool));
    QVERIFY(host->windowFlags().testFlag(Qt::FramelessWindowHint));
    QTRY_VERIFY_WITH_TIMEOUT(IsOnScreen(linePopup), GenerousMs);
    // Right edges line up, the panel's top 4 px below the button.
    QTRY_COMPARE(GlobalRect(linePopup->Content()).right(), GlobalRect(lineStyle).right());
    QCOMPARE(GlobalRect(linePopup->Content()).top(), GlobalRect(lineStyle).bottom() + 1 + 4);
    // The popup's transparent frame reaches over the button: a press there is
    // still the button's, which closes the popup again.
    QVERIFY(GlobalRect(host).contains(lineStyle->mapToGlobal(QPoint(lineStyle->width() / 2, lineStyle->height() - 3))));
    QVERIFY(ClickAt(lineStyle, QPoint(lineStyle->width() / 2, lineStyle->height() - 3)));
    QTRY_VERIFY(!linePopup->IsOpen());
    QVERIFY(Click(lineStyle));
    QTRY_VERIFY(linePopup->IsOpen());

    // Opening the other closes the first; a second click closes it.
    QVERIFY(Click(advanced));
    QTRY_VERIFY_WITH_TIMEOUT(IsOnScreen(advancedPopup), GenerousMs);
    QVERIFY(!linePopup->IsOpen());
    QTRY_VERIFY_WITH_TIMEOUT(IsOffScreen(linePopup), GenerousMs);
    QTRY_COMPARE(GlobalRect(advancedPopup->Content()).right(), GlobalRect(advanced).right());
    QCOMPARE(GlobalRect(advancedPopup->Content()).top(), GlobalRect(advanced).bottom() + 1 + 4);
    // A press inside the popup stays there.
    auto* taper = static_cast<Slider*>(Toolbar().FindNamedControl(u"SliderBrushTaper"_qs));
    QVERIFY(ClickAt(taper, QPoint(taper->width() - 3, taper->height() / 2)));
    QTRY_COMPARE(taper->Value(), 100.0);
    QVERIFY(advancedPopup->IsOpen());
    QVERIFY(Click(advanced));
    QTRY_VERIFY_WITH_TIMEOUT(IsOffScreen(advancedPopup), GenerousMs);

    // A press on the bar's background closes it; so does a press on a tool.
    QVERIFY(Click(lineStyle));
    QTRY_VERIFY_WITH_TIMEOUT(IsOnScreen(linePopup), GenerousMs);
    QVERIFY(ClickAt(Toolbar().OptionsBar(), BarBackground(Toolbar().OptionsBar())));
    QTRY_VERIFY_WITH_TIMEOUT(IsOffScreen(linePopup), GenerousMs);
    QVERIFY(Click(lineStyle));
    QTRY_VERIFY_WITH_TIMEOUT(IsOnScreen(linePopup), GenerousMs);
    // The dash entry chooses the dashed line and closes the popup.
    QWidget* dash = Toolbar().FindNamedControl(u"BtnBrushDashItem"_qs);
    QTRY_VERIFY(dash->isVisible());
    QVERIFY(Click(dash));
    QTRY_VERIFY(!linePopup->IsOpen());
    QCOMPARE(Toolbar().BrushLineStyle(), Ostrane::Core::Capture::Annotations::AnnotationLineStyle::DashLarge);
}

void tst_AnnotationToolbarX11::textPopupAtItsOffsetsSurvivesBarPresses()
{
    QVERIFY(Click(ToolButton(u"text"_qs)));
    QTRY_VERIFY(Toolbar().FindNamedControl(u"TextToolsPanel"_qs)->isVisible());
    QWidget* stroke = Toolbar().FindNamedControl(u"BtnTextStroke"_qs);
    AnchoredPopup* popup = Toolbar().TextStrokePopup();
    QTRY_VERIFY(GlobalRect(stroke).width() > 0);
    QVERIFY(Click(stroke));
    QTRY_VERIFY_WITH_TIMEOUT(IsOnScreen(popup), GenerousMs);
    // Left edges line up, the panel's top 4 px below the button.
    QTRY_COMPARE(GlobalRect(popup->Content()).left(), GlobalRect(stroke).left());
    QCOMPARE(GlobalRect(popup->Content()).top(), GlobalRect(stroke).bottom() + 1 + 4);
    // Without light dismiss a press on the bar leaves it open.
    PressCounter presses(&Toolbar());
    QVERIFY(ClickAt(Toolbar().OptionsBar(), BarBackground(Toolbar().OptionsBar())));
    QVERIFY(ClickAt(Toolbar().IconBar(), BarBackground(Toolbar().IconBar())));
    QTRY_VERIFY(presses.Count >= 2);
    QVERIFY(popup->IsOpen());
    // Its check box turns the outline on.
    QWidget* check = Toolbar().FindNamedControl(u"ChkStrokeEnable"_qs);
    QTRY_VERIFY(check->isVisible());
    const int before = m_host->SnapshotRequests;
    QVERIFY(ClickAt(check, QPoint(8, check->height() / 2)));
    QTRY_VERIFY(m_host->Text().CurrentHasStroke);
    QCOMPARE(m_host->SnapshotRequests, before + 1);
    QVERIFY(Click(stroke));
    QTRY_VERIFY(!popup->IsOpen());
}

void tst_AnnotationToolbarX11::eraserSizeDragGivesEvenSizes()
{
    QVERIFY(Click(ToolButton(u"eraser"_qs)));
    QTRY_VERIFY(Toolbar().FindNamedControl(u"EraserOptionsPanel"_qs)->isVisible());
    QVERIFY(Click(Toolbar().FindNamedControl(u"BtnEraserBrush"_qs)));
    auto* slider = static_cast<Slider*>(Toolbar().FindNamedControl(u"SliderEraserSize"_qs));
    QTRY_VERIFY(slider->isVisible());
    QTRY_VERIFY(GlobalRect(slider).width() == 112);
    QList<double> values;
    // Context: the list, which ends with this test.
    QObject listening;
    connect(slider, &Slider::ValueChanged, &listening, [&values](double value) { values.append(value); });
    const int y = slider->height() / 2;
    QVERIFY(MoveTo(slider, QPoint(9, y)));
    QVERIFY(Tamrix::Test::RunXdotool({u"mousedown"_qs, u"1"_qs}));
    // Each step moves the value; waiting for it keeps the server from
    // folding the moves into one.
    QTRY_COMPARE(values.size(), 1);
    for (int x = 17; x <= 105; x += 11) {
        const qsizetype seen = values.size();
        QVERIFY(MoveTo(slider, QPoint(x, y)));
        QTRY_VERIFY(values.size() > seen);
    }
    QVERIFY(MoveTo(slider, QPoint(130, y)));
    QTRY_COMPARE(slider->Value(), 96.0);
    QVERIFY(Tamrix::Test::RunXdotool({u"mouseup"_qs, u"1"_qs}));
    QVERIFY(values.size() >= 5);
    for (double value : values)
        QVERIFY2(static_cast<int>(value) % 2 == 0 && value == std::floor(value), qPrintable(QString::number(value)));
    QTRY_COMPARE(static_cast<const QLabel*>(Toolbar().FindNamedControl(u"EraserSizeValue"_qs))->text(), u"96"_qs);
    QCOMPARE(Toolbar().CreateGestureSettings(8, 1, 1).EraserDiameter(), 96.0f);
}

void tst_AnnotationToolbarX11::railPressMovesTheThumbOnScreen()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QVERIFY(Click(ToolButton(u"eraser"_qs)));
    QVERIFY(Click(Toolbar().FindNamedControl(u"BtnEraserBrush"_qs)));
    auto* slider = static_cast<Slider*>(Toolbar().FindNamedControl(u"SliderEraserSize"_qs));
    QTRY_VERIFY(slider->isVisible());
    const QColor accent = ThemeResolver::Instance().BrushColorOr(slider, u"OztAccentBrush"_qs, Qt::red);
    const QColor rail = ThemeResolver::Instance().BrushColorOr(slider, u"OztBorderBrush"_qs, Qt::red);
    const QPoint before = slider->ThumbRect().center().toPoint();
    TAMRIX_WAIT_ROOT_COLOUR(slider, before, QColor(Qt::white));
    TAMRIX_WAIT_ROOT_COLOUR(slider, before + QPoint(6, 0), accent);
    // A press on the rail away from the thumb: the thumb stands there at
    // once, white dot in the accent disc, and the rail where it stood is
    // the rail again.
    const bool rightHalf = before.x() > slider->width() / 2;
    const QPoint press(slider->width() * (rightHalf ? 1 : 3) / 4, slider->height() / 2);
    const double old = slider->Value();
    QVERIFY(ClickAt(slider, press));
    QTRY_VERIFY(slider->Value() != old);
    const QPoint after = slider->ThumbRect().center().toPoint();
    QVERIFY2(std::abs(after.x() - press.x()) <= 4, qPrintable(QString::number(after.x())));
    TAMRIX_WAIT_ROOT_COLOUR(slider, after, QColor(Qt::white));
    TAMRIX_WAIT_ROOT_COLOUR(slider, after + QPoint(6, 0), accent);
    TAMRIX_WAIT_ROOT_COLOUR(slider, before, rail);
    TAMRIX_WAIT_ROOT_COLOUR(slider, QPoint((before.x() + after.x()) / 2, slider->height() / 2), rail);
}

void tst_AnnotationToolbarX11::variantSwitchRecolours()
{
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QWidget* bar = Toolbar().IconBar();
    AnnotationToolButton* undo = ToolButton(u"undo"_qs);
    const QRect barProbe(bar->mapToGlobal(QPoint(5, bar->height() / 2)), QSize(1, 1));
    const QRect icon = GlobalRect(undo);
    Toolbar().repaint();
    const QRgb lightBar = Grab(barProbe).pixel(0, 0);
    const QImage lightIcon = Grab(icon);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QTRY_VERIFY(Grab(barProbe).pixel(0, 0) != lightBar);
    QTRY_VERIFY(Grab(icon) != lightIcon);
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QTRY_COMPARE(Grab(barProbe).pixel(0, 0), lightBar);
}

QTEST_MAIN(tst_AnnotationToolbarX11)
#include "tst_AnnotationToolbarX11.moc"
