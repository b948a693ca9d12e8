#include "base/logging/AppLogger.h"
#include "windows/recording/RecordControlBarPlacement.h"

#include <QTest>

#include <memory>

using Ostrane::Core::AppLogger;
using Ostrane::Platform::MonitorAndWorkArea;
using Ostrane::Windows::RecordControlBarPlacement;

Q_DECLARE_METATYPE(RecordControlBarPlacement::Decision)

namespace {

// A bar of 520 × 44 DIPs inside its shadow room.
const RecordControlBarPlacement::Measure Bar{QSizeF(560, 84), 520, 44};

// A placement on an injected clock whose one monitor is the given one.
struct Desk
{
    std::shared_ptr<qint64> Now = std::make_shared<qint64>(10'000);
    RecordControlBarPlacement Placement;

    Desk(const QRect& screen, const QRect& work, double scale, const QRect& selection)
        : Placement([now = Now] { return *now; },
                    [screen, work](const QRect&) {
                        return MonitorAndWorkArea{screen, work};
                    })
    {
        Placement.SetRegion(selection, screen, scale);
    }

    // One dock poll with the pointer at a point, the bar as measured.
    bool PollAt(const QPoint& cursor, bool leftDown = false, bool popupOpen = false)
    {
        return Placement.PollDock({cursor, leftDown, popupOpen, true, Bar.Root});
    }

    int TicksToSlide()
    {
        for (int ticks = 1; ticks <= 100; ++ticks) {
            if (Placement.RevealTick().Finished)
                return ticks;
        }
        return -1;
    }
};

bool Logged(const QString& text)
{
    for (const auto& entry : AppLogger::GetSnapshot()) {
        if (entry.Level == u"INFO" && entry.Message == text)
            return true;
    }
    return false;
}

} // namespace

class tst_RecordControlBarPlacement : public QObject
{
    Q_OBJECT

private slots:
    void freePlacement_data();
    void freePlacement();
    void squeezedRegionDocksAtTheReservedEdge_data();
    void squeezedRegionDocksAtTheReservedEdge();
    void dockedBarHidesAfterThePointerLeftAndComesBackAtTheEdge();
    void hoverPopupAndPressedButtonKeepTheBarShown();
    void withoutMonitorTheBarSitsOverTheRegion();
    void roomAgainLeavesTheDock();
    void dragAndFinishingStopEveryPlacement();
};

void tst_RecordControlBarPlacement::freePlacement_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QPoint>("expected");

    // Mid-screen: the plate's right edge 1 DIP right of the region's and
    // its top 1 + 10 DIPs below the region (plate right = x + 20 + 520).
    QTest::newRow("middle") << 1.0 << QRect(0, 0, 1920, 1080) << QRect(400, 300, 800, 400) << QPoint(661, 697);
    QTest::newRow("middle 1.5") << 1.5 << QRect(0, 0, 2880, 1620) << QRect(600, 450, 1200, 600) << QPoint(992, 1046);
    // On the bottom edge: above the region, the plate's bottom 11 DIPs up.
    QTest::newRow("bottom edge") << 1.0 << QRect(0, 0, 1920, 1080) << QRect(400, 600, 800, 480) << QPoint(661, 531);
    QTest::newRow("bottom edge 1.5") << 1.5 << QRect(0, 0, 2880, 1620) << QRect(600, 900, 1200, 720)
                                     << QPoint(992, 796);
    // Narrower than the bar at the left edge: clamped to the screen.
    QTest::newRow("narrow at left") << 1.0 << QRect(0, 0, 1920, 1080) << QRect(0, 300, 100, 200) << QPoint(0, 497);
    QTest::newRow("narrow at left 1.5") << 1.5 << QRect(0, 0, 2880, 1620) << QRect(0, 450, 150, 300) << QPoint(0, 746);
    QTest::newRow("left screen of two") << 1.0 << QRect(-1920, 0, 3840, 1080) << QRect(-1920, 300, 100, 200)
                                        << QPoint(-1920, 497);
}

void tst_RecordControlBarPlacement::freePlacement()
{
    QFETCH(double, scale);
    QFETCH(QRect, screen);
    QFETCH(QRect, selection);
    QFETCH(QPoint, expected);
    Desk desk(screen, screen, scale, selection);
    const auto decision = desk.Placement.Repin(Bar);
    QVERIFY(decision);
    QCOMPARE(decision->Position, expected);
    QVERIFY(!decision->Docked);
    QVERIFY(!decision->OverRegion);
    QVERIFY(!desk.Placement.IsDocked());
}

void tst_RecordControlBarPlacement::squeezedRegionDocksAtTheReservedEdge_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("work");
    QTest::addColumn<bool>("top");
    QTest::addColumn<QPoint>("shown");
    QTest::addColumn<QPoint>("hidden");

    // Centred: (1920 - 560) / 2. Bottom: shown with the plate's bottom 8
    // above the work area, hidden with 6 of the plate's top peeking. Top:
    // shown 8 below the strip, hidden with the plate's lowest 6 showing.
    QTest::newRow("strip at the bottom") << 1.0 << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1040) << false
                                         << QPoint(680, 974) << QPoint(680, 1060);
    QTest::newRow("strip at the top") << 1.0 << QRect(0, 0, 1920, 1080) << QRect(0, 40, 1920, 1040) << true
                                      << QPoint(680, 34) << QPoint(680, -52);
    QTest::newRow("strip at the bottom 1.5") << 1.5 << QRect(0, 0, 2880, 1620) << QRect(0, 0, 2880, 1560) << false
                                             << QPoint(1020, 1461) << QPoint(1020, 1590);
    QTest::newRow("strip at the top 1.5")
        << 1.5 << QRect(0, 0, 2880, 1620) << QRect(0, 60, 2880, 1560) << true << QPoint(1020, 51) << QPoint(1020, -78);
}

void tst_RecordControlBarPlacement::squeezedRegionDocksAtTheReservedEdge()
{
    QFETCH(double, scale);
    QFETCH(QRect, screen);
    QFETCH(QRect, work);
    QFETCH(bool, top);
    QFETCH(QPoint, shown);
    QFETCH(QPoint, hidden);
    Desk desk(screen, work, scale, screen);
    const auto decision = desk.Placement.Repin(Bar);
    QVERIFY(decision);
    QVERIFY(decision->Docked);
    QVERIFY(!decision->OverRegion);
    QCOMPARE(desk.Placement.DockAtTop(), top);
    QCOMPARE(decision->Position, shown);
    QCOMPARE(desk.Placement.RevealedPos(), shown);
    QCOMPARE(desk.Placement.HiddenPos(), hidden);
    QVERIFY(Logged(QStringLiteral("RecordControlBar: 选区 %1×%2 上下无余量，控制条改为收边自动隐藏（%3边）")
                       .arg(screen.width())
                       .arg(screen.height())
                       .arg(top ? QStringLiteral("上") : QStringLiteral("下"))));

    // Sliding away leaves exactly the peek on the monitor, in 11 ticks.
    *desk.Now += RecordControlBarPlacement::RevealGraceMs;
    QVERIFY(!desk.PollAt(QPoint(900, 500)));
    *desk.Now += RecordControlBarPlacement::HideDelayMs;
    QVERIFY(desk.PollAt(QPoint(900, 500)));
    QCOMPARE(desk.TicksToSlide(), 11);
    QCOMPARE(desk.Placement.DockPosition(), hidden);
}

void tst_RecordControlBarPlacement::dockedBarHidesAfterThePointerLeftAndComesBackAtTheEdge()
{
    const QRect screen(0, 0, 1920, 1080);
    Desk desk(screen, QRect(0, 0, 1920, 1040), 1.0, screen);
    QVERIFY(desk.Placement.Repin(Bar)->Docked);
    const QPoint away(900, 300);

    // Shown for 1.6 s whatever the pointer does.
    *desk.Now += 1599;
    QVERIFY(!desk.PollAt(away));
    QVERIFY(desk.Placement.DockRevealed());
    // Then 450 ms after the pointer is seen away.
    *desk.Now += 1;
    QVERIFY(!desk.PollAt(away));
    *desk.Now += 449;
    QVERIFY(!desk.PollAt(away));
    QVERIFY(desk.Placement.DockRevealed());
    *desk.Now += 1;
    QVERIFY(desk.PollAt(away));
    QVERIFY(!desk.Placement.DockRevealed());
    // The slide passes between the two ends and stops on the hidden one.
    const QPoint first = desk.Placement.RevealTick().Position;
    QVERIFY(first.y() > 974 && first.y() < 1060);
    QCOMPARE(desk.TicksToSlide(), 10);
    QCOMPARE(desk.Placement.DockPosition(), QPoint(680, 1060));

    // Within 14 DIPs of the bottom edge, but past the bar's reach: nothing.
    QVERIFY(!desk.PollAt(QPoint(680 - 41, 1075)));
    // One pixel above the edge band, over the hidden bar: nothing either.
    QVERIFY(!desk.PollAt(QPoint(900, 1065)));
    // In the band near the bar: it slides back up.
    QVERIFY(desk.PollAt(QPoint(680 - 40, 1066)));
    QVERIFY(desk.Placement.DockRevealed());
    QCOMPARE(desk.TicksToSlide(), 11);
    QCOMPARE(desk.Placement.DockPosition(), QPoint(680, 974));
}

void tst_RecordControlBarPlacement::hoverPopupAndPressedButtonKeepTheBarShown()
{
    const QRect screen(0, 0, 1920, 1080);
    Desk desk(screen, QRect(0, 0, 1920, 1040), 1.0, screen);
    QVERIFY(desk.Placement.Repin(Bar)->Docked);
    *desk.Now += RecordControlBarPlacement::RevealGraceMs;

    // Over the shown bar (grown by 24): it stays, however long.
    for (int i = 0; i < 40; ++i) {
        *desk.Now += RecordControlBarPlacement::DockPollMs;
        QVERIFY(!desk.PollAt(QPoint(680 - 24, 974 - 24)));
    }
    QVERIFY(desk.Placement.DockRevealed());
    // An open effects popup: it never hides.
    for (int i = 0; i < 40; ++i) {
        *desk.Now += RecordControlBarPlacement::DockPollMs;
        QVERIFY(!desk.PollAt(QPoint(100, 100), false, true));
    }
    QVERIFY(desk.Placement.DockRevealed());
    // Leaving starts the 450 ms anew.
    QVERIFY(!desk.PollAt(QPoint(100, 100)));
    *desk.Now += 449;
    QVERIFY(!desk.PollAt(QPoint(100, 100)));
    *desk.Now += 1;
    QVERIFY(desk.PollAt(QPoint(100, 100)));
    QVERIFY(!desk.Placement.DockRevealed());
}

void tst_RecordControlBarPlacement::withoutMonitorTheBarSitsOverTheRegion()
{
    const QRect screen(0, 0, 1920, 1080);
    RecordControlBarPlacement placement([] { return qint64(0); }, [](const QRect&) { return MonitorAndWorkArea{}; });
    placement.SetRegion(screen, screen, 1.0);
    const auto decision = placement.Repin(Bar);
    QVERIFY(decision);
    QVERIFY(!decision->Docked);
    QVERIFY(decision->OverRegion);
    // The plate's bottom on the screen's bottom edge: 1080 - (84 - 26).
    QCOMPARE(decision->Position, QPoint(1920 + 1 - 540, 1022));
}

void tst_RecordControlBarPlacement::roomAgainLeavesTheDock()
{
    const QRect screen(0, 0, 1920, 1080);
    Desk desk(screen, QRect(0, 0, 1920, 1040), 1.0, screen);
    QVERIFY(desk.Placement.Repin(Bar)->Docked);
    desk.Placement.SetRegion(QRect(400, 300, 800, 400), screen, 1.0);
    const auto decision = desk.Placement.Repin(Bar);
    QVERIFY(!decision->Docked);
    QVERIFY(!desk.Placement.IsDocked());
    QCOMPARE(decision->Position, QPoint(661, 697));
    // Not docked: polls do nothing.
    *desk.Now += 10'000;
    QVERIFY(!desk.PollAt(QPoint(680, 1079)));
}

void tst_RecordControlBarPlacement::dragAndFinishingStopEveryPlacement()
{
    const QRect screen(0, 0, 1920, 1080);
    Desk moved(screen, screen, 1.0, QRect(400, 300, 800, 400));
    moved.Placement.MarkUserMoved();
    QVERIFY(!moved.Placement.Repin(Bar));

    Desk finishing(screen, QRect(0, 0, 1920, 1040), 1.0, screen);
    QVERIFY(finishing.Placement.Repin(Bar)->Docked);
    finishing.Placement.SetFinishing();
    QVERIFY(!finishing.Placement.Repin(Bar));
    *finishing.Now += 10'000;
    QVERIFY(!finishing.PollAt(QPoint(100, 100)));
    QVERIFY(finishing.Placement.DockRevealed());

    Desk empty(screen, screen, 1.0, QRect());
    QVERIFY(!empty.Placement.Repin(Bar));
}

QTEST_GUILESS_MAIN(tst_RecordControlBarPlacement)
#include "tst_RecordControlBarPlacement.moc"
