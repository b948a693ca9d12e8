#include "FakeElementDetector.h"
#include "ManualDetectionScheduler.h"
#include "core/capture/detection/AutoDetectController.h"
#include "support/TestSupport.h"

#include <QTest>

#include <mutex>

using namespace Ostrane::Core::Capture;
using Tamrix::Test::FakeElementDetector;
using Tamrix::Test::ManualDetectionScheduler;

Q_DECLARE_METATYPE(DetectMode)
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

constexpr int GenerousMs = 20'000;

const QRect Screen(0, 0, 1000, 800);

class FakeWindowDetector final : public WindowDetector
{
public:
    using WindowDetector::WindowDetector;
    QList<QRect> Windows{Screen};

    void RefreshWindowSnapshot() override {}
    std::optional<QRect> DetectWindowAt(const QPoint& point) override
    {
        for (const QRect& window : std::as_const(Windows)) {
            if (window.contains(point))
                return window;
        }
        return std::nullopt;
    }
};

class FakeChildWindowDetector final : public ChildWindowDetector
{
public:
    std::optional<QRect> Child;
    std::optional<QRect> DetectChildWindowAt(const QPoint& point, const std::optional<QRect>& parent) override
    {
        if (!Child || !parent || !Child->contains(point))
            return std::nullopt;
        return Child;
    }
};

// One controller over fakes, recording every highlight it raises.
struct Fixture
{
    std::shared_ptr<ManualDetectionScheduler> Scheduler = std::make_shared<ManualDetectionScheduler>();
    std::shared_ptr<FakeWindowDetector> Window = std::make_shared<FakeWindowDetector>(Scheduler);
    std::shared_ptr<FakeChildWindowDetector> Child = std::make_shared<FakeChildWindowDetector>();
    std::shared_ptr<FakeElementDetector> Elements = std::make_shared<FakeElementDetector>(Scheduler);
    std::unique_ptr<AutoDetectController> Controller;
    std::mutex Lock;
    QList<std::optional<QRect>> Raised;
    int Changes = 0;

    explicit Fixture(DetectMode mode)
    {
        Controller = std::make_unique<AutoDetectController>(AutoDetectController::Detectors{
            Window, Child, std::make_shared<FastMsaaWorker>(Elements, Scheduler), Scheduler});
        Controller->HighlightChanged().Add([this](const std::optional<QRect>& rect) {
            const std::lock_guard guard(Lock);
            Raised.append(rect);
        });
        // Raised after the controller's own handler, which came first.
        Controller->Worker()->ElementChanged().Add([this](const std::optional<ElementChain>&, const QPoint&) {
            const std::lock_guard guard(Lock);
            ++Changes;
        });
        Controller->SetMode(mode);
        Controller->Start();
    }

    // Before the recorded lists go: the worker thread may still raise.
    ~Fixture() { Controller.reset(); }

    int WorkerChanges()
    {
        const std::lock_guard guard(Lock);
        return Changes;
    }

    QList<std::optional<QRect>> Highlights()
    {
        const std::lock_guard guard(Lock);
        return Raised;
    }

    void Move(int x, int y) { Controller->NotifyPointerMoved(QPoint(x, y)); }
};

} // namespace

class tst_AutoDetectController : public QObject
{
    Q_OBJECT

private slots:
    void legacyTextsMapToModes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DetectMode>("mode");
        QTest::newRow("auto with blanks") << QStringLiteral("  auto ") << DetectMode::Auto;
        QTest::newRow("cut-off element text") << QStringLiteral("检测元") << DetectMode::Window;
        QTest::newRow("empty") << QString() << DetectMode::Window;
        QTest::newRow("NONE") << QStringLiteral("NONE") << DetectMode::None;
        QTest::newRow("no detection") << QStringLiteral("不检测") << DetectMode::None;
        QTest::newRow("windows only") << QStringLiteral("仅窗口") << DetectMode::Window;
        QTest::newRow("elements") << QStringLiteral("检测元素") << DetectMode::Element;
        QTest::newRow("Element") << QStringLiteral("eLeMeNt") << DetectMode::Element;
        QTest::newRow("automatic") << QStringLiteral("自动") << DetectMode::Auto;
        QTest::newRow("other") << QStringLiteral("Windows") << DetectMode::Window;
    }

    void legacyTextsMapToModes()
    {
        QFETCH(QString, text);
        QFETCH(DetectMode, mode);
        QCOMPARE(DetectModeExtensions::FromLegacyString(text), mode);
    }

    void windowModeRaisesOnlyChanges()
    {
        Fixture f(DetectMode::Window);
        f.Window->Windows = {QRect(100, 100, 300, 200), Screen};
        f.Move(150, 150);
        f.Move(160, 160);
        f.Move(500, 500);
        f.Controller->SetMode(DetectMode::Window);
        QCOMPARE(f.Highlights(), (QList<std::optional<QRect>>{QRect(100, 100, 300, 200), Screen}));

        f.Controller->SetMode(DetectMode::None);
        f.Move(150, 150);
        QCOMPARE(f.Highlights().size(), 3);
        QCOMPARE(f.Highlights().last(), std::nullopt);
        QVERIFY(!f.Controller->CurrentHighlight());
    }

    void elementDwellWaitsForTheDeadband()
    {
        Fixture f(DetectMode::Element);
        f.Elements->SetChain(ElementChain{QRect(90, 90, 40, 20)});
        f.Controller->SetElementDwellDeadbandPx(20);
        f.Move(100, 100);
        f.Scheduler->Advance(10);
        QTRY_COMPARE_WITH_TIMEOUT(f.Elements->Points().size(), 1, GenerousMs);

        for (const int x : {105, 110, 115, 119})
            f.Move(x, 100);
        // Inside the deadband nothing is even scheduled.
        QCOMPARE(f.Scheduler->PendingCount(), 0);
        f.Move(120, 100);
        QCOMPARE(f.Scheduler->PendingCount(), 1);
        f.Scheduler->Advance(10);
        QTRY_COMPARE_WITH_TIMEOUT(f.Elements->Points().size(), 2, GenerousMs);
        QCOMPARE(f.Elements->Points().last(), QPoint(120, 100));
        QTRY_COMPARE_WITH_TIMEOUT(f.Controller->CurrentHighlight(), std::optional<QRect>(QRect(90, 90, 40, 20)),
                                  GenerousMs);
    }

    void movesWithinTheDwellHandOnlyTheLast()
    {
        Fixture f(DetectMode::Element);
        f.Controller->SetElementDwellMs(10);
        f.Move(100, 100);
        f.Scheduler->Advance(5);
        f.Move(300, 300);
        f.Scheduler->Advance(10);
        QTRY_COMPARE_WITH_TIMEOUT(f.Elements->Points().size(), 1, GenerousMs);
        QCOMPARE(f.Elements->Points(), QList<QPoint>{QPoint(300, 300)});
        QCOMPARE(f.Scheduler->PendingCount(), 0);
    }

    void wheelWalksTheChain()
    {
        Fixture f(DetectMode::Element);
        const ElementChain chain{QRect(100, 100, 40, 20), QRect(90, 90, 200, 100), QRect(50, 50, 600, 400)};
        f.Elements->SetChain(chain);
        f.Move(110, 110);
        f.Scheduler->Advance(10);
        QTRY_COMPARE_WITH_TIMEOUT(f.Controller->CurrentHighlight(), std::optional<QRect>(chain[0]), GenerousMs);

        f.Controller->ChangeHighlightLevel(+1);
        f.Controller->ChangeHighlightLevel(+1);
        QCOMPARE(f.Controller->CurrentHighlight(), chain[2]);
        const qsizetype raised = f.Highlights().size();
        f.Controller->ChangeHighlightLevel(+1);
        QCOMPARE(f.Highlights().size(), raised);

        // A new chain that still holds a rectangle like the chosen one keeps it.
        const ElementChain next{QRect(200, 200, 30, 20), QRect(52, 52, 596, 398), Screen};
        f.Elements->SetChain(next);
        const int changes = f.WorkerChanges();
        f.Move(210, 210);
        f.Scheduler->Advance(10);
        QTRY_COMPARE_WITH_TIMEOUT(f.WorkerChanges(), changes + 1, GenerousMs);
        QCOMPARE(f.Controller->CurrentHighlight(), chain[2]);
        QCOMPARE(f.Highlights().size(), raised);
        // It is kept at its new index: one step in is the new innermost.
        f.Controller->ChangeHighlightLevel(-1);
        QCOMPARE(f.Controller->CurrentHighlight(), next[0]);
    }

    void autoLocksARestingChildAndExpires()
    {
        Fixture f(DetectMode::Auto);
        const QRect child(100, 100, 100, 40);
        f.Child->Child = child;
        f.Move(150, 120);
        QCOMPARE(f.Controller->CurrentHighlight(), Screen);
        // Resting 250 ms, then two similar hits 70 ms apart.
        f.Scheduler->Advance(270);
        QCOMPARE(f.Controller->CurrentHighlight(), Screen);
        f.Scheduler->Advance(70);
        QCOMPARE(f.Controller->CurrentHighlight(), child);

        // Within 20 px of the lock during its first 400 ms, even outside it.
        f.Move(150, 140);
        QCOMPARE(f.Controller->CurrentHighlight(), child);
        f.Scheduler->Elapse(401);
        f.Move(150, 141);
        QCOMPARE(f.Controller->CurrentHighlight(), Screen);
    }

    void autoMoveAwayResetsTheLock()
    {
        Fixture f(DetectMode::Auto);
        const QRect child(100, 100, 100, 40);
        f.Child->Child = child;
        f.Move(150, 120);
        f.Scheduler->Advance(340);
        QCOMPARE(f.Controller->CurrentHighlight(), child);
        f.Move(171, 120);
        QCOMPARE(f.Controller->CurrentHighlight(), Screen);
        // The candidate starts over: one hit is not enough.
        f.Scheduler->Advance(270);
        QCOMPARE(f.Controller->CurrentHighlight(), Screen);
        f.Scheduler->Advance(70);
        QCOMPARE(f.Controller->CurrentHighlight(), child);
    }

    void autoAsksElementsOnEverySecondMiss()
    {
        Fixture f(DetectMode::Auto);
        const QRect element(300, 300, 80, 30);
        f.Elements->SetChain(ElementChain{element, Screen});
        f.Move(320, 310);
        f.Scheduler->Advance(270 + 100);
        QCOMPARE(f.Elements->Points().size(), 1);
        QCOMPARE(f.Controller->CurrentHighlight(), Screen);
        f.Scheduler->Advance(200);
        QCOMPARE(f.Elements->Points().size(), 2);
        QCOMPARE(f.Controller->CurrentHighlight(), element);
    }

    void elementFoundWhileThePointerMovesIsDropped()
    {
        Fixture f(DetectMode::Auto);
        const QRect element(300, 300, 80, 30);
        f.Elements->SetChain(ElementChain{element, Screen});
        f.Move(320, 310);
        f.Scheduler->Advance(270 + 100);
        QCOMPARE(f.Elements->Points().size(), 1);
        // The second element probe answers only after the pointer moved
        // again: no longer resting, it is shown no element.
        f.Elements->SetDuringDetection([&] { f.Move(335, 310); });
        f.Scheduler->Advance(200);
        QCOMPARE(f.Elements->Points().size(), 2);
        QCOMPARE(f.Controller->CurrentHighlight(), Screen);
    }

    void strongElementThresholds_data()
    {
        QTest::addColumn<QRect>("element");
        QTest::addColumn<bool>("strong");
        QTest::newRow("button") << QRect(100, 100, 100, 40) << true;
        QTest::newRow("40% of the window") << QRect(0, 0, 800, 400) << false;
        QTest::newRow("10 px narrower than the window") << QRect(5, 100, 990, 40) << false;
        QTest::newRow("wider than 70%") << QRect(0, 100, 701, 40) << false;
        QTest::newRow("taller than 70%") << QRect(100, 0, 40, 561) << false;
        QTest::newRow("thin") << QRect(100, 100, 2, 40) << false;
        QTest::newRow("not under the pointer") << QRect(300, 300, 50, 50) << false;
    }

    void strongElementThresholds()
    {
        QFETCH(QRect, element);
        QFETCH(bool, strong);
        const QPoint pointer(120, 120);
        QCOMPARE(AutoDetectController::IsStrongElementRectForAuto(pointer, element, Screen), strong);
        QVERIFY(!AutoDetectController::IsStrongElementRectForAuto(pointer, element, std::nullopt));
    }

    void similarRects_data()
    {
        QTest::addColumn<QRect>("a");
        QTest::addColumn<QRect>("b");
        QTest::addColumn<bool>("similar");
        QTest::newRow("same") << QRect(10, 10, 100, 100) << QRect(10, 10, 100, 100) << true;
        QTest::newRow("10 px off") << QRect(10, 10, 100, 100) << QRect(20, 0, 110, 90) << true;
        QTest::newRow("11 px off") << QRect(10, 10, 100, 100) << QRect(21, 10, 100, 100) << false;
        QTest::newRow("area 19% apart") << QRect(0, 0, 20, 20) << QRect(0, 0, 20, 16) << false;
    }

    void similarRects()
    {
        QFETCH(QRect, a);
        QFETCH(QRect, b);
        QFETCH(bool, similar);
        QCOMPARE(AutoDetectController::AreSimilarRects(a, b), similar);
    }

    void pausedIgnoresMovesAndWheel()
    {
        Fixture f(DetectMode::Element);
        f.Elements->SetChain(ElementChain{QRect(100, 100, 40, 20), Screen});
        f.Move(110, 110);
        f.Scheduler->Advance(10);
        QTRY_COMPARE_WITH_TIMEOUT(f.Controller->CurrentHighlight(), std::optional<QRect>(QRect(100, 100, 40, 20)),
                                  GenerousMs);
        f.Controller->SetPaused(true);
        QVERIFY(!f.Controller->CurrentHighlight());
        f.Move(500, 500);
        f.Controller->ChangeHighlightLevel(+1);
        QCOMPARE(f.Scheduler->PendingCount(), 0);
        QVERIFY(!f.Controller->CurrentHighlight());
    }

    void initialHighlightBeforeTheOverlayShows_data()
    {
        QTest::addColumn<DetectMode>("mode");
        QTest::addColumn<bool>("allowElement");
        QTest::addColumn<std::optional<QRect>>("highlight");
        const QRect element(100, 100, 40, 20);
        QTest::newRow("window") << DetectMode::Window << false << std::optional<QRect>(Screen);
        QTest::newRow("auto") << DetectMode::Auto << true << std::optional<QRect>(Screen);
        QTest::newRow("none") << DetectMode::None << true << std::optional<QRect>();
        QTest::newRow("element, trees late") << DetectMode::Element << false << std::optional<QRect>();
        QTest::newRow("element") << DetectMode::Element << true << std::optional<QRect>(element);
    }

    void initialHighlightBeforeTheOverlayShows()
    {
        QFETCH(DetectMode, mode);
        QFETCH(bool, allowElement);
        QFETCH(std::optional<QRect>, highlight);
        Fixture f(mode);
        f.Elements->SetChain(ElementChain{QRect(100, 100, 40, 20), Screen});
        f.Controller->PrefetchInitialHighlight(QPoint(110, 110), allowElement);
        QCOMPARE(f.Controller->CurrentHighlight(), highlight);
        if (!f.Elements->Uses().isEmpty())
            QCOMPARE(f.Elements->Uses(), QList{ElementDetector::SnapshotUse::CachedOnly});
        // The wheel steps along the prefetched chain.
        f.Controller->ChangeHighlightLevel(+1);
        if (mode == DetectMode::Element && allowElement)
            QCOMPARE(f.Controller->CurrentHighlight(), Screen);
    }

    void stopAndDisposeLeaveProbesStale_data()
    {
        QTest::addColumn<DetectMode>("mode");
        QTest::addColumn<bool>("destroy");
        QTest::newRow("element, dispose") << DetectMode::Element << false;
        QTest::newRow("auto, dispose") << DetectMode::Auto << false;
        QTest::newRow("element, destroyed") << DetectMode::Element << true;
        QTest::newRow("auto, destroyed") << DetectMode::Auto << true;
    }

    void stopAndDisposeLeaveProbesStale()
    {
        QFETCH(DetectMode, mode);
        QFETCH(bool, destroy);
        Fixture f(mode);
        f.Child->Child = QRect(100, 100, 100, 40);
        f.Elements->SetChain(ElementChain{QRect(100, 100, 40, 20)});
        f.Move(110, 110);
        QVERIFY(f.Scheduler->PendingCount() > 0);
        f.Controller->Dispose();
        QVERIFY(!f.Controller->CurrentHighlight());
        const qsizetype raised = f.Highlights().size();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, f.Controller->SetMode(DetectMode::Window));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, f.Controller->Start());
        if (destroy)
            f.Controller.reset();
        f.Scheduler->Advance(2000);
        QCOMPARE(f.Highlights().size(), raised);
        QVERIFY(f.Elements->Points().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_AutoDetectController)
#include "tst_AutoDetectController.moc"
