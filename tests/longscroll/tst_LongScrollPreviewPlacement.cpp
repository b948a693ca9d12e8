#include "longscroll/windows/LongScrollPreviewPlacer.h"
#include "longscroll/windows/LongScrollPreviewWindow.h"

#include <QApplication>
#include <QTest>

using namespace Ostrane::LongScroll;

namespace {

const QRect Monitor(0, 0, 1000, 800);

LongScrollPreviewWindow::Environment Monitors(QList<QRect> monitors, QRect virtualScreen = QRect(0, 0, 3000, 2000))
{
    LongScrollPreviewWindow::Environment environment;
    environment.MonitorRects = [monitors] { return monitors; };
    environment.VirtualScreen = [virtualScreen] { return virtualScreen; };
    environment.DisplayScale = [] { return 1.0; };
    return environment;
}

struct Call
{
    QRect Region;
    std::optional<QRect> Avoid;
    int Width = 120;
    int Height = 600;
    bool PreferLeft = false;
    ScrollAxis Axis = ScrollAxis::Vertical;
    QRect Monitor = ::Monitor;
};

using Calls = QList<Call>;

} // namespace

Q_DECLARE_METATYPE(Call)

class tst_LongScrollPreviewPlacement : public QObject
{
    Q_OBJECT

private slots:
    void solvePlacement_data();
    void solvePlacement();
    void monitorForRegion_data();
    void monitorForRegion();
    void suppressionPostsOnlyOnChange();
};

// Each row runs its calls on one window in order; the last call's result is
// checked.
void tst_LongScrollPreviewPlacement::solvePlacement_data()
{
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("fallback");

    const QRect atRightEdge(700, 100, 290, 600);
    QTest::newRow("right edge goes left") << Calls{{atRightEdge}} << QPoint(570, 100) << 1 << false;
    QTest::newRow("right edge remembers left") << Calls{{atRightEdge}, {atRightEdge}} << QPoint(570, 100) << 0 << false;
    // Rooms 90 and 40: the left is tried first although right was asked.
    QTest::newRow("more room left first") << Calls{{QRect(100, 100, 850, 600)}} << QPoint(0, 100) << 0 << true;
    // Rooms 40 and 40: right first.
    QTest::newRow("equal rooms right first")
        << Calls{{QRect(50, 100, 900, 600), std::nullopt, 120, 600, true}} << QPoint(880, 100) << 0 << true;

    const QRect middle(300, 100, 300, 600);
    // The right candidate: 610..730.
    QTest::newRow("bar touching after inflation rejects")
        << Calls{{middle, QRect(737, 100, 50, 50)}} << QPoint(170, 100) << 1 << false;
    QTest::newRow("bar just clear accepts")
        << Calls{{middle, QRect(738, 100, 50, 50)}} << QPoint(610, 100) << 0 << false;
    QTest::newRow("no bar never rejects") << Calls{{middle}} << QPoint(610, 100) << 0 << false;
    QTest::newRow("remembered side even over the bar")
        << Calls{{middle}, {middle, QRect(700, 100, 50, 50)}} << QPoint(610, 100) << 0 << true;
    QTest::newRow("moved region chooses afresh")
        << Calls{{middle}, {middle.translated(0, 10), QRect(700, 100, 50, 50)}} << QPoint(170, 110) << 1 << false;
    QTest::newRow("new monitor chooses afresh")
        << Calls{{middle},
                 {middle, QRect(700, 100, 50, 50), 120, 600, false, ScrollAxis::Vertical, QRect(0, 0, 1001, 800)}}
        << QPoint(170, 100) << 1 << false;
    QTest::newRow("new axis chooses afresh")
        << Calls{{middle}, {middle, std::nullopt, 120, 60, false, ScrollAxis::Horizontal}} << QPoint(480, 710) << 0
        << false;
    QTest::newRow("larger than the monitor pins left and top")
        << Calls{{QRect(100, 100, 200, 200), std::nullopt, 1400, 900}} << QPoint(0, 0) << 0 << true;
}

void tst_LongScrollPreviewPlacement::solvePlacement()
{
    QFETCH(Calls, calls);
    QFETCH(QPoint, at);
    QFETCH(int, index);
    QFETCH(bool, fallback);
    LongScrollPreviewWindow window(QRect(300, 100, 300, 600), ScrollAxis::Vertical, Monitors({Monitor}));
    PlacementResult result;
    for (const Call& call : calls)
        result = window.SolvePlacement(call.Region, call.Avoid, call.Axis, call.Width, call.Height, call.Monitor,
                                       call.PreferLeft, true);
    QCOMPARE(result.Rect.topLeft(), at);
    QCOMPARE(result.Index, index);
    QCOMPARE(result.Fallback, fallback);
}

void tst_LongScrollPreviewPlacement::monitorForRegion_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QRect>("monitor");
    const QRect left(0, 0, 1000, 800);
    const QRect right(1000, 0, 1000, 800);
    QTest::newRow("centre") << QRect(900, 100, 400, 300) << right;
    QTest::newRow("overlap only") << QRect(-300, 700, 400, 300) << left;
    QTest::newRow("on none") << QRect(-900, -900, 100, 100) << QRect(0, 0, 3000, 2000);
}

void tst_LongScrollPreviewPlacement::monitorForRegion()
{
    QFETCH(QRect, region);
    QFETCH(QRect, monitor);
    LongScrollPreviewWindow window(region, ScrollAxis::Vertical,
                                   Monitors({QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)}));
    QCOMPARE(window.ComputeMonitorRect(region), monitor);
    QCOMPARE(window.GetMonitorRect(region), monitor);
}

void tst_LongScrollPreviewPlacement::suppressionPostsOnlyOnChange()
{
    LongScrollPreviewWindow window(QRect(300, 100, 300, 600), ScrollAxis::Vertical, Monitors({Monitor}));
    window.SetSuppressedForSelectionDrag(true);
    window.SetSuppressedForSelectionDrag(true);
    QCOMPARE(window.SuppressionPosts(), 1);
    window.SetSuppressedForSelectionDrag(false);
    QCOMPARE(window.SuppressionPosts(), 2);
}

QTEST_MAIN(tst_LongScrollPreviewPlacement)
#include "tst_LongScrollPreviewPlacement.moc"
