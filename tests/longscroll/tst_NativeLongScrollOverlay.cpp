// The long-scroll overlay on a real X server: its geometry rules, its own
// thread's pump, and its windows, which neither show in the grabbed region
// nor take the pointer. Runs with and without a compositor.
#include "longscroll/windows/NativeLongScrollOverlay.h"

#include "platform/native/InvalidOperationError.h"
#include "platform/native/TimeoutError.h"
#include "platform/windows/WindowHelper.h"
#include "platform/x11/X11LayeredWindow.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <latch>
#include <memory>

using namespace Ostrane::LongScroll;
using Overlay = NativeLongScrollOverlay;
using Tamrix::Test::LogWatch;

namespace {

// A page that paints one fixed picture and counts the presses it gets.
class TestPage : public QWidget
{
public:
    explicit TestPage(const QRect& geometry)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        setGeometry(geometry);
    }
    int Presses = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int y = 0; y < height(); y += 8)
            for (int x = 0; x < width(); x += 8)
                painter.fillRect(x, y, 8, 8, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    }
    void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

QImage Grab(const QRect& rect)
{
    Ostrane::Platform::X11ScreenGrabber grabber;
    return grabber.ReadRoot(rect).convertToFormat(QImage::Format_RGB32);
}

// The root's children bottom to top.
QList<quint32> Stacking()
{
    QList<quint32> order;
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root->root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            order.append(children[i]);
        free(tree);
    }
    xcb_disconnect(connection);
    return order;
}

// The root's child that holds window (its frame under a window manager).
qsizetype StackIndex(const QList<quint32>& stacking, quint32 window)
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    quint32 current = window;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr);
        if (!tree)
            break;
        const quint32 parent = tree->parent;
        const quint32 root = tree->root;
        free(tree);
        if (parent == root || parent == 0)
            break;
        current = parent;
    }
    xcb_disconnect(connection);
    return stacking.indexOf(current);
}

} // namespace

class tst_NativeLongScrollOverlay : public QObject
{
    Q_OBJECT

private slots:
    void masks_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QList<QRect>>("expected");
        QTest::newRow("touching the top") << QRect(100, 0, 300, 200)
                                          << QList<QRect>{QRect(0, 0, 800, 0), QRect(0, 200, 800, 400),
                                                          QRect(0, 0, 100, 200), QRect(400, 0, 400, 200)};
        QTest::newRow("inside") << QRect(100, 50, 300, 200)
                                << QList<QRect>{QRect(0, 0, 800, 50), QRect(0, 250, 800, 350), QRect(0, 50, 100, 200),
                                                QRect(400, 50, 400, 200)};
    }
    void masks()
    {
        QFETCH(QRect, region);
        QFETCH(QList<QRect>, expected);
        const std::array<QRect, 4> masks = Overlay::ComputeMaskRects(QRect(0, 0, 800, 600), region);
        QCOMPARE(QList<QRect>(masks.begin(), masks.end()), expected);
    }

    void shiftBounds_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        const int monitorBottom = 600;
        QTest::newRow("10 high") << QRect(0, 100, 200, 10) << 1 << 0 << monitorBottom - 110;
        QTest::newRow("500 high") << QRect(0, 50, 200, 500) << 1 << -468 << monitorBottom - 550;
        QTest::newRow("near edge moves") << QRect(0, 100, 200, 500) << -1 << -100 << 468;
    }
    void shiftBounds()
    {
        QFETCH(QRect, region);
        QFETCH(int, direction);
        QFETCH(int, lower);
        QFETCH(int, upper);
        const Overlay::ShiftBounds bounds =
            Overlay::ComputeShiftBounds(ScrollAxis::Vertical, direction, region, QRect(0, 0, 800, 600));
        QCOMPARE(bounds.Lower, lower);
        QCOMPARE(bounds.Upper, upper);
        QCOMPARE(Overlay::ClampShift(ScrollAxis::Vertical, direction, region, QRect(0, 0, 800, 600), -10000), lower);
    }

    void crossedBoundsGiveNoShift()
    {
        // Partly below its monitor: the upper bound falls under the lower one.
        const QRect region(0, 580, 200, 100);
        const Overlay::ShiftBounds bounds =
            Overlay::ComputeShiftBounds(ScrollAxis::Vertical, 1, region, QRect(0, 0, 800, 600));
        QVERIFY(bounds.Lower > bounds.Upper);
        QCOMPARE(Overlay::ClampShift(ScrollAxis::Vertical, 1, region, QRect(0, 0, 800, 600), 40), 0);
    }

    void dashedEdgeOfElevenPixels()
    {
        const QRegion region = Overlay::BuildFrameRegion(QSize(11, 20), Overlay::FrameStyle::Dashed);
        // The corner columns belong to the side edges' dashes too.
        for (int x = 2; x < 9; ++x) {
            const bool dash = x < 4 || x >= 6;
            QCOMPARE(region.contains(QPoint(x, 0)), dash);
            QCOMPARE(region.contains(QPoint(x, 19)), dash);
        }
        QVERIFY(region.contains(QRect(6, 0, 4, 2)));
        const QRegion solid = Overlay::BuildFrameRegion(QSize(11, 20), Overlay::FrameStyle::Solid);
        QVERIFY(solid.contains(QPoint(5, 0)) && solid.contains(QPoint(5, 1)));
        QVERIFY(!solid.contains(QPoint(5, 2)) && !solid.contains(QPoint(5, 10)));
    }

    void anEmptyRegionIsTheDefault()
    {
        Overlay overlay(QRect(), ScrollAxis::Vertical);
        QCOMPARE(overlay.Region(), QRect(100, 100, 320, 240));
    }

    void manyShiftsMakeOneRedrawWithTheLast()
    {
        Overlay overlay(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        overlay.Show();
        QTRY_VERIFY(overlay.AppliedRedraws() >= 0);
        const int before = overlay.AppliedRedraws();
        std::latch hold(1);
        overlay.RunOnOverlayThread([&hold] { hold.wait(); }, false);
        for (int i = 1; i <= 200; ++i)
            QCOMPARE(overlay.ShiftSelection(ScrollAxis::Vertical, i), i);
        hold.count_down();
        QTRY_COMPARE(overlay.AppliedRedraws(), before + 1);
        QCOMPARE(overlay.LastAppliedShift(), 200);
        QCOMPARE(overlay.AppliedFrameStyle(), Overlay::FrameStyle::Solid);
        overlay.ResetSelection(ScrollAxis::Vertical);
        QTRY_COMPARE(overlay.AppliedRedraws(), before + 2);
        QCOMPARE(overlay.AppliedFrameStyle(), Overlay::FrameStyle::Dashed);
    }

    void theShiftBelongsToItsAxis()
    {
        Overlay overlay(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        overlay.Show();
        QCOMPARE(overlay.ShiftSelection(ScrollAxis::Vertical, 30), 30);
        QCOMPARE(overlay.GetSelectionShift(ScrollAxis::Vertical), 30);
        QCOMPARE(overlay.GetSelectionShift(ScrollAxis::Horizontal), 0);
    }

    void aCropWithoutTrimsOnlyResets()
    {
        Overlay overlay(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        overlay.Show();
        overlay.ShiftSelection(ScrollAxis::Vertical, 30);
        const std::array<QRect, 4> masks = overlay.MaskRects();
        overlay.CommitCrop(ScrollAxis::Vertical, 0, 0);
        QCOMPARE(overlay.GetSelectionShift(ScrollAxis::Vertical), 0);
        QCOMPARE(overlay.Region(), QRect(100, 100, 300, 200));
        QVERIFY(overlay.MaskRects() == masks);

        overlay.CommitCrop(ScrollAxis::Vertical, 10, 20);
        QCOMPARE(overlay.Region(), QRect(100, 110, 300, 170));
        QCOMPARE(overlay.FrameRect(), QRect(97, 107, 306, 176));
        QCOMPARE(overlay.MaskRects()[Overlay::Top].height(), masks[Overlay::Top].height() + 10);
        QCOMPARE(overlay.MaskRects()[Overlay::Bottom].y(), masks[Overlay::Bottom].y() - 20);
    }

    void afterDisposeNothingHappens()
    {
        Overlay overlay(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        overlay.Show();
        overlay.Dispose();
        overlay.Dispose();
        QVERIFY(overlay.IsUnavailable());
        overlay.Show();
        overlay.BringToTop();
        QVERIFY(!overlay.IsShown());
        QCOMPARE(overlay.ShiftSelection(ScrollAxis::Vertical, 30), 0);
    }

    void aLateActionTimesOut()
    {
        Overlay overlay(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        overlay.Show();
        std::latch hold(1);
        try {
            overlay.RunOnOverlayThread([&hold] { hold.wait(); }, true, 50);
            QFAIL("no time-out");
        } catch (const Ostrane::Platform::TimeoutError& error) {
            QCOMPARE(error.Message(), QStringLiteral("NativeLongScrollOverlay 调用超时。"));
        }
        hold.count_down();
    }

    void anErrorOfAWaitedActionReachesTheCaller()
    {
        Overlay overlay(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 overlay.RunOnOverlayThread([] { throw std::runtime_error("inside"); }, true));
    }

    void withoutAServerShowCannotPost()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":4099");
        auto overlay = std::make_unique<Overlay>(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        QString message;
        try {
            overlay->Show();
        } catch (const Ostrane::Platform::InvalidOperationError& error) {
            message = QString::fromUtf8(error.what());
        }
        qputenv("DISPLAY", display);
        QCOMPARE(message, QStringLiteral("NativeLongScrollOverlay 无法投递线程消息。"));
    }

    void theWindowsStayOutOfTheRegionAndLetClicksThrough()
    {
        TestPage page(QRect(0, 0, 600, 500));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QRect region(100, 0, 300, 200);
        QImage truth;
        QTRY_VERIFY((truth = Grab(region)).pixel(0, 0) == page.grab().toImage().pixel(100, 0));

        LogWatch log;
        Overlay overlay(region, ScrollAxis::Vertical);
        overlay.Show();
        const bool composited = Ostrane::Platform::X11::X11LayeredWindow::CompositorRunning();
        // Touching the top: no top mask, three others and the frame.
        QCOMPARE(overlay.WindowIds().size(), composited ? 4 : 1);
        QCOMPARE(log.Contains(QStringLiteral("INFO"), QStringLiteral("NativeLongScrollOverlay: 没有合成器")),
                 !composited);

        QCOMPARE(Grab(region), truth);
        if (composited) {
            // Under a mask the page shows darker.
            const QRgb plain = page.grab().toImage().pixel(50, 300);
            QTRY_VERIFY(qRed(Grab(QRect(50, 300, 1, 1)).pixel(0, 0)) < qRed(plain) ||
                        qGreen(Grab(QRect(50, 300, 1, 1)).pixel(0, 0)) < qGreen(plain));
        }
        // The frame's band, 2 to 3 pixels outside the region, is blue (a
        // dash starts 6 pixels into the frame window). A loaded compositor
        // may take seconds to show a change of shape.
        QTRY_COMPARE_WITH_TIMEOUT(Grab(QRect(region.x() + 3, region.bottom() + 3, 1, 1)).pixel(0, 0) & 0xFFFFFF,
                                  QRgb(Overlay::FrameColor), 30000);

        QVERIFY(Tamrix::Test::RunXdotool({QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("300"),
                                          QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_COMPARE(page.Presses, 1);

        // Shifted and committed, the region's new pixels still show the page.
        overlay.SetShiftDirection(1);
        overlay.ShiftSelection(ScrollAxis::Vertical, -50);
        overlay.CommitCrop(ScrollAxis::Vertical, 0, 50);
        const QRect cropped(100, 0, 300, 150);
        QTRY_COMPARE_WITH_TIMEOUT(Grab(QRect(region.x() + 3, cropped.bottom() + 3, 1, 1)).pixel(0, 0) & 0xFFFFFF,
                                  QRgb(Overlay::FrameColor), 30000);
        QCOMPARE(Grab(cropped), truth.copy(0, 0, 300, 150));
    }

    void bringToTopStaysUnderTheBar()
    {
        QWidget bar;
        bar.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
        bar.setGeometry(420, 420, 200, 40);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        Overlay overlay(QRect(100, 100, 300, 200), ScrollAxis::Vertical);
        overlay.Show();
        for (int round = 0; round < 3; ++round) {
            overlay.BringToTop({Ostrane::Platform::NativeHandle(bar.winId())});
            QVERIFY(Ostrane::Platform::WindowHelper::ForceTopmost(bar.winId()));
            const QList<Ostrane::Platform::NativeHandle> ids = overlay.WindowIds();
            QTRY_VERIFY(std::all_of(ids.begin(), ids.end(), [&bar](Ostrane::Platform::NativeHandle id) {
                const QList<quint32> stacking = Stacking();
                return stacking.indexOf(quint32(id)) < StackIndex(stacking, quint32(bar.winId()));
            }));
        }
    }
};

QTEST_MAIN(tst_NativeLongScrollOverlay)
#include "tst_NativeLongScrollOverlay.moc"
