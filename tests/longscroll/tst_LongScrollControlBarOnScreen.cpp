// The run's control bar on a real desktop under a window manager: where the
// run places it, how its status line and hints follow the run's clock, that
// it stays on top, and how its rounded surface and shadow reach the screen
// with and without a compositor.
#include "longscroll/LegacyLongScrollSession.h"

#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/XcbConnection.h"
#include "support/RootPixels.h"
#include "support/TestSupport.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include "StitchingSupport.h"
#include "tools/ScrollPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMoveEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <xcb/shape.h>

#include <atomic>
#include <cstdlib>

using namespace Ostrane::LongScroll;
using namespace Tamrix::Test::Stitching;
using Ostrane::Platform::WindowHelper;
using Ostrane::Windows::LongScrollControlWindow;
using Tamrix::Test::LogWatch;

namespace {

bool Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(u"xrandr"_qs, arguments);
    return xrandr.waitForFinished(10'000) && xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0;
}

// A run over a region with the real bar, on a clock in milliseconds.
struct Fixture
{
    explicit Fixture(const QRect& region)
    {
        LegacyLongScrollSession::Environment environment;
        environment.Windows = &Windows;
        environment.Clock.Now = [this] { return Now.load(); };
        environment.Clock.Frequency = 1000;
        environment.Clock.Sleep = [](int) {};
        environment.CursorPosition = [] { return std::optional<QPoint>(QPoint(1, 1)); };
        environment.WatchMouse = false;
        Session = StitchingSession(ScrollAxis::Vertical, region.size(), std::move(environment),
                                   [region](LongScrollOptions& options) { options.CaptureRegion = region; });
    }

    LongScrollControlWindow* Bar() const { return dynamic_cast<LongScrollControlWindow*>(Session->ControlBar()); }
    QString Label(const char* name) const
    {
        const auto* label = Bar()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // The bar itself, without the room for its shadow, in the window.
    QRect Surface() const { return Bar()->rect().marginsRemoved(LongScrollControlWindow::ShadowMargin); }

    Ostrane::Windows::LongScrollControlWindowFactory Windows;
    std::atomic<qint64> Now{100000};
    std::unique_ptr<LegacyLongScrollSession> Session;
};

QImage CodedPage(int width, int height)
{
    Tamrix::Test::ScrollPage::PageOptions options;
    options.Size = QSize(width, height);
    return Tamrix::Test::ScrollPage::Generate(options);
}

// Whether a window was told it stands at the screen's origin.
struct MoveWatch : QObject
{
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move && static_cast<QMoveEvent*>(event)->pos().isNull())
            Stale = true;
        return false;
    }
    bool Stale = false;
};

// A plain white window over most of the screen. Not all of it: openbox
// takes an undecorated window of the screen's size for a fullscreen one,
// which stacks above every other window.
struct WhiteDesktop
{
    WhiteDesktop()
    {
        Window.setWindowFlag(Qt::FramelessWindowHint);
        Window.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::white);
        Window.setPalette(palette);
        Window.setGeometry(QGuiApplication::primaryScreen()->geometry().adjusted(20, 20, -20, -20));
        Window.show();
    }
    QWidget Window;
};

// The window's bounding shape as the server has it: the whole window when
// it was never cut.
QRegion BoundingShape(WId window)
{
    WindowHelper::WaitForServer();
    xcb_connection_t* connection = Ostrane::Platform::NativeMethods::ThreadConnection()->Raw();
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, xcb_window_t(window), XCB_SHAPE_SK_BOUNDING), nullptr);
    QRegion shape;
    if (!reply)
        return shape;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    std::free(reply);
    return shape;
}

} // namespace

class tst_LongScrollControlBarOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QGuiApplication::platformName() == u"xcb");
        QVERIFY(Tamrix::Test::RunXdotool({u"mousemove"_qs, u"1"_qs, u"1"_qs}));
    }

    // A region as tall as its monitor leaves no spot beside it: the bar goes
    // to the other monitor's corner, else it hides with one warning.
    void aBarWithoutRoomGoesToTheOtherMonitor_data()
    {
        QTest::addColumn<bool>("twoMonitors");
        QTest::newRow("two monitors") << true;
        QTest::newRow("one monitor") << false;
    }
    void aBarWithoutRoomGoesToTheOtherMonitor()
    {
        QFETCH(bool, twoMonitors);
        if (twoMonitors) {
            QVERIFY(Xrandr({u"--setmonitor"_qs, u"Left"_qs, u"640/169x800/212+0+0"_qs, u"screen"_qs}));
            QVERIFY(Xrandr({u"--setmonitor"_qs, u"Right"_qs, u"640/169x800/212+640+0"_qs, u"none"_qs}));
            QTRY_COMPARE(QGuiApplication::screens().size(), 2);
        } else {
            QTRY_COMPARE(QGuiApplication::screens().size(), 1);
        }
        const auto restore = qScopeGuard([twoMonitors] {
            if (twoMonitors) {
                Xrandr({u"--delmonitor"_qs, u"Right"_qs});
                Xrandr({u"--delmonitor"_qs, u"Left"_qs});
            }
        });
        const LogWatch log;
        Fixture fixture(QRect(0, 0, 640, 800));
        fixture.Session->PlaceControlWindow();
        fixture.Session->PlaceControlWindow();
        LongScrollControlWindow* bar = fixture.Bar();
        const QStringList warnings =
            log.Messages(QStringLiteral("WARN")).filter(QStringLiteral("LongScroll.PlaceControlWindow"));
        if (!twoMonitors) {
            QVERIFY(!bar->isVisible());
            QCOMPARE(warnings.size(), 1);
            return;
        }
        QVERIFY(warnings.isEmpty());
        QTRY_VERIFY(bar->isVisible());
        QTRY_COMPARE(bar->pos(), QPoint(1280 - 12 + 14 - bar->width(), 800 - 12 + 20 - bar->height()));
        QVERIFY(
            !bar->geometry().marginsRemoved(LongScrollControlWindow::ShadowMargin).intersects(QRect(0, 0, 640, 800)));
    }

    // The bar stays above a window the user brings to the front.
    void theBarStaysOnTop()
    {
        Fixture fixture(QRect(500, 100, 600, 300));
        fixture.Session->PlaceControlWindow();
        LongScrollControlWindow* bar = fixture.Bar();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QTRY_VERIFY(WindowHelper::IsTopmost(bar->winId()));
        WhiteDesktop other;
        QVERIFY(QTest::qWaitForWindowExposed(&other.Window));
        other.Window.raise();
        other.Window.activateWindow();
        QTRY_VERIFY(other.Window.isActiveWindow());
        QTRY_VERIFY(WindowHelper::IsBelow(other.Window.winId(), bar->winId()));
        QVERIFY(!bar->isActiveWindow());
    }

    // A compositor that starts while the bar is hidden blends its shadow
    // from the next show on: the cut made without one goes.
    void aCompositorStartedWhileHiddenUncutsTheBar()
    {
        if (WindowHelper::HasCompositor())
            QSKIP("needs a desktop without a compositor to start with");
        Fixture fixture(QRect(500, 100, 600, 300));
        fixture.Session->PlaceControlWindow();
        LongScrollControlWindow* bar = fixture.Bar();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QCOMPARE(BoundingShape(bar->winId()).boundingRect(), fixture.Surface());

        bar->hide();
        QProcess compositor;
        compositor.start(u"xcompmgr"_qs, {});
        const auto stop = qScopeGuard([&compositor] {
            compositor.kill();
            compositor.waitForFinished(5000);
        });
        QVERIFY(compositor.waitForStarted(10'000));
        QTRY_VERIFY_WITH_TIMEOUT(WindowHelper::HasCompositor(), 10'000);
        bar->show();
        QCOMPARE(BoundingShape(bar->winId()).boundingRect(), bar->rect());
    }

    // The window manager draws no frame around the bar.
    void theBarHasNoFrame()
    {
        Fixture fixture(QRect(500, 100, 600, 300));
        fixture.Session->PlaceControlWindow();
        LongScrollControlWindow* bar = fixture.Bar();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QTRY_COMPARE(WindowHelper::GetWindowBounds(bar->winId()).size(), bar->size());
    }

    // A relayout a pixel or two wider leaves the right-aligned bar put; a
    // real change of width moves it.
    void aSlightlyWiderBarStaysPut()
    {
        Fixture fixture(QRect(500, 100, 600, 300));
        fixture.Session->PlaceControlWindow();
        LongScrollControlWindow* bar = fixture.Bar();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        const QRect placed = fixture.Session->PlacedBarRect();
        QCOMPARE(placed.x() + placed.width() - 14, 1100);
        QTRY_COMPARE(bar->pos(), placed.topLeft());

        auto* row = bar->findChild<QWidget*>(u"ToolRow"_qs);
        const int width = bar->width();
        row->setMinimumWidth(row->width() + 2);
        QTRY_COMPARE(bar->width(), width + 2);
        fixture.Session->PlaceControlWindow();
        QCOMPARE(fixture.Session->PlacedBarRect(), placed);
        QCOMPARE(bar->x(), placed.x());

        row->setMinimumWidth(row->width() + 30);
        QTRY_COMPARE(bar->width(), width + 32);
        // The relayout itself places the bar anew.
        QTRY_COMPARE(fixture.Session->PlacedBarRect().x(), placed.x() - 32);
    }

    // A synthetic report of a stale origin, as openbox sends at times after
    // the map: the bar learns its true place again.
    void aStaleOriginReportIsMended()
    {
        Fixture fixture(QRect(500, 100, 600, 300));
        fixture.Session->PlaceControlWindow();
        LongScrollControlWindow* bar = fixture.Bar();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        const QPoint placed = fixture.Session->PlacedBarRect().topLeft();
        QTRY_COMPARE(bar->pos(), placed);
        MoveWatch moves;
        bar->installEventFilter(&moves);

        xcb_connection_t* connection = Ostrane::Platform::NativeMethods::ThreadConnection()->Raw();
        xcb_configure_notify_event_t stale{};
        stale.response_type = XCB_CONFIGURE_NOTIFY;
        stale.event = xcb_window_t(bar->winId());
        stale.window = stale.event;
        stale.width = quint16(bar->width());
        stale.height = quint16(bar->height());
        xcb_send_event(connection, false, stale.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&stale));
        xcb_flush(connection);
        QTRY_VERIFY(moves.Stale);
        QTRY_COMPARE(bar->pos(), placed);
    }

    // The size line follows the canvas at most every 120 ms of the run's clock.
    void theStatusFollowsTheCanvasAtMostEvery120Ms()
    {
        Fixture fixture(QRect(0, 0, 240, 200));
        const QImage page = CodedPage(240, 200 + 300);
        LegacyLongScrollSession& session = *fixture.Session;
        session.StitchFrame({Crop(page, ScrollAxis::Vertical, 0, 200), fixture.Now.load()});
        QTRY_COMPARE(fixture.Bar()->Status(), u"240 × 200px"_qs);

        fixture.Now += 119;
        session.StitchFrame({Crop(page, ScrollAxis::Vertical, 60, 200), fixture.Now.load()});
        QCOMPARE(session.CanvasLength(), 260);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(fixture.Bar()->Status(), u"240 × 200px"_qs);

        fixture.Now += 1;
        session.StitchFrame({Crop(page, ScrollAxis::Vertical, 120, 200), fixture.Now.load()});
        QCOMPARE(session.CanvasLength(), 320);
        QTRY_COMPARE(fixture.Bar()->Status(), u"240 × 320px"_qs);
    }

    // A second temporary hint within the first one's two seconds: the first
    // one's timer leaves it, its own takes it away.
    void aSecondTemporaryHintOutlivesTheFirstOnesTimer()
    {
        Fixture fixture(QRect(0, 0, 240, 200));
        LegacyLongScrollSession& session = *fixture.Session;
        QElapsedTimer first;
        first.start();
        session.UpdateStatusHint(u"first"_qs, false, true);
        QTRY_COMPARE(fixture.Label("TxtHint"), u"first"_qs);
        // Half way through the first one's time.
        QTest::qWait(1000);
        fixture.Now += 1000;
        QElapsedTimer second;
        second.start();
        session.UpdateStatusHint(u"second"_qs, false, true);
        QTRY_COMPARE(fixture.Label("TxtHint"), u"second"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Label("TxtHint").isEmpty(), 15000);
        // The first one's timer went about a second after the second came:
        // a clear that early was its doing (coarse timers may come 5% early).
        QVERIFY2(second.elapsed() >= 1500, qPrintable(QString::number(second.elapsed())));
    }

    // The rounded surface and its shadow over a white desktop: with a
    // compositor the shadow blends into the white; without one the window is
    // cut to the surface so nothing shows black.
    void theSurfaceAndItsShadowOverTheDesktop()
    {
        WhiteDesktop desktop;
        QVERIFY(QTest::qWaitForWindowExposed(&desktop.Window));
        Fixture fixture(QRect(500, 100, 600, 300));
        fixture.Session->PlaceControlWindow();
        LongScrollControlWindow* bar = fixture.Bar();
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QTRY_VERIFY(WindowHelper::IsBelow(desktop.Window.winId(), bar->winId()));
        const QRect surface = fixture.Surface();
        // Well inside the bottom margin, below the surface's middle.
        const QPoint inShadow(surface.center().x(), surface.bottom() + 6);
        const QPoint corner(2, 2);

        if (WindowHelper::HasCompositor()) {
            QCOMPARE(WindowHelper::GetWindowDepth(bar->winId()), 32);
            TAMRIX_WAIT_ROOT_COLOUR(bar, corner, QColor(Qt::white));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QColor seen = Tamrix::Test::RootPixel(bar, inShadow);
                    return seen.red() < 250 && seen.red() > 120 && seen.red() == seen.blue();
                },
                15000));
            return;
        }
        QCOMPARE(BoundingShape(bar->winId()).boundingRect(), surface);
        TAMRIX_WAIT_ROOT_COLOUR(bar, corner, QColor(Qt::white));
        TAMRIX_WAIT_ROOT_COLOUR(bar, inShadow, QColor(Qt::white));
    }
};

QTEST_MAIN(tst_LongScrollControlBarOnScreen)
#include "tst_LongScrollControlBarOnScreen.moc"
