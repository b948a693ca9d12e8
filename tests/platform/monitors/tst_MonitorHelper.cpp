#include "platform/monitors/MonitorHelper.h"
#include "platform/native/NativeMethods.h"
#include "platform/x11/XcbConnection.h"

#include <QProcess>
#include <QTest>

#include <xcb/xcb_aux.h>

#include <future>

using namespace Ostrane::Platform;

namespace {

void Xrandr(const QStringList& arguments)
{
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"), arguments);
    QVERIFY(xrandr.waitForFinished(10'000));
    QVERIFY2(xrandr.exitCode() == 0, xrandr.readAllStandardError().constData());
}

void SetRootCardinals(const QByteArray& name, const QList<quint32>& values)
{
    auto* connection = NativeMethods::ThreadConnection();
    QVERIFY(connection);
    xcb_change_property(connection->Raw(), XCB_PROP_MODE_REPLACE, connection->Root(), connection->Atom(name),
                        XCB_ATOM_CARDINAL, 32, static_cast<uint32_t>(values.size()), values.constData());
    xcb_aux_sync(connection->Raw());
}

void WarpPointer(int x, int y)
{
    auto* connection = NativeMethods::ThreadConnection();
    xcb_warp_pointer(connection->Raw(), XCB_NONE, connection->Root(), 0, 0, 0, 0, static_cast<int16_t>(x),
                     static_cast<int16_t>(y));
    xcb_aux_sync(connection->Raw());
}

const QRect Screen(0, 0, 1280, 800);
const QRect LeftHalf(0, 0, 640, 800);
const QRect RightHalf(640, 0, 640, 800);

} // namespace

class tst_MonitorHelper : public QObject
{
    Q_OBJECT

private slots:
    void singleScreen();
    void twoMonitorsFromRandr();
    void workAreasFollowTheDesktop();
    void anyThreadMayAsk();
};

void tst_MonitorHelper::singleScreen()
{
    QCOMPARE(MonitorHelper::GetVirtualScreenRect(), Screen);
    QCOMPARE(MonitorHelper::GetMonitorRects(), QList<QRect>{Screen});
    QCOMPARE(MonitorHelper::GetWorkAreaRects(), QList<QRect>{Screen}); // no _NET_WORKAREA yet
    QCOMPARE(MonitorHelper::GetPrimaryMonitor(), Screen);
    const MonitorInfoAtPoint info = MonitorHelper::GetMonitorInfoAtPoint(10, 10);
    QVERIFY(info.Found);
    QVERIFY(info.IsPrimary);
    QCOMPARE(info.DeviceName, QStringLiteral("screen"));
    QVERIFY(!MonitorHelper::GetMonitorInfoAtPoint(1280, 10).Found);
    // Xvfb's mode has no timings: the floor of 60 Hz.
    QCOMPARE(MonitorHelper::GetMaxDisplayFrequency(), 60);
}

void tst_MonitorHelper::twoMonitorsFromRandr()
{
    Xrandr({QStringLiteral("--setmonitor"), QStringLiteral("Left"), QStringLiteral("640/169x800/212+0+0"),
            QStringLiteral("screen")});
    Xrandr({QStringLiteral("--setmonitor"), QStringLiteral("*Right"), QStringLiteral("640/169x800/212+640+0"),
            QStringLiteral("none")});

    QList<MonitorEntry> entries = MonitorHelper::GetMonitorsWithFlags();
    std::sort(entries.begin(), entries.end(),
              [](const MonitorEntry& a, const MonitorEntry& b) { return a.Bounds.x() < b.Bounds.x(); });
    QCOMPARE(entries, (QList<MonitorEntry>{{LeftHalf, 0}, {RightHalf, NativeMethods::MonitorInfoFlagPrimary}}));
    QCOMPARE(MonitorHelper::GetPrimaryMonitor(), RightHalf);

    const MonitorInfoAtPoint right = MonitorHelper::GetMonitorInfoAtPoint(640, 0);
    QCOMPARE(right.DeviceName, QStringLiteral("Right"));
    QCOMPARE(right.Bounds, RightHalf);
    QCOMPARE(MonitorHelper::GetMonitorInfoAtPoint(639, 799).DeviceName, QStringLiteral("Left"));

    QCOMPARE(MonitorHelper::GetMonitorAndWorkAreaForRegion(QRect(600, 100, 100, 100)).Monitor, RightHalf);
    QCOMPARE(MonitorHelper::GetMonitorAndWorkAreaForRegion(QRect(560, 100, 100, 100)).Monitor, LeftHalf);
    QVERIFY(MonitorHelper::IsRegionOnSingleMonitor(QRect(540, 0, 100, 100)));
    QVERIFY(!MonitorHelper::IsRegionOnSingleMonitor(QRect(541, 0, 100, 100)));

    WarpPointer(700, 10);
    QCOMPARE(MonitorHelper::GetMonitorAtCursor(), RightHalf);
    WarpPointer(10, 10);
    QCOMPARE(MonitorHelper::GetMonitorAndWorkAreaForRegion(QRect(3000, 3000, 10, 10)).Monitor, LeftHalf);
    QCOMPARE(MonitorHelper::GetVirtualScreenRect(), Screen);
}

void tst_MonitorHelper::workAreasFollowTheDesktop()
{
    // Two desktops; the second is current and keeps 30 pixels for a panel.
    SetRootCardinals("_NET_WORKAREA", {0, 0, 1280, 800, 0, 0, 1280, 770});
    SetRootCardinals("_NET_CURRENT_DESKTOP", {1});

    QList<QRect> work = MonitorHelper::GetWorkAreaRects();
    std::sort(work.begin(), work.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
    QCOMPARE(work, (QList<QRect>{QRect(0, 0, 640, 770), QRect(640, 0, 640, 770)}));
    QCOMPARE(MonitorHelper::GetWorkAreaUnion(), QRect(0, 0, 1280, 770));
    const MonitorAndWorkArea forRegion = MonitorHelper::GetMonitorAndWorkAreaForRegion(QRect(700, 700, 50, 50));
    QCOMPARE(forRegion.Monitor, RightHalf);
    QCOMPARE(forRegion.WorkArea, QRect(640, 0, 640, 770));
}

void tst_MonitorHelper::anyThreadMayAsk()
{
    auto fromPool = std::async(std::launch::async, [] {
        const QList<QRect> rects = MonitorHelper::GetMonitorRects();
        NativeMethods::CloseThreadConnection();
        return rects;
    });
    QCOMPARE(fromPool.get().size(), 2);
}

QTEST_GUILESS_MAIN(tst_MonitorHelper)
#include "tst_MonitorHelper.moc"
