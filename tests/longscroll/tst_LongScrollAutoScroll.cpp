// Auto-scroll and the mouse hook's direction hints of a run, on the run's own
// clock: the tick is driven by hand, the wheel goes to a recorder, the bar
// is the real one.
#include "longscroll/LegacyLongScrollSession.h"

#include "longscroll/LongScrollBudget.h"
#include "platform/x11/X11WheelBlockGrab.h"
#include "support/TestSupport.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include "StitchingSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <atomic>

using namespace Ostrane::LongScroll;
using namespace Tamrix::Test::Stitching;
using Ostrane::Platform::MouseHookEvent;
using Tamrix::Test::LogWatch;

namespace {

constexpr quint32 Wheel = 0x0800;
constexpr quint32 HWheel = 0x1000;
const QString NeverAnswered = QStringLiteral("自动滚动已停止：目标窗口未响应滚动，请改用手动滚动");
const QString NoLongerAnswering = QStringLiteral("自动滚动已停止：窗口不再响应滚动注入，已拼接内容将保留");
const QString HandsOff = QStringLiteral("自动滚动进行中：请勿操作鼠标键盘，工具正在自动滚动页面");
const QString AlignmentTimedOut = QStringLiteral("当前画面暂时无法对齐，请向回滚动少许补齐，已拼接内容保留");
const QString LimitNotice = QStringLiteral("已达本次上限，已停止追加，请点保存");

struct TimerRecord
{
    QList<QPair<int, int>> Changes;
    std::function<void()> Callback;
};

// The timer as the run drives it: its changes kept, its callback fired by hand.
class RecordingTimer final : public LongScrollPeriodicTimer
{
public:
    explicit RecordingTimer(TimerRecord& record)
        : m_record(record)
    {}
    void Change(int dueMs, int periodMs) override { m_record.Changes.append({dueMs, periodMs}); }

private:
    TimerRecord& m_record;
};

// A stitching run over (0,0) 240 x 200 with the bar, a clock in milliseconds
// and a wheel that only records.
struct Fixture
{
    explicit Fixture(ScrollAxis axis = ScrollAxis::Vertical, QSize region = QSize(240, 200))
    {
        LegacyLongScrollSession::Environment environment;
        environment.Windows = &Windows;
        environment.Clock.Now = [this] { return Now.load(); };
        environment.Clock.Frequency = 1000;
        environment.Clock.Sleep = [](int) {};
        environment.CursorPosition = [this] { return Cursor; };
        environment.InjectWheel = [this](quint32 flag, int data) {
            Injected.append({flag, data});
            if (DuringInjection)
                DuringInjection();
            return true;
        };
        environment.MoveCursor = [this](const QPoint& point) {
            Moved.append(point);
            return true;
        };
        environment.ShiftDown = [this] { return Shift; };
        environment.CreateTimer = [this](std::function<void()> callback) {
            Timer.Callback = std::move(callback);
            return std::make_unique<RecordingTimer>(Timer);
        };
        environment.WatchMouse = false;
        Session = StitchingSession(axis, region, std::move(environment));
    }

    QWidget* Bar() const { return dynamic_cast<QWidget*>(Session->ControlBar()); }
    QString Label(const char* name) const
    {
        const auto* label = Bar()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    void Tick() { Timer.Callback(); }
    // A tick every step milliseconds until the run stops or count ticks went.
    void TickEvery(int step, int count)
    {
        for (int i = 0; i < count && Session->AutoScrollEnabled(); ++i) {
            Tick();
            Now += step;
        }
    }
    MouseHookEvent WheelEvent(quint32 message, int delta, QPoint at = QPoint(100, 100)) const
    {
        MouseHookEvent event;
        event.Message = message;
        event.MouseData = quint32(quint16(qint16(delta))) << 16;
        event.Point = at;
        return event;
    }
    MouseHookEvent Mouse(quint32 message, QPoint at) const
    {
        MouseHookEvent event;
        event.Message = message;
        event.Point = at;
        return event;
    }

    Ostrane::Windows::LongScrollControlWindowFactory Windows;
    std::atomic<qint64> Now{100000};
    std::optional<QPoint> Cursor = QPoint(100, 100);
    bool Shift = false;
    QList<QPair<quint32, int>> Injected;
    QList<QPoint> Moved;
    std::function<void()> DuringInjection;
    TimerRecord Timer;
    std::unique_ptr<LegacyLongScrollSession> Session;
};

// So wide a region that the length limit is 28 lines without free memory.
const QSize LimitRegion(250000, 1);

void NoFreeMemory()
{
    LongScrollBudget::SetAvailableBytesSource([] { return qint64(0); });
}

void ReachTheLimit(Fixture& fixture)
{
    fixture.Cursor = QPoint(100, 0);
    LegacyLongScrollSession& session = *fixture.Session;
    QCOMPARE(session.Options().MaxAlongLengthPx(), 28);
    const QImage page = UniformLinesPage(ScrollAxis::Vertical, LimitRegion.width(), 40);
    QVERIFY(session.StartCanvas(Crop(page, ScrollAxis::Vertical, 0, 20)));
    bool covered = false;
    QVERIFY(session.TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 15, 20), 15, false, covered));
    QVERIFY(session.MaximumReached());
}

} // namespace

class tst_LongScrollAutoScroll : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { LongScrollBudget::SetAvailableBytesSource({}); }

    void theIntervalFollowsTheWheel_data()
    {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("interval");
        QTest::newRow("away clamps up") << QList<int>{120} << 120;
        QTest::newRow("toward clamps up") << QList<int>{-120} << 120;
        QTest::newRow("60 is one step") << QList<int>{-120, -60} << 140;
        QTest::newRow("360 is three") << QList<int>{-120, -360} << 180;
        QTest::newRow("back away") << QList<int>{-120, -360, 240} << 140;
        QTest::newRow("40 notches toward") << QList<int>(40, -120) << 900;
        QTest::newRow("toward ends at 1000") << QList<int>(60, -120) << 1000;
        QTest::newRow("0 does nothing") << QList<int>{0} << 70;
    }
    void theIntervalFollowsTheWheel()
    {
        QFETCH(QList<int>, deltas);
        QFETCH(int, interval);
        Fixture fixture;
        QCOMPARE(fixture.Label("TxtAutoScrollFreq"), QStringLiteral("频率：70ms"));
        for (const int delta : deltas)
            fixture.Session->OnAutoScrollIntervalWheel(delta);
        QCOMPARE(fixture.Session->AutoScrollIntervalMs(), interval);
        QCOMPARE(fixture.Label("TxtAutoScrollFreq"), QStringLiteral("频率：%1ms").arg(interval));
        QVERIFY(fixture.Timer.Changes.isEmpty());
    }

    void theFirstEnableClampsAndTheTimerTakesNewPeriodsAtOnce()
    {
        Fixture fixture;
        const LogWatch log;
        // The bar's own button, clicked.
        auto* button = fixture.Bar()->findChild<QAbstractButton*>(QStringLiteral("BtnAutoScroll"));
        QVERIFY(button);
        button->click();
        QVERIFY(fixture.Session->AutoScrollEnabled());
        QCOMPARE(fixture.Moved, QList<QPoint>{QPoint(120, 100)});
        QCOMPARE(fixture.Timer.Changes, (QList<QPair<int, int>>{{-1, -1}, {0, 120}}));
        QTRY_COMPARE(fixture.Label("TxtAutoScrollFreq"), QStringLiteral("频率：120ms"));
        fixture.Session->OnAutoScrollIntervalWheel(-120);
        QCOMPARE(fixture.Timer.Changes.last(), (QPair<int, int>{140, 140}));
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("LongScroll.AutoScrollState: enabled=True, previous=False, axis=Vertical, "
                                            "direction=Trailing, interval=70ms")));
        button->click();
        QVERIFY(!fixture.Session->AutoScrollEnabled());
        QCOMPARE(fixture.Timer.Changes.last(), (QPair<int, int>{-1, -1}));
        QTRY_COMPARE(fixture.Label("TxtAutoScroll"), QStringLiteral("自动滚动"));
    }

    // Ticks every 300 ms (the page may answer within 250): the steps that go
    // unanswered and the time since the last answer stop the run together.
    void theRunStopsWhenThePageNoLongerAnswers_data()
    {
        QTest::addColumn<ScrollAxis>("axis");
        QTest::addColumn<int>("towardNotches");
        QTest::addColumn<bool>("answerFirst");
        QTest::addColumn<int>("injections");
        QTest::addColumn<QString>("hint");
        QTest::newRow("vertical, never") << ScrollAxis::Vertical << 0 << false << 10 << NeverAnswered;
        QTest::newRow("vertical, once") << ScrollAxis::Vertical << 0 << true << 11 << NoLongerAnswering;
        // 4 x 1000 ms: ten unanswered steps are not enough before 4 s.
        QTest::newRow("vertical, slow") << ScrollAxis::Vertical << 50 << false << 14 << NeverAnswered;
        QTest::newRow("horizontal, never") << ScrollAxis::Horizontal << 0 << false << 80 << NeverAnswered;
    }
    void theRunStopsWhenThePageNoLongerAnswers()
    {
        QFETCH(ScrollAxis, axis);
        QFETCH(int, towardNotches);
        QFETCH(bool, answerFirst);
        QFETCH(int, injections);
        QFETCH(QString, hint);
        Fixture fixture(axis);
        const LogWatch log;
        for (int i = 0; i < towardNotches; ++i)
            fixture.Session->OnAutoScrollIntervalWheel(-120);
        fixture.Session->OnAutoScrollClicked();
        if (answerFirst) {
            fixture.Tick();
            fixture.Now += 100;
            fixture.Session->MarkAutoScrollResponse();
        }
        fixture.TickEvery(300, 400);
        QVERIFY(!fixture.Session->AutoScrollEnabled());
        QCOMPARE(fixture.Injected.size(), injections);
        const bool horizontal = axis == ScrollAxis::Horizontal;
        QCOMPARE(fixture.Injected.first(), (QPair<quint32, int>{horizontal ? HWheel : Wheel, horizontal ? 240 : -120}));
        QTRY_COMPARE(fixture.Label("TxtHint"), hint);
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("LongScroll.AutoScrollState: enabled=False, previous=True, axis=%1, "
                                            "reason=internal-stop, injections=%2, responses=%3")
                                 .arg(ScrollAxisName(axis))
                                 .arg(injections)
                                 .arg(answerFirst ? 1 : 0)));
        // The injection lines are thinned: 1 to 5, then every 25th.
        const int logged = int(
            log.Messages(QStringLiteral("INFO")).filter(QStringLiteral("LongScroll.AutoScrollInject: serial=")).size());
        QCOMPARE(logged, std::min(injections, 5) + (injections >= 25 ? injections / 25 : 0));
    }

    void sidewaysTheUserIsAskedToKeepOff()
    {
        Fixture fixture(ScrollAxis::Horizontal);
        fixture.Session->OnAutoScrollClicked();
        fixture.TickEvery(300, 10);
        QCOMPARE(fixture.Injected.size(), 10);
        QVERIFY(fixture.Label("TxtHint") != HandsOff);
        fixture.Tick();
        QCOMPARE(fixture.Injected.size(), 11);
        QTRY_COMPARE(fixture.Label("TxtHint"), HandsOff);
    }

    void answeredStepsGoOnAtTheInterval()
    {
        Fixture fixture;
        fixture.Session->OnAutoScrollClicked();
        for (int i = 0; i < 30; ++i) {
            fixture.Tick();
            fixture.Now += 50;
            fixture.Session->MarkAutoScrollResponse();
            fixture.Now += 70;
        }
        QVERIFY(fixture.Session->AutoScrollEnabled());
        QCOMPARE(fixture.Injected.size(), 30);
        QCOMPARE(fixture.Session->AutoScrollResponses(), 30);
        // Unanswered, the next step waits a quarter second.
        fixture.Tick();
        fixture.Now += 200;
        fixture.Tick();
        QCOMPARE(fixture.Injected.size(), 31);
        fixture.Now += 60;
        fixture.Tick();
        QCOMPARE(fixture.Injected.size(), 32);
    }

    void aPendingAlignmentHoldsAndThenStops()
    {
        Fixture fixture;
        fixture.Session->OnAutoScrollClicked();
        fixture.Session->SetAlignmentPending();
        for (int waited = 0; waited <= 3000; waited += 500) {
            fixture.Tick();
            QVERIFY(fixture.Session->AutoScrollEnabled());
            fixture.Now += 500;
        }
        fixture.Tick();
        QVERIFY(fixture.Injected.isEmpty());
        QVERIFY(!fixture.Session->AutoScrollEnabled());
        QTRY_COMPARE(fixture.Label("TxtHint"), AlignmentTimedOut);
        // A temporary hint: it goes after two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Label("TxtHint") != AlignmentTimedOut, 10000);
    }

    void theEndOfThePageSwitchesOff()
    {
        Fixture fixture;
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 240, 400);
        fixture.Session->StitchFrame({Crop(page, ScrollAxis::Vertical, 0, 200), 1});
        fixture.Session->OnAutoScrollClicked();
        for (int i = 0; i < 12; ++i)
            fixture.Session->StitchFrame({Crop(page, ScrollAxis::Vertical, 0, 200), 2 + i});
        QVERIFY(fixture.Session->EndReached());
        fixture.Tick();
        QVERIFY(!fixture.Session->AutoScrollEnabled());
        QVERIFY(fixture.Injected.isEmpty());
        QTRY_COMPARE(fixture.Session->ControlBar()->Status(), QStringLiteral("240 × 200px，滚动以开始捕获"));
        // A new click starts afresh.
        fixture.Session->OnAutoScrollClicked();
        QVERIFY(!fixture.Session->EndReached());
        fixture.Tick();
        QCOMPARE(fixture.Injected.size(), 1);
    }

    void theLimitHoldsWithoutInjecting()
    {
        NoFreeMemory();
        Fixture fixture(ScrollAxis::Vertical, LimitRegion);
        ReachTheLimit(fixture);
        fixture.Session->OnAutoScrollClicked();
        fixture.TickEvery(300, 20);
        QVERIFY(fixture.Session->AutoScrollEnabled());
        QVERIFY(fixture.Injected.isEmpty());
        QTRY_COMPARE(fixture.Label("TxtHint"), LimitNotice);
    }

    void theCursorOutsidePauses()
    {
        Fixture fixture;
        const LogWatch log;
        fixture.Session->OnAutoScrollClicked();
        fixture.Cursor = QPoint(240, 100);
        fixture.TickEvery(300, 60);
        QVERIFY(fixture.Session->AutoScrollEnabled());
        QVERIFY(fixture.Injected.isEmpty());
        const QStringList lines =
            log.Messages(QStringLiteral("INFO"))
                .filter(QStringLiteral("LongScroll.AutoScrollTick: cursor outside capture region, injection paused."));
        QCOMPARE(lines.size(), 5); // 1, 2, 3, 25, 50
        QCOMPARE(lines.first(), QStringLiteral("LongScroll.AutoScrollTick: cursor outside capture region, injection "
                                               "paused. count=1, cursor=(240,100), region={X=0,Y=0,Width=240,"
                                               "Height=200}"));
        QVERIFY(lines.last().contains(QStringLiteral("count=50,")));
        fixture.Cursor = QPoint(239, 199);
        fixture.Tick();
        QCOMPARE(fixture.Injected.size(), 1);
    }

    void anUnreadableCursorSkipsTheTick()
    {
        Fixture fixture;
        const LogWatch log;
        fixture.Session->OnAutoScrollClicked();
        fixture.Cursor.reset();
        fixture.Tick();
        QVERIFY(fixture.Injected.isEmpty());
        QVERIFY(fixture.Session->AutoScrollEnabled());
        QVERIFY(log.Contains(QStringLiteral("WARN"),
                             QStringLiteral("LongScroll.AutoScrollTick: GetCursorPos failed; no input injected.")));
    }

    void aSecondTickWhileOneRunsDoesNothing()
    {
        Fixture fixture;
        fixture.Session->OnAutoScrollClicked();
        int nested = 0;
        fixture.DuringInjection = [&] {
            ++nested;
            fixture.Now += 1000;
            fixture.Tick();
        };
        fixture.Tick();
        QCOMPARE(nested, 1);
        QCOMPARE(fixture.Injected.size(), 1);
        fixture.DuringInjection = {};
        fixture.Now += 1000;
        fixture.Tick();
        QCOMPARE(fixture.Injected.size(), 2);
    }

    void theDirectionComesFromTheLastScrollUntilFlipped_data()
    {
        QTest::addColumn<bool>("flip");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("wheel");
        QTest::newRow("from the last scroll") << false << -1 << 120;
        QTest::newRow("flipped while off") << true << 1 << -120;
    }
    void theDirectionComesFromTheLastScrollUntilFlipped()
    {
        QFETCH(bool, flip);
        QFETCH(int, direction);
        QFETCH(int, wheel);
        Fixture fixture;
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 240, 400);
        QVERIFY(fixture.Session->StartCanvas(Crop(page, ScrollAxis::Vertical, 100, 200)));
        bool covered = false;
        QVERIFY(fixture.Session->TryApplyFrameToCanvas(Crop(page, ScrollAxis::Vertical, 70, 200), -30, true, covered));
        if (flip) {
            const LogWatch log;
            fixture.Session->OnAutoScrollDirectionFlip(); // to Leading
            fixture.Session->OnAutoScrollDirectionFlip(); // back to Trailing
            QVERIFY(!fixture.Session->AutoScrollEnabled());
            QVERIFY(log.Contains(QStringLiteral("INFO"),
                                 QStringLiteral("LongScroll.AutoScrollDirectionFlip: direction=Trailing, "
                                                "running=False")));
        }
        fixture.Session->OnAutoScrollClicked();
        QCOMPARE(fixture.Session->AutoScrollDirection(), direction);
        fixture.Tick();
        QCOMPARE(fixture.Injected, (QList<QPair<quint32, int>>{{Wheel, wheel}}));
        QTRY_COMPARE(fixture.Session->ControlBar()->AutoScrollDirection(), direction);
    }

    void saveAsPausesTheTimerAndResumesIt()
    {
        Fixture fixture;
        fixture.Session->OnAutoScrollIntervalWheel(-360);
        fixture.Session->OnAutoScrollClicked();
        fixture.Timer.Changes.clear();
        bool asked = false;
        QCoro::waitFor(fixture.Session->SaveAsAsync([&]() -> QCoro::Task<std::optional<QString>> {
            asked = true;
            fixture.Tick();
            co_return std::nullopt;
        }));
        QVERIFY(asked);
        // Paused: the tick the picker fired injected nothing.
        QVERIFY(fixture.Injected.isEmpty());
        QCOMPARE(fixture.Timer.Changes, (QList<QPair<int, int>>{{-1, -1}, {130, 130}}));
        QVERIFY(fixture.Session->AutoScrollEnabled());
        fixture.Tick();
        QCOMPARE(fixture.Injected.size(), 1);
    }

    // The mouse hook's hints, from the events it is handed.

    void wheelHints_data()
    {
        QTest::addColumn<ScrollAxis>("axis");
        QTest::addColumn<quint32>("message");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("source");
        const quint32 v = MouseHookEvent::WmMouseWheel;
        const quint32 h = MouseHookEvent::WmMouseHWheel;
        QTest::newRow("toward the user") << ScrollAxis::Vertical << v << -120 << false << 1 << "VerticalWheel";
        QTest::newRow("away") << ScrollAxis::Vertical << v << 120 << false << -1 << "VerticalWheel";
        QTest::newRow("delta 0") << ScrollAxis::Vertical << v << 0 << false << 0 << "None";
        QTest::newRow("sideways right") << ScrollAxis::Horizontal << h << 120 << false << 1 << "HorizontalWheel";
        QTest::newRow("sideways left") << ScrollAxis::Horizontal << h << -120 << false << -1 << "HorizontalWheel";
        QTest::newRow("shift toward") << ScrollAxis::Horizontal << v << -120 << true << 1 << "ShiftWheel";
        QTest::newRow("plain wheel sideways") << ScrollAxis::Horizontal << v << 120 << false << -1 << "VerticalWheel";
    }
    void wheelHints()
    {
        QFETCH(ScrollAxis, axis);
        QFETCH(quint32, message);
        QFETCH(int, delta);
        QFETCH(bool, shift);
        QFETCH(int, direction);
        QFETCH(QString, source);
        Fixture fixture(axis);
        fixture.Shift = shift;
        QVERIFY(!fixture.Session->HookMouseProc(fixture.WheelEvent(message, delta)));
        QString named;
        QCOMPARE(fixture.Session->GetRecentWheelDirection(named), direction);
        QCOMPARE(named, source);
        fixture.Now += 350;
        QCOMPARE(fixture.Session->GetRecentWheelDirection(named), direction);
        fixture.Now += 1;
        QCOMPARE(fixture.Session->GetRecentWheelDirection(named), 0);
        QCOMPARE(named, QStringLiteral("None"));
    }

    void aWheelStepResetsTheIdenticalFrames()
    {
        Fixture fixture;
        const QImage page = UniformLinesPage(ScrollAxis::Vertical, 240, 400);
        for (int i = 0; i < 4; ++i)
            fixture.Session->StitchFrame({Crop(page, ScrollAxis::Vertical, 0, 200), 1 + i});
        QCOMPARE(fixture.Session->IdenticalFrames(), 3);
        MouseHookEvent injected = fixture.WheelEvent(MouseHookEvent::WmMouseWheel, -120);
        injected.Flags = MouseHookEvent::FlagInjected;
        const LogWatch log;
        fixture.Session->HookMouseProc(injected);
        QCOMPARE(fixture.Session->IdenticalFrames(), 0);
        QVERIFY(log.Contains(QStringLiteral("INFO"),
                             QStringLiteral("LegacyLongScrollSession.HookMouseProc: axis=Vertical, source=Wheel, "
                                            "injected=True, lowerIntegrityInjected=False, delta=-120, pt=(100,100), "
                                            "inside=True, max=False, total=200")));
    }

    void theHookLinesAreThinned()
    {
        Fixture fixture;
        const LogWatch log;
        for (int i = 0; i < 100; ++i)
            fixture.Session->HookMouseProc(fixture.WheelEvent(MouseHookEvent::WmMouseWheel, -120));
        // 1 to 8, 50 and 100.
        QCOMPARE(log.Messages(QStringLiteral("INFO"))
                     .filter(QStringLiteral("LegacyLongScrollSession.HookMouseProc: axis=Vertical, source=Wheel, "
                                            "injected=False"))
                     .size(),
                 10);
    }

    void scrollbarDrags_data()
    {
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<int>("direction");
        QTest::newRow("right") << QList<int>{100, 104} << 1;
        QTest::newRow("left") << QList<int>{100, 90, 97} << 1;
        QTest::newRow("left only") << QList<int>{100, 97} << -1;
        QTest::newRow("2 px steps never count") << QList<int>{100, 102, 104, 106, 108} << 0;
    }
    void scrollbarDrags()
    {
        QFETCH(QList<int>, xs);
        QFETCH(int, direction);
        Fixture fixture(ScrollAxis::Horizontal);
        // The band along the bottom: 200 - 24 .. 200 + 36.
        const int y = 190;
        fixture.Session->HookMouseProc(fixture.Mouse(MouseHookEvent::WmLButtonDown, QPoint(xs.first(), y)));
        for (const int x : xs.mid(1))
            fixture.Session->HookMouseProc(fixture.Mouse(MouseHookEvent::WmMouseMove, QPoint(x, y)));
        fixture.Session->HookMouseProc(fixture.Mouse(MouseHookEvent::WmLButtonUp, QPoint(xs.last(), y)));
        QCOMPARE(fixture.Session->GetRecentHorizontalScrollbarDragDirection(), direction);
        fixture.Now += 900;
        QCOMPARE(fixture.Session->GetRecentHorizontalScrollbarDragDirection(), direction);
        fixture.Now += 1;
        QCOMPARE(fixture.Session->GetRecentHorizontalScrollbarDragDirection(), 0);
    }

    void theBandLiesAlongTheBottomAndNeverUnderTheBar()
    {
        Fixture fixture(ScrollAxis::Horizontal);
        LegacyLongScrollSession& session = *fixture.Session;
        QVERIFY(!session.IsHorizontalScrollbarBandPoint(100, 175));
        QVERIFY(session.IsHorizontalScrollbarBandPoint(100, 176));
        QVERIFY(session.IsHorizontalScrollbarBandPoint(100, 236));
        QVERIFY(!session.IsHorizontalScrollbarBandPoint(100, 237));
        QVERIFY(session.IsHorizontalScrollbarBandPoint(-16, 200));
        QVERIFY(!session.IsHorizontalScrollbarBandPoint(-17, 200));
        QVERIFY(session.IsHorizontalScrollbarBandPoint(256, 200));
        QVERIFY(!session.IsHorizontalScrollbarBandPoint(257, 200));
        // Where the bar stands the band does not reach.
        session.PlaceControlWindow();
        const QRect bar = session.PlacedBarRect();
        QVERIFY(!bar.isEmpty());
        const QPoint onBar(std::clamp(100, bar.left(), bar.right()), std::clamp(220, bar.top(), bar.bottom()));
        QVERIFY2(onBar.y() <= 236, "the bar lies below the band");
        QVERIFY(!session.IsHorizontalScrollbarBandPoint(onBar.x(), onBar.y()));
        session.HookMouseProc(fixture.Mouse(MouseHookEvent::WmLButtonDown, onBar));
        session.HookMouseProc(fixture.Mouse(MouseHookEvent::WmMouseMove, onBar + QPoint(20, 0)));
        QCOMPARE(session.GetRecentHorizontalScrollbarDragDirection(), 0);
    }

    // The hook's own wheel block follows the limit; one that another client
    // holds already leaves the wheel free with one warning.
    void theWheelBlockFollowsTheLimit_data()
    {
        QTest::addColumn<bool>("heldElsewhere");
        QTest::newRow("free") << false;
        QTest::newRow("held elsewhere") << true;
    }
    void theWheelBlockFollowsTheLimit()
    {
        QFETCH(bool, heldElsewhere);
        std::unique_ptr<Ostrane::Platform::X11::X11WheelBlockGrab> other;
        if (heldElsewhere) {
            other = Ostrane::Platform::X11::X11WheelBlockGrab::Take(QRect(0, 0, 1, 1)).Grab;
            QVERIFY(other);
        }
        NoFreeMemory();
        Fixture fixture(ScrollAxis::Vertical, LimitRegion);
        const LogWatch log;
        fixture.Session->InstallMouseHook();
        QVERIFY(fixture.Session->IsMouseHookInstalled());
        QVERIFY(!fixture.Session->IsWheelBlocked());
        ReachTheLimit(fixture);
        const QString refused = QStringLiteral("LongScroll.MouseHook: wheel block unavailable. x11=10, axis=Vertical, "
                                               "processIntegrityMayBlockInput=False");
        if (heldElsewhere) {
            QTRY_VERIFY(log.Contains(QStringLiteral("WARN"), refused));
            QVERIFY(!fixture.Session->IsWheelBlocked());
        } else {
            QTRY_VERIFY(fixture.Session->IsWheelBlocked());
        }
        fixture.Session->UninstallMouseHook();
        QVERIFY(!fixture.Session->IsMouseHookInstalled());
        QCOMPARE(log.Messages(QStringLiteral("WARN")).filter(QStringLiteral("wheel block unavailable")).size(),
                 heldElsewhere ? 1 : 0);
        QVERIFY(log.Contains(QStringLiteral("INFO"), QStringLiteral("LongScroll.MouseHook: uninstalled=True")));
    }

    void atTheLimitTheWheelNearTheRegionIsHeldBack_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("held");
        QTest::newRow("over the region") << QPoint(100, 0) << true;
        QTest::newRow("300 px left") << QPoint(-300, 0) << true;
        QTest::newRow("300 px below") << QPoint(100, 300) << true;
        QTest::newRow("301 px below") << QPoint(100, 301) << false;
        QTest::newRow("300 px right") << QPoint(LimitRegion.width() + 300, 0) << false;
    }
    void atTheLimitTheWheelNearTheRegionIsHeldBack()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, held);
        NoFreeMemory();
        Fixture fixture(ScrollAxis::Vertical, LimitRegion);
        ReachTheLimit(fixture);
        QCOMPARE(fixture.Session->HookMouseProc(fixture.WheelEvent(MouseHookEvent::WmMouseWheel, -120, at)), held);
        // The hint is taken either way.
        QString source;
        QCOMPARE(fixture.Session->GetRecentWheelDirection(source), 1);
        if (held)
            QTRY_COMPARE(fixture.Label("TxtHint"), LimitNotice);
    }
};

QTEST_MAIN(tst_LongScrollAutoScroll)
#include "tst_LongScrollAutoScroll.moc"
