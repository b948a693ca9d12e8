#include "controls/PathMarkup.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "controls/ThemedContentControl.h"
#include "controls/ToolbarLayoutView.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "themes/ControlResources.h"
#include "themes/ThemeResolver.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace Ostrane;
using LongScroll::ScrollAxis;
using Windows::LongScrollControlWindow;

namespace {

const QStringList ToolNames{
    u"BtnToggleAxis"_qs,   u"BtnAutoScroll"_qs, u"AutoScrollFreqBox"_qs, u"AutoScrollDirectionBox"_qs,
    u"BtnManualOffset"_qs, u"BtnSticker"_qs,    u"BtnQuickSave"_qs,      u"BtnSaveAs"_qs,
    u"BtnStop"_qs,         u"BtnFinish"_qs};

qint64 s_now = 1'000'000;

// Every event the bar raised, in order, with its value where it has one.
struct Recorder
{
    QStringList Log;

    LongScroll::LongScrollControlBar::Events Events()
    {
        LongScroll::LongScrollControlBar::Events events;
        events.AutoScrollIntervalWheel = [this](int v) { Log.append(u"wheel "_qs + QString::number(v)); };
        events.AutoScrollDirectionFlipRequested = [this] { Log.append(u"flip"_qs); };
        events.ManualOffsetStarted = [this] { Log.append(u"started"_qs); };
        events.ManualOffsetChanged = [this](int v) { Log.append(u"changed "_qs + QString::number(v)); };
        events.ManualOffsetReleased = [this] { Log.append(u"released"_qs); };
        events.AxisToggleRequested = [this] { Log.append(u"axis"_qs); };
        events.AutoScrollRequested = [this] { Log.append(u"autoscroll"_qs); };
        return events;
    }
};

QStringList RowOrder(const LongScrollControlWindow& bar)
{
    auto* row = bar.findChild<QWidget*>(u"ToolRow"_qs);
    QStringList order;
    for (int i = 0; i < row->layout()->count(); ++i) {
        if (QWidget* widget = row->layout()->itemAt(i)->widget())
            order.append(widget->objectName());
    }
    return order;
}

QString TextOf(const LongScrollControlWindow& bar, const QString& name)
{
    return bar.findChild<Controls::TextBlock*>(name)->text();
}

QString TipOf(const LongScrollControlWindow& bar, const QString& name)
{
    return bar.findChild<QWidget*>(name)->property("Tag").toString();
}

void Enter(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(widget, &enter);
}

void Leave(QWidget* widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class tst_LongScrollControlWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        LongScrollControlWindow::SetTipClock([] { return s_now; });
    }
    void init() { Core::AppSettings::Current()->LongScrollToolbarLayout.clear(); }
    void cleanup() { Themes::ThemeResolver::Instance().SetActualVariant(Themes::ThemeVariant::Light); }
    void surfacesTakeTheirThemes_data();
    void surfacesTakeTheirThemes();

    void defaultLayoutKeepsTheBarsOwnOrder();
    void aLayoutWithoutAutoScrollHidesItsControls();
    void toolsCarryTheirNames();
    void aShownBarIsLaidOutOnce();
    void texts_data();
    void texts();
    void aNullHintKeepsThePreviousOne();
    void wheelOverTheInterval_data();
    void wheelOverTheInterval();
    void trimDrag();
    void directionFlips();
    void tipsWaitThenFollow();
    void tipSide_data();
    void tipSide();
};

void tst_LongScrollControlWindow::surfacesTakeTheirThemes_data()
{
    QTest::addColumn<Themes::ThemeVariant>("variant");
    QTest::newRow("light") << Themes::ThemeVariant::Light;
    QTest::newRow("dark") << Themes::ThemeVariant::Dark;
}

void tst_LongScrollControlWindow::surfacesTakeTheirThemes()
{
    QFETCH(Themes::ThemeVariant, variant);
    Themes::ThemeResolver& resolver = Themes::ThemeResolver::Instance();
    resolver.SetActualVariant(variant);
    const auto theme = [](const QString& key) { return Themes::ControlResources::Instance().Theme(key); };
    LongScrollControlWindow bar;
    bar.SetAutoScrollEnabled(true);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    auto* outer = bar.findChild<Controls::ContinuousBorder*>(u"ControlBarSurface"_qs);
    QVERIFY(outer != nullptr);
    QCOMPARE(outer->Theme(), theme(u"OztContinuousToolbarSurfaceTheme"_qs));
    QCOMPARE(outer->CornerRadius(), resolver.ResolveCornerRadius(u"OztRadiusToolbar"_qs).value());

    for (const auto& [name, margin] : {std::pair{u"AutoScrollFreqBox"_qs, 4}, {u"AutoScrollDirectionBox"_qs, 2}}) {
        auto* host = bar.findChild<QWidget*>(name);
        auto* surface = host->findChild<Controls::ThemedContentControl*>();
        QVERIFY2(surface != nullptr, qPrintable(name));
        QCOMPARE(surface->Theme(), theme(u"OztToolbarOptionSurfaceTheme"_qs));
        // The theme's bordered surface, 28 high, inside the host's margin.
        QCOMPARE(surface->height(), 28);
        QCOMPARE(surface->x(), margin);
        QCOMPARE(surface->CornerRadius(), resolver.ResolveCornerRadius(u"OztRadiusToolButton"_qs).value());
        QCOMPARE(surface->Padding(), QMarginsF(8, 0, 8, 0));
        const QImage image = surface->grab().toImage();
        QCOMPARE(image.pixelColor(0, 14).rgba(), resolver.ResolveBrush(u"OztBorderBrush"_qs, variant)->color().rgba());
    }
}

void tst_LongScrollControlWindow::defaultLayoutKeepsTheBarsOwnOrder()
{
    LongScrollControlWindow bar;
    QCOMPARE(RowOrder(bar),
             (QStringList{u"LeadingSeparator"_qs, u"BtnToggleAxis"_qs, u"BtnAutoScroll"_qs, u"AutoScrollFreqBox"_qs,
                          u"AutoScrollDirectionBox"_qs, u"TrimDivider"_qs, u"BtnManualOffset"_qs, u"BtnSticker"_qs,
                          u"BtnQuickSave"_qs, u"BtnSaveAs"_qs, u"BtnStop"_qs, u"BtnFinish"_qs}));
    const QSet<QString> all{u"axis"_qs,      u"autoscroll"_qs, u"trim"_qs,   u"sticker"_qs,
                            u"quicksave"_qs, u"saveas"_qs,     u"cancel"_qs, u"finish"_qs};
    QCOMPARE(bar.LayoutView().VisibleToolIds(), all);
    // Auto-scroll starts stopped: its boxes show only while it runs.
    auto* freq = bar.findChild<QWidget*>(u"AutoScrollFreqBox"_qs);
    QVERIFY(freq->isHidden());
    bar.SetAutoScrollEnabled(true);
    QVERIFY(!freq->isHidden());
    QVERIFY(!bar.findChild<QWidget*>(u"AutoScrollDirectionBox"_qs)->isHidden());
}

void tst_LongScrollControlWindow::aLayoutWithoutAutoScrollHidesItsControls()
{
    Core::AppSettings::Current()->LongScrollToolbarLayout = u"axis,trim,sticker,quicksave,saveas,cancel,finish"_qs;
    LongScrollControlWindow bar;
    const QStringList order = RowOrder(bar);
    QCOMPARE(order.mid(order.size() - 3),
             (QStringList{u"BtnAutoScroll"_qs, u"AutoScrollFreqBox"_qs, u"AutoScrollDirectionBox"_qs}));
    QVERIFY(!bar.LayoutView().VisibleToolIds().contains(u"autoscroll"_qs));
    bar.SetAutoScrollEnabled(true);
    for (const QString& name : {u"BtnAutoScroll"_qs, u"AutoScrollFreqBox"_qs, u"AutoScrollDirectionBox"_qs})
        QVERIFY2(bar.findChild<QWidget*>(name)->isHidden(), qPrintable(name));
}

void tst_LongScrollControlWindow::toolsCarryTheirNames()
{
    LongScrollControlWindow bar;
    for (const QString& name : ToolNames)
        QVERIFY2(bar.findChild<QWidget*>(name) != nullptr, qPrintable(name));
    auto* sticker = bar.findChild<QWidget*>(u"BtnSticker"_qs)->findChild<Controls::StyledPath*>();
    const QPainterPath expected = *Controls::PathMarkup::Parse(Core::ToolbarRegistry::Find(u"sticker"_qs)->Icon);
    QCOMPARE(sticker->Data(), expected);
}

void tst_LongScrollControlWindow::aShownBarIsLaidOutOnce()
{
    LongScrollControlWindow bar;
    bar.SetRegionInfo(QRect(200, 100, 1280, 720));
    bar.UpdateMetrics(5400);
    int relayouts = 0;
    LongScroll::LongScrollControlBar::Events events;
    events.LayoutUpdated = [&] { ++relayouts; };
    bar.SetEvents(std::move(events));
    // Where every shown part of the bar lies at its first paint.
    QHash<QWidget*, QRect> painted;
    struct FirstPaint : QObject
    {
        LongScrollControlWindow* Bar;
        QHash<QWidget*, QRect>* Painted;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == Bar && event->type() == QEvent::Paint && Painted->isEmpty()) {
                for (QWidget* part : Bar->findChildren<QWidget*>()) {
                    if (part->isVisible())
                        Painted->insert(part, part->geometry());
                }
            }
            return false;
        }
    } watch;
    watch.Bar = &bar;
    watch.Painted = &painted;
    bar.installEventFilter(&watch);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QTRY_VERIFY(!painted.isEmpty());
    // A layout that asks its parent again climbs a level per pass.
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(relayouts, 0);
    for (auto part = painted.cbegin(); part != painted.cend(); ++part)
        QCOMPARE(part.key()->geometry(), part.value());
    QCOMPARE(bar.size(), bar.sizeHint());
}

void tst_LongScrollControlWindow::texts_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("axis");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("expected");
    const int v = int(ScrollAxis::Vertical);
    const int h = int(ScrollAxis::Horizontal);
    QTest::newRow("interval 0") << u"interval 0"_qs << v << u"TxtAutoScrollFreq"_qs << u"频率：1ms"_qs;
    QTest::newRow("interval 160") << u"interval 160"_qs << v << u"TxtAutoScrollFreq"_qs << u"频率：160ms"_qs;
    QTest::newRow("metrics -5") << u"metrics -5"_qs << v << u"TxtStatus"_qs << u"800 × 0px"_qs;
    QTest::newRow("metrics horizontal") << u"metrics 900"_qs << h << u"TxtStatus"_qs << u"900 × 600px"_qs;
    QTest::newRow("cancel key") << u"keys Esc Enter"_qs << v << u"tip BtnStop"_qs << u"取消 (Esc)"_qs;
    QTest::newRow("finish key") << u"keys Esc Enter"_qs << v << u"tip BtnFinish"_qs << u"完成并复制到剪贴板 (Enter)"_qs;
    QTest::newRow("blank cancel key") << u"keys"_qs << v << u"tip BtnStop"_qs << u"取消"_qs;
    QTest::newRow("blank finish key") << u"keys"_qs << v << u"tip BtnFinish"_qs << u"完成并复制到剪贴板"_qs;
    QTest::newRow("blank status") << u"status"_qs << v << u"TxtStatus"_qs << u"等待接入采集循环..."_qs;
    QTest::newRow("blank state") << u"state"_qs << v << u"TxtStatus"_qs << u"采集中..."_qs;
    QTest::newRow("axis tip vertical") << QString() << v << u"tip BtnToggleAxis"_qs
                                       << u"当前：纵向长截图（点击切换为横向）"_qs;
    QTest::newRow("axis tip horizontal") << QString() << h << u"tip BtnToggleAxis"_qs
                                         << u"当前：横向长截图（点击切换为纵向）"_qs;
    QTest::newRow("trim tip vertical") << QString() << v << u"tip BtnManualOffset"_qs << u"裁剪多余内容（上下拖动）"_qs;
    QTest::newRow("trim tip horizontal") << QString() << h << u"tip BtnManualOffset"_qs
                                         << u"裁剪多余内容（左右拖动）"_qs;
    QTest::newRow("chevrons vertical") << QString() << v << u"path ManualOffsetIcon"_qs
                                       << u"M7,11L12,6L17,11M7,13L12,18L17,13"_qs;
    QTest::newRow("chevrons horizontal") << QString() << h << u"path ManualOffsetIcon"_qs
                                         << u"M11,7L6,12L11,17M13,7L18,12L13,17"_qs;
    QTest::newRow("running") << u"running"_qs << h << u"TxtAutoScroll"_qs << u"停止滚动"_qs;
    QTest::newRow("stopped horizontal") << QString() << h << u"TxtAutoScroll"_qs << u"自动横滚"_qs;
    QTest::newRow("stopped vertical") << QString() << v << u"TxtAutoScroll"_qs << u"自动滚动"_qs;
    QTest::newRow("direction up")
        << u"direction -1"_qs << v << u"path AutoScrollDirectionChipIcon"_qs
        << u"M5,18 Q3.2,18 4,16.2 L10.2,7 Q11.4,5 12,5 Q12.6,5 13.8,7 L20,16.2 Q20.8,18 19,18 Z"_qs;
    QTest::newRow("direction right")
        << u"direction 1"_qs << h << u"path AutoScrollDirectionIcon"_qs
        << u"M6,5 Q6,3.2 7.8,4 L17,10.2 Q19,11.4 19,12 Q19,12.6 17,13.8 L7.8,20 Q6,20.8 6,19 Z"_qs;
    QTest::newRow("highlight") << u"highlight"_qs << v << u"colour TxtStatus"_qs << u"#ffe53935"_qs;
}

void tst_LongScrollControlWindow::texts()
{
    QFETCH(QString, step);
    QFETCH(int, axis);
    QFETCH(QString, element);
    QFETCH(QString, expected);
    LongScrollControlWindow bar;
    bar.ConfigureAxis(ScrollAxis(axis));
    bar.SetRegionInfo(QRect(10, 20, 800, 600));
    const QStringList words = step.split(u' ');
    const QString verb = words.value(0);
    if (verb == u"interval")
        bar.SetAutoScrollIntervalMs(words[1].toInt());
    else if (verb == u"metrics")
        bar.UpdateMetrics(words[1].toInt());
    else if (verb == u"keys")
        bar.ConfigureCompletionShortcuts(words.value(1, u"  "_qs), words.value(2));
    else if (verb == u"status")
        bar.SetStatus(u" "_qs);
    else if (verb == u"state")
        bar.SetState(QString(), QString(), std::nullopt, false, false);
    else if (verb == u"running")
        bar.SetAutoScrollEnabled(true);
    else if (verb == u"direction") {
        bar.SetAutoScrollDirection(words[1].toInt());
        bar.UpdateAutoScrollDirectionIcon();
    } else if (verb == u"highlight")
        bar.SetState(u"1280 × 5400px"_qs, QString(), std::nullopt, true, false);

    const QStringList target = element.split(u' ');
    if (target[0] == u"tip")
        QCOMPARE(TipOf(bar, target[1]), expected);
    else if (target[0] == u"path")
        QCOMPARE(bar.findChild<Controls::StyledPath*>(target[1])->Data(), *Controls::PathMarkup::Parse(expected));
    else if (target[0] == u"colour")
        QCOMPARE(bar.findChild<Controls::TextBlock*>(target[1])->ResolvedForeground().name(QColor::HexArgb), expected);
    else
        QCOMPARE(TextOf(bar, element), expected);
}

void tst_LongScrollControlWindow::aNullHintKeepsThePreviousOne()
{
    LongScrollControlWindow bar;
    auto* hint = bar.findChild<Controls::TextBlock*>(u"TxtHint"_qs);
    bar.SetState(u"a"_qs, u"m"_qs, u"向下滚动"_qs, false, true);
    QCOMPARE(hint->text(), u"向下滚动"_qs);
    QVERIFY(!hint->isHidden());
    bar.SetState(u"b"_qs, QString(), std::nullopt, false, false);
    QCOMPARE(hint->text(), u"向下滚动"_qs);
    QVERIFY(!hint->isHidden());
    QVERIFY(bar.findChild<QWidget*>(u"TxtMetrics"_qs)->isHidden());
    bar.SetState(u"c"_qs, QString(), QString(), false, true);
    QVERIFY(hint->isHidden());
}

void tst_LongScrollControlWindow::wheelOverTheInterval_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QStringList>("raised");
    const int v = int(ScrollAxis::Vertical);
    const int h = int(ScrollAxis::Horizontal);
    QTest::newRow("vertical up") << v << QPoint(0, 15) << QStringList{u"wheel 120"_qs};
    QTest::newRow("vertical down") << v << QPoint(0, -240) << QStringList{u"wheel -120"_qs};
    QTest::newRow("tilt on vertical") << v << QPoint(120, 0) << QStringList{};
    QTest::newRow("horizontal") << h << QPoint(-120, 0) << QStringList{u"wheel -120"_qs};
    QTest::newRow("vertical on horizontal") << h << QPoint(0, 120) << QStringList{};
}

void tst_LongScrollControlWindow::wheelOverTheInterval()
{
    QFETCH(int, axis);
    QFETCH(QPoint, delta);
    QFETCH(QStringList, raised);
    LongScrollControlWindow bar;
    Recorder recorder;
    bar.SetEvents(recorder.Events());
    bar.ConfigureAxis(ScrollAxis(axis));
    auto* box = bar.findChild<QWidget*>(u"AutoScrollFreqBox"_qs);
    QWheelEvent wheel(QPointF(4, 4), box->mapToGlobal(QPointF(4, 4)), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &wheel);
    QVERIFY(wheel.isAccepted());
    QCOMPARE(recorder.Log, raised);
}

void tst_LongScrollControlWindow::trimDrag()
{
    LongScrollControlWindow bar;
    Recorder recorder;
    bar.SetEvents(recorder.Events());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto* handle = bar.findChild<QWidget*>(u"BtnManualOffset"_qs);

    Mouse(handle, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
    Mouse(handle, QEvent::MouseMove, QPoint(10, 30), Qt::NoButton, Qt::RightButton);
    Mouse(handle, QEvent::MouseButtonRelease, QPoint(10, 30), Qt::RightButton, Qt::NoButton);
    QCOMPARE(recorder.Log, QStringList{});

    const double scaling = bar.DesktopScaling();
    Mouse(handle, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    Mouse(handle, QEvent::MouseMove, QPoint(40, 10), Qt::NoButton, Qt::LeftButton); // across: no change
    Mouse(handle, QEvent::MouseMove, QPoint(10, 25), Qt::NoButton, Qt::LeftButton);
    Mouse(handle, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    Mouse(handle, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    bar.EndManualOffsetWithoutPointer();
    QCOMPARE(recorder.Log, (QStringList{u"started"_qs, u"changed "_qs + QString::number(qRound(15 * scaling)),
                                        u"changed 0"_qs, u"released"_qs}));
}

void tst_LongScrollControlWindow::directionFlips()
{
    LongScrollControlWindow bar;
    Recorder recorder;
    bar.SetEvents(recorder.Events());
    bar.SetAutoScrollEnabled(true);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto* button = bar.findChild<QWidget*>(u"BtnAutoScroll"_qs);
    QTest::mouseClick(button, Qt::LeftButton);
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(3, 3), button->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(button, &context);
    QVERIFY(context.isAccepted());
    auto* box = bar.findChild<QWidget*>(u"AutoScrollDirectionBox"_qs);
    QTest::mousePress(box, Qt::RightButton);
    QTest::mouseRelease(box, Qt::RightButton);
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(bar.findChild<QWidget*>(u"BtnToggleAxis"_qs), Qt::LeftButton);
    QCOMPARE(recorder.Log, (QStringList{u"autoscroll"_qs, u"flip"_qs, u"flip"_qs, u"axis"_qs}));
}

void tst_LongScrollControlWindow::tipsWaitThenFollow()
{
    LongScrollControlWindow bar;
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto* axis = bar.findChild<QWidget*>(u"BtnToggleAxis"_qs);
    auto* finish = bar.findChild<QWidget*>(u"BtnFinish"_qs);
    auto* save = bar.findChild<QWidget*>(u"BtnSaveAs"_qs);

    Enter(axis);
    auto* timer = bar.findChild<QTimer*>(u"TipShowTimer"_qs);
    QVERIFY(timer != nullptr);
    QCOMPARE(timer->interval(), 350);
    QVERIFY(timer->isActive());
    QVERIFY(!bar.IsTipOpen());
    QTRY_VERIFY(bar.IsTipOpen());
    QCOMPARE(bar.CurrentTip(), TipOf(bar, u"BtnToggleAxis"_qs));

    // From one tool to the next the tip follows at once.
    Leave(axis);
    Enter(finish);
    QVERIFY(bar.IsTipOpen());
    QCOMPARE(bar.CurrentTip(), u"完成并复制到剪贴板"_qs);

    // Back within 250 ms of the last hide: at once; later: after the delay.
    Leave(finish);
    QVERIFY(!bar.IsTipOpen());
    s_now += 249;
    Enter(save);
    QVERIFY(bar.IsTipOpen());
    Leave(save);
    s_now += 250;
    Enter(save);
    QVERIFY(!bar.IsTipOpen());
    QVERIFY(timer->isActive());
    Leave(save);
    QVERIFY(!timer->isActive());
}

void tst_LongScrollControlWindow::tipSide_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("above");
    // The bar sits near the screen's top: it is above the centre of a
    // region lower down, below the centre of one higher up.
    QTest::newRow("region below the bar") << QRect(0, 400, 600, 600) << true;
    QTest::newRow("region above the bar") << QRect(0, -2000, 600, 600) << false;
    QTest::newRow("no region yet") << QRect() << false;
}

void tst_LongScrollControlWindow::tipSide()
{
    QFETCH(QRect, region);
    QFETCH(bool, above);
    LongScrollControlWindow bar;
    if (!region.isNull())
        bar.SetRegionInfo(region);
    bar.move(0, 0);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    s_now += 1000;
    auto* finish = bar.findChild<QWidget*>(u"BtnFinish"_qs);
    Enter(finish);
    QTRY_VERIFY(bar.IsTipOpen());
    QCOMPARE(bar.IsTipAbove(), above);
    Leave(finish);
}

QTEST_MAIN(tst_LongScrollControlWindow)
#include "tst_LongScrollControlWindow.moc"
