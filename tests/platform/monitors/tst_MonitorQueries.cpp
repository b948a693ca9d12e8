#include "platform/monitors/MonitorQueries.h"

#include <QHash>
#include <QTest>

#include <stdexcept>

using namespace Ostrane::Platform;

namespace {

// Monitors from a table, as a desktop with any arrangement would report them.
class TableSource final : public MonitorSource
{
public:
    QRect Virtual;
    QList<MonitorRecord> Records;
    std::optional<QPoint> Cursor;
    QHash<QString, int> Frequencies;
    bool Fails = false;

    QRect VirtualScreen() const override { return Virtual; }

    QList<MonitorRecord> EnumerateMonitors() const override
    {
        if (Fails)
            throw std::runtime_error("GetMonitors 失败，错误码：1001");
        return Records;
    }

    std::optional<QPoint> CursorPos() const override { return Cursor; }

    std::optional<int> DisplayFrequency(const MonitorInfoEx& monitor) const override
    {
        const auto found = Frequencies.constFind(monitor.DeviceName);
        return found == Frequencies.cend() ? std::nullopt : std::optional<int>(*found);
    }
};

MonitorRecord Readable(const QRect& bounds, const QRect& work, quint32 flags, const QString& name)
{
    return MonitorRecord{bounds, MonitorInfoEx{bounds, work, flags, name, {}}};
}

MonitorRecord Unreadable(const QRect& callbackRect)
{
    return MonitorRecord{callbackRect, std::nullopt};
}

const QRect Left(0, 0, 1920, 1080);
const QRect LeftWork(0, 0, 1920, 1040);
const QRect Right(1920, 0, 1920, 1080);
const QRect Fallback(0, 0, 1920, 1080);

// The desktops the rows run on.
TableSource Desktop(const QString& name)
{
    TableSource source;
    source.Virtual = QRect(0, 0, 3840, 1080);
    source.Cursor = QPoint(100, 100);
    if (name == u"pair") {
        source.Records = {Readable(Left, LeftWork, 1, QStringLiteral("DP-1")),
                          Readable(Right, Right, 0, QStringLiteral("HDMI-1"))};
    } else if (name == u"pair, no primary") {
        source.Records = {Readable(Left, LeftWork, 0, QStringLiteral("DP-1")),
                          Readable(Right, Right, 0, QStringLiteral("HDMI-1"))};
    } else if (name == u"primary second, left of origin") {
        source.Virtual = QRect(-1920, 0, 4480, 1440);
        source.Records = {
            Readable(QRect(0, 0, 2560, 1440), QRect(0, 0, 2560, 1400), 0, QStringLiteral("DP-1")),
            Readable(QRect(-1920, 0, 1920, 1080), QRect(-1920, 0, 1920, 1080), 1, QStringLiteral("DP-2"))};
    } else if (name == u"partly unreadable") {
        source.Records = {
            Unreadable(QRect(0, 0, 1280, 800)),
            MonitorRecord{QRect(1280, 0, 1280, 800), MonitorInfoEx{QRect(1280, 0, 0, 800), {}, 1, {}, {}}},
            Unreadable(QRect()), Readable(QRect(2560, 0, 1280, 800), QRect(), 0, QStringLiteral("X"))};
    } else if (name == u"none") {
        source.Records = {};
    } else if (name == u"enumeration fails") {
        source.Fails = true;
    } else if (name == u"no virtual screen") {
        source.Virtual = QRect(0, 0, 0, 0);
        source.Fails = true;
    }
    return source;
}

} // namespace

class tst_MonitorQueries : public QObject
{
    Q_OBJECT

private slots:
    void virtualScreen_data();
    void virtualScreen();
    void monitorAndWorkAreaLists_data();
    void monitorAndWorkAreaLists();
    void primaryMonitor_data();
    void primaryMonitor();
    void monitorAtCursor_data();
    void monitorAtCursor();
    void infoAtPoint_data();
    void infoAtPoint();
    void monitorForRegion_data();
    void monitorForRegion();
    void regionOnSingleMonitor_data();
    void regionOnSingleMonitor();
    void maxDisplayFrequency_data();
    void maxDisplayFrequency();
};

void tst_MonitorQueries::virtualScreen_data()
{
    QTest::addColumn<QRect>("reported");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("as reported") << QRect(-1920, -200, 4480, 1640) << QRect(-1920, -200, 4480, 1640);
    QTest::newRow("no width") << QRect(0, 0, 0, 1080) << Fallback;
    QTest::newRow("no height") << QRect(10, 10, 1920, -5) << Fallback;
}

void tst_MonitorQueries::virtualScreen()
{
    QFETCH(QRect, reported);
    QFETCH(QRect, expected);
    TableSource source;
    source.Virtual = reported;
    QCOMPARE(MonitorQueries(source).GetVirtualScreenRect(), expected);
}

void tst_MonitorQueries::monitorAndWorkAreaLists_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QList<QRect>>("monitors");
    QTest::addColumn<QList<quint32>>("flags");
    QTest::addColumn<QList<QRect>>("workAreas");
    QTest::addColumn<QRect>("workUnion");

    const QRect virtualScreen(0, 0, 3840, 1080);
    QTest::newRow("pair") << u"pair"_qs << QList<QRect>{Left, Right} << QList<quint32>{1, 0}
                          << QList<QRect>{LeftWork, Right} << QRect(0, 0, 3840, 1080);
    QTest::newRow("left of origin") << u"primary second, left of origin"_qs
                                    << QList<QRect>{QRect(0, 0, 2560, 1440), QRect(-1920, 0, 1920, 1080)}
                                    << QList<quint32>{0, 1}
                                    << QList<QRect>{QRect(0, 0, 2560, 1400), QRect(-1920, 0, 1920, 1080)}
                                    << QRect(-1920, 0, 4480, 1400);
    // Unreadable information: the enumeration's rectangle (flags 0) in the
    // monitor list; no work area at all.
    QTest::newRow("partly unreadable") << u"partly unreadable"_qs
                                       << QList<QRect>{QRect(0, 0, 1280, 800), QRect(1280, 0, 1280, 800),
                                                       QRect(2560, 0, 1280, 800)}
                                       << QList<quint32>{0, 0, 0} << QList<QRect>{virtualScreen} << virtualScreen;
    QTest::newRow("none") << u"none"_qs << QList<QRect>{virtualScreen} << QList<quint32>{0}
                          << QList<QRect>{virtualScreen} << virtualScreen;
    QTest::newRow("enumeration fails") << u"enumeration fails"_qs << QList<QRect>{virtualScreen} << QList<quint32>{0}
                                       << QList<QRect>{virtualScreen} << virtualScreen;
    QTest::newRow("nothing at all") << u"no virtual screen"_qs << QList<QRect>{Fallback} << QList<quint32>{0}
                                    << QList<QRect>{Fallback} << Fallback;
}

void tst_MonitorQueries::monitorAndWorkAreaLists()
{
    QFETCH(QString, desktop);
    QFETCH(QList<QRect>, monitors);
    QFETCH(QList<quint32>, flags);
    QFETCH(QList<QRect>, workAreas);
    QFETCH(QRect, workUnion);

    const TableSource source = Desktop(desktop);
    const MonitorQueries queries(source);
    QCOMPARE(queries.GetMonitorRects(), monitors);
    QList<MonitorEntry> entries;
    for (qsizetype i = 0; i < monitors.size(); ++i)
        entries.append(MonitorEntry{monitors.at(i), flags.at(i)});
    QCOMPARE(queries.GetMonitorsWithFlags(), entries);
    QCOMPARE(queries.GetWorkAreaRects(), workAreas);
    QCOMPARE(queries.GetWorkAreaUnion(), workUnion);
}

void tst_MonitorQueries::primaryMonitor_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("flagged first") << u"pair"_qs << Left;
    QTest::newRow("flagged second") << u"primary second, left of origin"_qs << QRect(-1920, 0, 1920, 1080);
    QTest::newRow("none flagged: the first") << u"pair, no primary"_qs << Left;
    QTest::newRow("flag on an unreadable monitor does not count") << u"partly unreadable"_qs << QRect(0, 0, 1280, 800);
}

void tst_MonitorQueries::primaryMonitor()
{
    QFETCH(QString, desktop);
    QFETCH(QRect, expected);
    const TableSource source = Desktop(desktop);
    QCOMPARE(MonitorQueries(source).GetPrimaryMonitor(), expected);
}

void tst_MonitorQueries::monitorAtCursor_data()
{
    QTest::addColumn<std::optional<QPoint>>("cursor");
    QTest::addColumn<QRect>("expected");
    const QRect virtualScreen(0, 0, 3840, 1080);
    QTest::newRow("on the left") << std::optional<QPoint>(QPoint(5, 5)) << Left;
    QTest::newRow("last pixel of the left") << std::optional<QPoint>(QPoint(1919, 1079)) << Left;
    QTest::newRow("right edge belongs to the next") << std::optional<QPoint>(QPoint(1920, 0)) << Right;
    QTest::newRow("below every monitor") << std::optional<QPoint>(QPoint(100, 1080)) << virtualScreen;
    QTest::newRow("cursor unreadable") << std::optional<QPoint>() << virtualScreen;
}

void tst_MonitorQueries::monitorAtCursor()
{
    QFETCH(std::optional<QPoint>, cursor);
    QFETCH(QRect, expected);
    TableSource source = Desktop(u"pair"_qs);
    source.Cursor = cursor;
    QCOMPARE(MonitorQueries(source).GetMonitorAtCursor(), expected);
}

void tst_MonitorQueries::infoAtPoint_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<bool>("isPrimary");
    QTest::addColumn<QRect>("bounds");

    QTest::newRow("primary") << u"pair"_qs << QPoint(0, 0) << true << u"DP-1"_qs << true << Left;
    QTest::newRow("other") << u"pair"_qs << QPoint(3839, 1079) << true << u"HDMI-1"_qs << false << Right;
    QTest::newRow("left of origin") << u"primary second, left of origin"_qs << QPoint(-1, 500) << true << u"DP-2"_qs
                                    << true << QRect(-1920, 0, 1920, 1080);
    QTest::newRow("off screen") << u"pair"_qs << QPoint(3840, 0) << false << QString() << false << QRect();
    // The enumeration's own rectangle does not answer this question.
    QTest::newRow("unreadable skipped") << u"partly unreadable"_qs << QPoint(10, 10) << false << QString() << false
                                        << QRect();
    QTest::newRow("readable without name")
        << u"partly unreadable"_qs << QPoint(2600, 10) << true << u"X"_qs << false << QRect(2560, 0, 1280, 800);
    QTest::newRow("enumeration fails") << u"enumeration fails"_qs << QPoint(10, 10) << false << QString() << false
                                       << QRect();
}

void tst_MonitorQueries::infoAtPoint()
{
    QFETCH(QString, desktop);
    QFETCH(QPoint, point);
    QFETCH(bool, found);
    QFETCH(QString, deviceName);
    QFETCH(bool, isPrimary);
    QFETCH(QRect, bounds);

    const TableSource source = Desktop(desktop);
    const MonitorInfoAtPoint info = MonitorQueries(source).GetMonitorInfoAtPoint(point.x(), point.y());
    QCOMPARE(info.Found, found);
    QCOMPARE(info.DeviceName, deviceName);
    QCOMPARE(info.IsPrimary, isPrimary);
    QCOMPARE(info.Bounds, bounds);
}

void tst_MonitorQueries::monitorForRegion_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QRect>("workArea");

    const QPoint onLeft(100, 100);
    const QPoint onRight(2000, 100);
    QTest::newRow("inside one") << u"pair"_qs << QRect(10, 10, 100, 100) << onRight << Left << LeftWork;
    QTest::newRow("straddling, more on the right")
        << u"pair"_qs << QRect(1900, 0, 100, 100) << onLeft << Right << Right;
    QTest::newRow("straddling, even: the first enumerated")
        << u"pair"_qs << QRect(1870, 0, 100, 100) << onRight << Left << LeftWork;
    QTest::newRow("off screen: the monitor under the cursor")
        << u"pair"_qs << QRect(5000, 5000, 10, 10) << onLeft << Left << LeftWork;
    QTest::newRow("off screen, cursor on the right")
        << u"pair"_qs << QRect(-500, 0, 10, 10) << onRight << Right << Right;
    QTest::newRow("empty region has no overlap") << u"pair"_qs << QRect(10, 10, 0, 0) << onRight << Right << Right;
    QTest::newRow("monitor without work area: the monitor")
        << u"partly unreadable"_qs << QRect(2600, 10, 10, 10) << onLeft << QRect(2560, 0, 1280, 800)
        << QRect(2560, 0, 1280, 800);
    QTest::newRow("enumeration fails: cursor monitor is the virtual screen")
        << u"enumeration fails"_qs << QRect(10, 10, 10, 10) << onLeft << QRect(0, 0, 3840, 1080)
        << QRect(0, 0, 3840, 1080);
}

void tst_MonitorQueries::monitorForRegion()
{
    QFETCH(QString, desktop);
    QFETCH(QRect, region);
    QFETCH(QPoint, cursor);
    QFETCH(QRect, monitor);
    QFETCH(QRect, workArea);

    TableSource source = Desktop(desktop);
    source.Cursor = cursor;
    const MonitorAndWorkArea result = MonitorQueries(source).GetMonitorAndWorkAreaForRegion(region);
    QCOMPARE(result.Monitor, monitor);
    QCOMPARE(result.WorkArea, workArea);
}

void tst_MonitorQueries::regionOnSingleMonitor_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("expected");
    QTest::newRow("inside") << QRect(10, 10, 100, 100) << true;
    QTest::newRow("touching the right edge") << QRect(1820, 980, 100, 100) << true;
    QTest::newRow("one pixel over") << QRect(1821, 0, 100, 100) << false;
    QTest::newRow("whole second monitor") << Right << true;
    QTest::newRow("spanning both") << QRect(0, 0, 3840, 1080) << false;
    QTest::newRow("no width") << QRect(10, 10, 0, 10) << false;
    QTest::newRow("negative height") << QRect(10, 10, 10, -10) << false;
}

void tst_MonitorQueries::regionOnSingleMonitor()
{
    QFETCH(QRect, region);
    QFETCH(bool, expected);
    const TableSource source = Desktop(u"pair"_qs);
    QCOMPARE(MonitorQueries(source).IsRegionOnSingleMonitor(region), expected);
}

void tst_MonitorQueries::maxDisplayFrequency_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("expected");
    QTest::newRow("highest wins") << 144 << 60 << 144;
    QTest::newRow("600 Hz ignored") << 600 << 75 << 75;
    QTest::newRow("500 Hz is the top") << 500 << 60 << 500;
    QTest::newRow("501 Hz ignored") << 501 << 0 << 60;
    QTest::newRow("59 Hz leaves 60") << 59 << 59 << 60;
    QTest::newRow("unknown rates") << -1 << -1 << 60;
}

void tst_MonitorQueries::maxDisplayFrequency()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, expected);
    TableSource source = Desktop(u"pair"_qs);
    if (left >= 0)
        source.Frequencies.insert(QStringLiteral("DP-1"), left);
    if (right >= 0)
        source.Frequencies.insert(QStringLiteral("HDMI-1"), right);
    QCOMPARE(MonitorQueries(source).GetMaxDisplayFrequency(), expected);

    source.Fails = true;
    QCOMPARE(MonitorQueries(source).GetMaxDisplayFrequency(), 60);
}

QTEST_GUILESS_MAIN(tst_MonitorQueries)
#include "tst_MonitorQueries.moc"
