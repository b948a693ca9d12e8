#include "FakeAccessibleWorld.h"
#include "ManualDetectionScheduler.h"
#include "core/capture/detection/ElementDetector.h"
#include "platform/accessibility/AutomationInstance.h"
#include "support/TestSupport.h"

#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Ostrane::Core::Capture;
using namespace Ostrane::Platform::Accessibility;
using Ostrane::Platform::NativeHandle;
using namespace Tamrix::Test;

namespace {

constexpr int GenerousMs = 20'000;
constexpr NativeHandle WindowA = 0x400001;
constexpr NativeHandle WindowB = 0x400002;
constexpr NativeHandle WindowC = 0x400003;
const QRect BoundsA(100, 100, 500, 400);
const QRect BoundsB(700, 100, 300, 300);
const QRect BoundsC(700, 500, 300, 200);

// One detector over the fake library and the test's clock.
struct Fixture
{
    std::shared_ptr<ManualDetectionScheduler> Clock = std::make_shared<ManualDetectionScheduler>();
    FakeAccessibleWorld World{Clock};
    std::shared_ptr<AutomationInstance> Automation = std::make_shared<AutomationInstance>(World.Source());
    std::unique_ptr<ElementDetector> Detector;

    explicit Fixture(int budgetMs = ElementDetector::DefaultBuildBudgetMs)
    {
        ElementDetector::Environment environment;
        environment.Automation = [automation = Automation] { return automation; };
        environment.ListWindows = [this] { return World.Windows(); };
        environment.WindowBounds = [this](NativeHandle window) { return World.Bounds(window); };
        environment.Scheduler = Clock;
        environment.BuildBudgetMs = budgetMs;
        Detector = std::make_unique<ElementDetector>(std::move(environment));
    }

    // Waits until the accessibility thread ran everything queued, so that
    // nothing there still uses the world.
    ~Fixture()
    {
        Detector.reset();
        std::mutex lock;
        std::condition_variable done;
        bool drained = false;
        AutomationReadLimits limits;
        limits.Lane = AccessibilityWorker::Lane::Background;
        Automation->ReadTreeAsync(0, {}, limits, [&](AutomationElementPtr) {
            const std::lock_guard guard(lock);
            drained = true;
            done.notify_all();
        });
        std::unique_lock wait(lock);
        done.wait(wait, [&] { return drained; });
    }

    std::optional<ElementChain> DetectAt(const QPoint& point) { return Detector->DetectElementHierarchyAt(point, 0); }
};

// Nested rectangles around one point, each 10 px larger on every side.
std::shared_ptr<FakeNode> NestedTree(const QRect& root, const QPoint& centre, int depth)
{
    auto tree = std::make_shared<FakeNode>(FakeNode{root, false, {}});
    FakeNode* parent = tree.get();
    for (int i = depth; i >= 1; --i) {
        auto child =
            std::make_shared<FakeNode>(FakeNode{QRect(centre - QPoint(10 * i, 10 * i), QSize(20 * i, 20 * i))});
        FakeNode* next = child.get();
        parent->Children.append(std::move(child));
        parent = next;
    }
    return tree;
}

} // namespace

class tst_ElementDetector : public QObject
{
    Q_OBJECT

private slots:
    void chainFromSnapshot_data()
    {
        QTest::addColumn<QList<QRect>>("rectangles");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QList<QRect>>("chain");
        const QRect window(0, 0, 500, 400);
        QTest::newRow("similar nested pair merges") << QList<QRect>{QRect(10, 10, 100, 30), QRect(12, 12, 98, 28)}
                                                    << QPoint(20, 20) << QList<QRect>{QRect(12, 12, 98, 28), window};
        QTest::newRow("container off the centre is left out")
            << QList<QRect>{QRect(0, 0, 19, 40), QRect(10, 10, 20, 20), QRect(0, 0, 200, 200)} << QPoint(12, 12)
            << QList<QRect>{QRect(10, 10, 20, 20), QRect(0, 0, 200, 200), window};
        QTest::newRow("window like the outermost is not repeated")
            << QList<QRect>{QRect(50, 50, 10, 10), QRect(2, 2, 496, 396)} << QPoint(55, 55)
            << QList<QRect>{QRect(50, 50, 10, 10), QRect(2, 2, 496, 396)};
        QTest::newRow("nothing under the point")
            << QList<QRect>{QRect(50, 50, 10, 10)} << QPoint(5, 5) << QList<QRect>{};
        QList<QRect> nested;
        QList<QRect> first15;
        for (int i = 1; i <= 20; ++i) {
            nested.append(QRect(QPoint(250 - 10 * i, 200 - 9 * i), QSize(20 * i, 18 * i)));
            if (i <= 15)
                first15.append(nested.last());
        }
        QTest::newRow("fifteen at most") << nested << QPoint(250, 200) << first15;
    }

    void chainFromSnapshot()
    {
        QFETCH(QList<QRect>, rectangles);
        QFETCH(QPoint, point);
        QFETCH(QList<QRect>, chain);
        const ElementSnapshot snapshot(WindowA, QRect(0, 0, 500, 400), rectangles);
        QCOMPARE(snapshot.HitTestChain(point, ElementDetector::MaxChainLength).value_or(ElementChain{}), chain);
    }

    void detectionReadsTheTreeOnceInnermostFirst()
    {
        Fixture f;
        const QPoint point(300, 300);
        f.World.AddWindow(WindowA, BoundsA, NestedTree(BoundsA, point, 12));
        LogWatch log;
        const auto chain = f.DetectAt(point);
        QVERIFY(chain);
        QCOMPARE(chain->size(), 13);
        QCOMPARE(chain->first(), QRect(point - QPoint(10, 10), QSize(20, 20)));
        QCOMPARE(chain->last(), BoundsA);
        QVERIFY(std::is_sorted(chain->cbegin(), chain->cend(), [](const QRect& a, const QRect& b) {
            return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
        }));
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("ElementDetector: snapshot hwnd=%1 nodes=12 build=").arg(WindowA)));
        QVERIFY(f.DetectAt(point + QPoint(1, 1)));
        QCOMPARE(f.World.TreeReads(), QList<NativeHandle>{WindowA});
    }

    void cachedOnlyNeverReads()
    {
        Fixture f;
        f.World.AddWindow(WindowA, BoundsA, FlatTree(BoundsA, 20));
        const QPoint point(101, 101);
        QCOMPARE(f.Detector->DetectElementHierarchyAt(point, 0, ElementDetector::SnapshotUse::CachedOnly),
                 std::optional<ElementChain>(ElementChain{BoundsA}));
        QVERIFY(f.World.TreeReads().isEmpty());
        QVERIFY(!f.Detector->StateOf(WindowA));
        QVERIFY(f.DetectAt(point));
        QCOMPARE(f.Detector->DetectElementHierarchyAt(point, 0, ElementDetector::SnapshotUse::CachedOnly),
                 std::optional<ElementChain>(ElementChain{QRect(100, 100, 3, 3), BoundsA}));
    }

    void walkStopsAtTheCapOnTheAccessibilityThread()
    {
        Fixture f;
        // 100 panels of 70 leaves; every seventh leaf is off screen and
        // does not count towards the cap.
        auto tree = std::make_shared<FakeNode>(FakeNode{BoundsA});
        for (int panel = 0; panel < 100; ++panel) {
            auto node = std::make_shared<FakeNode>(FakeNode{QRect(100 + 5 * panel, 100, 5, 400)});
            for (int leaf = 0; leaf < 70; ++leaf) {
                node->Children.append(std::make_shared<FakeNode>(
                    FakeNode{QRect(100 + 5 * panel, 100 + 5 * leaf, 4, 4), leaf % 7 == 0, {}}));
            }
            tree->Children.append(std::move(node));
        }
        f.World.AddWindow(WindowA, BoundsA, tree);
        QVERIFY(f.DetectAt(QPoint(101, 101)));
        const auto bounded = f.Detector->SnapshotOf(WindowA);
        QVERIFY(bounded);
        QCOMPARE(bounded->Rectangles().size(), ElementSnapshot::MaxRectangles);
        // Fewer nodes were asked for their children than the tree holds.
        const int boundedCalls = f.World.ChildrenCalls();
        QVERIFY2(boundedCalls < 1 + 100 + 100 * 70, qPrintable(QString::number(boundedCalls)));

        // The same rectangles, in the same order, as the whole tree walked.
        const auto whole = f.Automation->ElementFromHandleBuildCache(WindowA, ElementSnapshot::CacheRequest());
        QCOMPARE(f.World.ChildrenCalls() - boundedCalls, 1 + 100 + 100 * 70);
        const auto full = ElementSnapshot::Build(WindowA, BoundsA, whole);
        QCOMPARE(bounded->Rectangles(), full->Rectangles());
    }

    void emptyTreeIsActivatedAndRetried_data()
    {
        QTest::addColumn<int>("fillsAtAttempt");
        QTest::newRow("stays empty") << 0;
        QTest::newRow("fills at the third attempt") << 3;
    }

    void emptyTreeIsActivatedAndRetried()
    {
        QFETCH(int, fillsAtAttempt);
        Fixture f;
        f.World.AddWindow(WindowA, BoundsA, FlatTree(BoundsA, 9));
        // On the first leaf.
        const QPoint point(101, 101);
        LogWatch log;
        QCOMPARE(f.DetectAt(point), std::optional<ElementChain>(ElementChain{BoundsA}));
        QVERIFY(log.Contains(
            QStringLiteral("INFO"),
            QStringLiteral("ElementDetector: empty/collapsed a11y tree for hwnd=%1 (nodes=9, ").arg(WindowA)));
        QVERIFY(log.Messages().last().endsWith(u"ms, activation scheduled)"));
        QCOMPARE(f.Detector->StateOf(WindowA), ElementDetector::SnapshotState::Empty);

        int warmups = 0;
        f.Detector->SetWarmupCompleted([&] { ++warmups; });
        f.Clock->RunDue();
        QVERIFY(log.Contains(
            QStringLiteral("INFO"),
            QStringLiteral("ElementDetector: a11y keep-alive for hwnd %1 (msaa=True, uia=True)").arg(WindowA)));
        // Each attempt ends by scheduling the next or, after the last, by
        // letting the window's held node go.
        int attempts = 0;
        for (;;) {
            QTRY_VERIFY_WITH_TIMEOUT(f.Clock->PendingCount() > 0 || f.World.LiveWindowNodes() == 0, GenerousMs);
            if (f.Clock->PendingCount() == 0)
                break;
            if (++attempts == fillsAtAttempt)
                f.World.SetTree(WindowA, FlatTree(BoundsA, 12));
            f.Clock->Advance(ElementDetector::ActivationRetryMs);
        }
        // One read for the detection, the holds, then one per attempt.
        const int expected = fillsAtAttempt == 0 ? ElementDetector::ActivationAttempts : fillsAtAttempt;
        QCOMPARE(attempts, expected);
        QCOMPARE(f.World.TreeReads().size(), 1 + 2 + expected);
        if (fillsAtAttempt == 0) {
            QCOMPARE(f.Detector->StateOf(WindowA), ElementDetector::SnapshotState::Empty);
            QCOMPARE(warmups, 0);
            QCOMPARE(f.DetectAt(point), std::optional<ElementChain>(ElementChain{BoundsA}));
        } else {
            QCOMPARE(f.Detector->StateOf(WindowA), ElementDetector::SnapshotState::Ready);
            QVERIFY(log.Contains(
                QStringLiteral("INFO"),
                QStringLiteral("ElementDetector: cold tree activated, hwnd=%1 nodes=12 attempt=3").arg(WindowA)));
            QCOMPARE(warmups, 1);
            QCOMPARE(f.DetectAt(point), std::optional<ElementChain>(ElementChain{QRect(100, 100, 3, 3), BoundsA}));
        }
    }

    void windowWithoutTreeGetsNoActivationForAWhile()
    {
        Fixture f;
        // B's tree is empty; A has no accessible at all.
        f.World.AddWindow(WindowA, BoundsA, nullptr);
        f.World.AddWindow(WindowB, BoundsB, FlatTree(BoundsB, 3));
        LogWatch log;
        QCOMPARE(f.DetectAt(QPoint(150, 150)), std::optional<ElementChain>(ElementChain{BoundsA}));
        f.Clock->RunDue();
        QVERIFY(log.Contains(
            QStringLiteral("INFO"),
            QStringLiteral("ElementDetector: a11y keep-alive for hwnd %1 (msaa=False, uia=False)").arg(WindowA)));
        const int reads = f.World.TreeReads().size();
        // Within 500 ms no activation starts.
        f.Clock->Advance(ElementDetector::ActivationPauseMs - 1);
        QCOMPARE(f.DetectAt(QPoint(750, 150)), std::optional<ElementChain>(ElementChain{BoundsB}));
        QCOMPARE(f.Clock->PendingCount(), 0);
        QCOMPARE(f.World.TreeReads().size(), reads + 1);
    }

    void budgetRunningOutGivesNoSnapshot()
    {
        Fixture f(200);
        f.World.AddWindow(WindowA, BoundsA, FlatTree(BoundsA, 100));
        f.World.SetCallDelayMs(5);
        LogWatch log;
        QCOMPARE(f.DetectAt(QPoint(101, 101)), std::optional<ElementChain>(ElementChain{BoundsA}));
        QCOMPARE(f.Detector->StateOf(WindowA), ElementDetector::SnapshotState::Empty);
        QVERIFY(log.Contains(
            QStringLiteral("INFO"),
            QStringLiteral("ElementDetector: empty/collapsed a11y tree for hwnd=%1 (nodes=0, ").arg(WindowA)));
    }

    void clearedSessionStopsQueuedAndRunningReads()
    {
        Fixture f;
        f.World.AddWindow(WindowA, BoundsA, FlatTree(BoundsA, 20));
        f.World.AddWindow(WindowB, BoundsB, FlatTree(BoundsB, 20));
        f.World.AddWindow(WindowC, BoundsC, FlatTree(BoundsC, 20));
        f.World.CloseGate(WindowA);
        int warmups = 0;
        f.Detector->SetWarmupCompleted([&] { ++warmups; });
        LogWatch log;
        std::thread prewarm([&] { f.Detector->PrewarmSnapshots(QPoint(150, 150)); });
        QVERIFY(f.World.WaitForGate());
        QTRY_VERIFY_WITH_TIMEOUT(f.Detector->StateOf(WindowB) && f.Detector->StateOf(WindowC), GenerousMs);

        f.Detector->ClearSession();
        f.World.OpenGate();
        prewarm.join();
        // A stopped at its next node, B and C never began.
        QCOMPARE(f.World.TreeReads(), QList<NativeHandle>{WindowA});
        QCOMPARE(f.World.ChildrenCalls(), 1);
        QVERIFY(!f.Detector->StateOf(WindowA));
        QVERIFY(!log.Contains(QStringLiteral("INFO"), QStringLiteral("ElementDetector: snapshot")));
        QCOMPARE(warmups, 0);
    }

    void prewarmReadsEveryWindow()
    {
        Fixture f;
        f.World.AddWindow(WindowA, BoundsA, FlatTree(BoundsA, 20));
        f.World.AddWindow(WindowB, BoundsB, FlatTree(BoundsB, 20));
        LogWatch log;
        f.Detector->PrewarmSnapshots(QPoint(750, 150));
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("ElementDetector: prewarm cursor window hwnd=%1").arg(WindowB)));
        QCOMPARE(f.Detector->StateOf(WindowB), ElementDetector::SnapshotState::Ready);
        QTRY_COMPARE_WITH_TIMEOUT(f.Detector->StateOf(WindowA), std::optional(ElementDetector::SnapshotState::Ready),
                                  GenerousMs);
        QCOMPARE(f.World.TreeReads(), (QList<NativeHandle>{WindowB, WindowA}));
    }
};

QTEST_GUILESS_MAIN(tst_ElementDetector)
#include "tst_ElementDetector.moc"
