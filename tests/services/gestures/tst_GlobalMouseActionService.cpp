#include "FakeInputBackend.h"
#include "services/gestures/GlobalMouseActionService.h"

#include "TestActions.h"
#include "support/TestSupport.h"

#include <QTest>

#include <atomic>

using Ostrane::Core::ActionDefinition;
using Ostrane::Platform::GlobalInputBackend;
using Ostrane::Platform::KeyboardPeerStartupMonitor;
using Ostrane::Services::GlobalMouseActionService;
using Tamrix::Test::FakeInputBackend;

using Tamrix::Test::ChordAction;
using Tamrix::Test::MouseAction;

namespace {

constexpr quint32 Ctrl = 0x2;
constexpr quint32 Alt = 0x1;
constexpr quint32 CapsBit = 0x10000;
constexpr quint32 CapsLock = 20;
constexpr quint32 Escape = 27;
constexpr quint32 KeyX = 0x58;
constexpr quint32 KeyY = 0x59;
constexpr quint32 KeyA = 0x41;
constexpr quint32 LeftCtrl = 162;
constexpr quint32 LeftAlt = 164;

using Delivered = FakeInputBackend::Delivered;

// One service over a fake input system, with what it dispatched.
struct Rig
{
    FakeInputBackend* Input = nullptr;
    QStringList Fired;
    QList<GlobalMouseActionService::Gesture> Gestures;
    bool Allow = true;
    // Read by the monitor's own poll thread too.
    std::atomic<bool> PeerRunning = false;
    std::atomic<qint64> PeerClock = 0;
    KeyboardPeerStartupMonitor* Monitor = nullptr;
    std::unique_ptr<GlobalMouseActionService> Service;

    explicit Rig(const QList<ActionDefinition>& actions)
    {
        auto backend = std::make_unique<FakeInputBackend>();
        Input = backend.get();
        auto monitor = std::make_unique<KeyboardPeerStartupMonitor>(
            [this] { return PeerRunning ? QList<qint64>{77} : QList<qint64>{}; }, [this] { return PeerClock.load(); });
        Monitor = monitor.get();
        GlobalMouseActionService::Callbacks callbacks;
        callbacks.DispatchMouse = [this](const ActionDefinition& action, const GlobalMouseActionService::Gesture& g) {
            Fired.append(action.Id);
            Gestures.append(g);
        };
        callbacks.CanDispatchMouse = [this](const ActionDefinition&) { return Allow; };
        Service = std::make_unique<GlobalMouseActionService>(callbacks, std::move(backend), std::move(monitor));
        Service->Configure(actions);
    }
};

} // namespace

class tst_GlobalMouseActionService : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_log = {}; }

    // ---- mouse bindings

    void ctrlClickFiresOnceAndSwallowsBoth()
    {
        Rig rig({MouseAction(u"shot"_qs, Ctrl)});
        QVERIFY(rig.Input->MouseHook);
        QCOMPARE(rig.Input->Buttons.size(), 1);
        rig.Input->KeysDown.insert(LeftCtrl);
        QCOMPARE(rig.Input->LeftDown({50, 50}), 1);
        QVERIFY(rig.Fired.isEmpty());
        QCOMPARE(rig.Input->Move({52, 53}), 0);
        QCOMPARE(rig.Input->LeftUp({52, 53}), 1);
        QCOMPARE(rig.Fired, QStringList{u"shot"_qs});
        QVERIFY(rig.Input->App.isEmpty());
        QVERIFY(!rig.Service->HasPendingBinding());
    }

    void clickTurnsIntoNothing_data()
    {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("fires");
        QTest::newRow("moved 4") << QPoint(104, 100) << false << true;
        QTest::newRow("moved 5") << QPoint(105, 100) << false << false;
        QTest::newRow("cancelled by Escape") << QPoint(100, 100) << true << false;
    }
    void clickTurnsIntoNothing()
    {
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, cancel);
        QFETCH(bool, fires);
        Rig rig({MouseAction(u"shot"_qs, Ctrl)});
        rig.Input->KeysDown.insert(LeftCtrl);
        rig.Input->LeftDown({100, 100});
        rig.Input->Move(releaseAt);
        if (cancel) {
            QVERIFY(rig.Input->Keys.contains(Escape));
            QCOMPARE(rig.Input->Key(Escape, false), 1);
            QCOMPARE(rig.Input->Key(Escape, true), 1);
        }
        QCOMPARE(rig.Input->LeftUp(releaseAt), 1);
        QCOMPARE(rig.Fired.size(), fires ? 1 : 0);
        QVERIFY(rig.Input->App.isEmpty());
        QVERIFY(!rig.Input->Keys.contains(Escape));
    }

    void dragHandsOverALiveGesture()
    {
        Rig rig({MouseAction(u"drag"_qs, Alt, 1, ActionDefinition::TriggerDrag)});
        rig.Input->KeysDown.insert(LeftAlt);
        rig.Input->LeftDown({10, 10});
        QCOMPARE(rig.Fired, QStringList{u"drag"_qs});
        const auto gesture = rig.Gestures.first();
        QVERIFY(gesture);
        // Alt held at the press: its later release must not open a menu.
        QCOMPARE(rig.Input->SentOther.size(), 2);
        QCOMPARE(rig.Input->SentOther[0].VirtualKey, GlobalMouseActionService::MenuMaskKey);
        rig.Input->Move({40, 30});
        QCOMPARE(gesture->Read().Current, QPoint(40, 30));
        QVERIFY(gesture->Read().Moved);
        QVERIFY(!gesture->Read().Released);
        rig.Input->LeftUp({41, 31});
        QVERIFY(gesture->Read().Released);
        QCOMPARE(rig.Fired.size(), 1);
        // The release of Alt is masked again, once.
        QCOMPARE(rig.Input->Key(LeftAlt, true), 0);
        QCOMPARE(rig.Input->SentOther.size(), 4);
        rig.Input->Tap(LeftAlt);
        QCOMPARE(rig.Input->SentOther.size(), 4);
    }

    void noStart_data()
    {
        QTest::addColumn<int>("otherButton");
        QTest::addColumn<bool>("overOwnWindow");
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("starts");
        QTest::newRow("plain") << 0 << false << false << true << true;
        QTest::newRow("right button held") << 2 << false << false << true << false;
        QTest::newRow("over own window") << 0 << true << false << true << false;
        QTest::newRow("over the exempt window") << 0 << true << true << true << true;
        QTest::newRow("owner refuses") << 0 << false << false << false << false;
    }
    void noStart()
    {
        QFETCH(int, otherButton);
        QFETCH(bool, overOwnWindow);
        QFETCH(bool, exempt);
        QFETCH(bool, allowed);
        QFETCH(bool, starts);
        Rig rig({MouseAction(u"shot"_qs, Ctrl)});
        rig.Allow = allowed;
        if (otherButton != 0)
            rig.Input->ButtonsDown.insert(otherButton);
        if (overOwnWindow)
            rig.Input->Pids[rig.Input->Foreground] = rig.Input->OwnPid;
        if (exempt)
            rig.Service->SetExemptWindow(rig.Input->Foreground);
        rig.Input->KeysDown.insert(LeftCtrl);
        QCOMPARE(rig.Input->LeftDown({1, 1}), starts ? 1 : 0);
        QCOMPARE(rig.Input->LeftUp({1, 1}), starts ? 1 : 0);
        QCOMPARE(rig.Fired.size(), starts ? 1 : 0);
    }

    void otherButtonsAndMovesPassDuringAGesture()
    {
        Rig rig({MouseAction(u"shot"_qs, Ctrl)});
        rig.Input->KeysDown.insert(LeftCtrl);
        rig.Input->LeftDown({1, 1});
        QCOMPARE(rig.Input->Move({3, 3}), 0);
        QCOMPARE(rig.Input->Mouse(FakeInputBackend::MouseEvent::WmRButtonDown, {3, 3}, 2, true), 0);
        QCOMPARE(rig.Input->Mouse(FakeInputBackend::MouseEvent::WmRButtonUp, {3, 3}, 2, false), 0);
        QCOMPARE(rig.Input->App, (QList<Delivered>{{-2, false}, {-2, true}}));
    }

    void pausingCancelsAndRefuses()
    {
        Rig rig({MouseAction(u"shot"_qs, Ctrl)});
        rig.Input->KeysDown.insert(LeftCtrl);
        rig.Input->LeftDown({1, 1});
        rig.Service->SetRecordingPaused(true);
        rig.Input->LeftUp({1, 1});
        QVERIFY(rig.Fired.isEmpty());
        QCOMPARE(rig.Input->LeftDown({1, 1}), 0);
        rig.Service->SetRecordingPaused(false);
        QCOMPARE(rig.Input->LeftDown({1, 1}), 1);
    }

    void configureSkipsConflicts()
    {
        ActionDefinition prefixed = MouseAction(u"prefixed"_qs, 0);
        prefixed.MousePrefixKey = {KeyA, 0, false};
        const QList<ActionDefinition> actions{
            MouseAction(u"first"_qs, Ctrl),
            MouseAction(u"twin"_qs, Ctrl),
            ChordAction(u"plainA"_qs, 0, KeyA),
            prefixed,
            ChordAction(u"chord"_qs, CapsBit, KeyX),
            ChordAction(u"chordAgain"_qs, CapsBit, KeyX),
            ChordAction(u"plainCaps"_qs, 0, CapsLock),
            ChordAction(u"capsY"_qs, CapsBit, KeyY),
        };
        Rig rig(actions);
        QCOMPARE(rig.Service->MouseBindings().size(), 1);
        QCOMPARE(rig.Service->MouseBindings()[0].Id, u"first"_qs);
        // The plain CapsLock hotkey would fire whenever CapsLock leads a chord.
        QCOMPARE(rig.Service->LeadKeyBindings().size(), 0);
        const QStringList logs = NewLogs();
        QVERIFY(logs.contains(u"全局鼠标组合重复，跳过动作「twin」"_qs));
        QVERIFY(logs.contains(u"引导键与动作热键冲突，跳过鼠标入口「prefixed」"_qs));
        QVERIFY(logs.contains(u"附加辅助键与已有键盘热键冲突，跳过动作「chord」"_qs));
    }

    void hooksFollowTheBindings()
    {
        Rig rig({});
        QVERIFY(!rig.Input->MouseHook);
        QVERIFY(rig.Input->KeyboardHooks.isEmpty());
        rig.Service->Configure({ChordAction(u"x"_qs, CapsBit, KeyX)});
        QVERIFY(rig.Input->MouseHook);
        QCOMPARE(rig.Input->KeyboardHooks.size(), 1);
        QVERIFY(rig.Input->Timers.contains(GlobalMouseActionService::TimerId));
        QCOMPARE(rig.Input->Keys, QList<quint32>{CapsLock});
        rig.Service->Configure({});
        QVERIFY(!rig.Input->MouseHook);
        QVERIFY(rig.Input->KeyboardHooks.isEmpty());
        QVERIFY(rig.Input->Timers.isEmpty());
    }

    // ---- lead keys

    void loneLeadKeyKeepsItsEffect()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        QCOMPARE(rig.Input->Key(CapsLock, false), 1);
        QCOMPARE(rig.Input->Key(CapsLock, true), 1);
        QVERIFY(rig.Input->App.isEmpty());
        rig.Input->Pump();
        QCOMPARE(rig.Input->Batches.size(), 1);
        QCOMPARE(rig.Input->App, (QList<Delivered>{{int(CapsLock), false}, {int(CapsLock), true}}));
        QVERIFY(rig.Fired.isEmpty());
        QVERIFY(!rig.Service->Session().NeedsHook());
    }

    void chordFiresAndSwallowsItsKeys()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Input->Key(CapsLock, false);
        QCOMPARE(rig.Input->Key(KeyX, false), 1);
        QCOMPARE(rig.Input->Key(KeyX, false), 1);
        QCOMPARE(rig.Input->Key(KeyX, true), 1);
        QCOMPARE(rig.Input->Key(CapsLock, true), 1);
        rig.Input->Pump();
        QCOMPARE(rig.Fired, QStringList{u"x"_qs});
        QVERIFY(rig.Input->Batches.isEmpty());
        QVERIFY(rig.Input->App.isEmpty());
    }

    void keysAfterTheLeadKeyReplayInOrder_data()
    {
        QTest::addColumn<QList<ActionDefinition>>("actions");
        QTest::addColumn<QList<quint32>>("typed");
        QTest::addColumn<QStringList>("fired");
        QTest::addColumn<QList<Delivered>>("delivered");
        const QList<ActionDefinition> capsX{ChordAction(u"x"_qs, CapsBit, KeyX)};
        const QList<ActionDefinition> capsCtrlX{ChordAction(u"cx"_qs, CapsBit | Ctrl, KeyX)};
        QTest::newRow("other key") << capsX << QList<quint32>{CapsLock, KeyA} << QStringList{}
                                   << QList<Delivered>{{int(CapsLock), false}, {int(KeyA), false}};
        QTest::newRow("Ctrl joins a chord that has it")
            << capsCtrlX << QList<quint32>{CapsLock, LeftCtrl, KeyX} << QStringList{u"cx"_qs} << QList<Delivered>{};
        QTest::newRow("Ctrl ends a prefix without it")
            << capsX << QList<quint32>{CapsLock, LeftCtrl} << QStringList{}
            << QList<Delivered>{{int(CapsLock), false}, {int(LeftCtrl), false}};
        QTest::newRow("repeat starts no second prefix")
            << capsX << QList<quint32>{CapsLock, CapsLock, KeyA} << QStringList{}
            << QList<Delivered>{{int(CapsLock), false}, {int(CapsLock), false}, {int(KeyA), false}};
    }
    void keysAfterTheLeadKeyReplayInOrder()
    {
        QFETCH(QList<ActionDefinition>, actions);
        QFETCH(QList<quint32>, typed);
        QFETCH(QStringList, fired);
        QFETCH(QList<Delivered>, delivered);
        Rig rig(actions);
        for (const quint32 key : typed)
            rig.Input->Key(key, false);
        rig.Input->Pump();
        QCOMPARE(rig.Fired, fired);
        QCOMPARE(rig.Input->App, delivered);
    }

    void contextChangeWhileHeldDeliversNothing()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Input->Key(CapsLock, false);
        rig.Input->CurrentContext.Foreground = 200;
        rig.Input->Tick();
        rig.Input->Key(CapsLock, true);
        rig.Input->Pump();
        QVERIFY(rig.Input->Batches.isEmpty());
        QVERIFY(NewLogs().contains(u"引导键等待期间上下文变化：本次原功能未恢复"_qs));
    }

    void unreplayableTargetPassesTheKey()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Input->Replayable = false;
        QCOMPARE(rig.Input->Key(CapsLock, false), 0);
        QCOMPARE(rig.Input->Key(CapsLock, true), 0);
        QCOMPARE(rig.Input->App.size(), 2);
    }

    void chordIntoOwnWindowDoesNotFire()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Input->Pids[rig.Input->Foreground] = rig.Input->OwnPid;
        QCOMPARE(rig.Input->Key(CapsLock, false), 0);
        QCOMPARE(rig.Input->Key(KeyX, false), 0);
        QVERIFY(rig.Fired.isEmpty());
    }

    void mousePrefixKeyIsConsumedByTheClick()
    {
        ActionDefinition prefixed = MouseAction(u"p"_qs, 0);
        prefixed.MousePrefixKey = {KeyA, 0, false};
        Rig rig({prefixed});
        QVERIFY(rig.Input->Keys.contains(KeyA));
        QCOMPARE(rig.Input->Key(KeyA, false), 1);
        QCOMPARE(rig.Input->LeftDown({5, 5}), 1);
        QCOMPARE(rig.Input->LeftUp({5, 5}), 1);
        QCOMPARE(rig.Input->Key(KeyA, true), 1);
        rig.Input->Pump();
        QCOMPARE(rig.Fired, QStringList{u"p"_qs});
        QVERIFY(rig.Input->Batches.isEmpty());
        // Alone, the prefix key types as usual.
        rig.Input->Tap(KeyA);
        rig.Input->Pump();
        QCOMPARE(rig.Input->App, (QList<Delivered>{{int(KeyA), false}, {int(KeyA), true}}));
    }

    // ---- the peer launcher

    void peerTakesItsOwnChord()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        // The peer's hook takes CapsLock+Y for itself.
        rig.Input->NextHook = [](const FakeInputBackend::KeyEvent& event) { return event.Key == KeyY ? 1 : 0; };
        rig.Input->Key(CapsLock, false);
        QCOMPARE(rig.Input->Key(KeyY, false), 1);
        rig.Input->Key(KeyY, true);
        rig.Input->Key(CapsLock, true);
        rig.Input->Pump();
        QVERIFY(rig.Fired.isEmpty());
        QVERIFY(rig.Input->Batches.isEmpty());
    }

    void peerStartReinstallsTheHookOnce()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        QCOMPARE(rig.Service->KeyboardHookGeneration(), 1);
        // A peer starts; the monitor's next poll sees it.
        rig.PeerRunning = true;
        QTRY_VERIFY(rig.Monitor->ReadyRequest(KeyboardPeerStartupMonitor::SettleMs) != 0);
        rig.PeerClock = KeyboardPeerStartupMonitor::SettleMs;
        rig.Input->Key(CapsLock, false);
        rig.Input->Tick();
        QCOMPARE(rig.Service->KeyboardHookGeneration(), 2);
        QCOMPARE(rig.Input->KeyboardHooks, QSet<int>{2});
        QVERIFY(NewLogs().contains(u"检测到 Velonta 新实例：已刷新一次键盘监听（保留在途输入）"_qs));
        // The prefix goes on over the new hook.
        QCOMPARE(rig.Input->Key(KeyX, false), 1);
        QCOMPARE(rig.Fired, QStringList{u"x"_qs});
        rig.Input->Tick();
        QCOMPARE(rig.Service->KeyboardHookGeneration(), 2);
    }

    void peerReinstallWaitsWhilePaused()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Service->SetRecordingPaused(true);
        // A peer starts; the monitor's next poll sees it.
        rig.PeerRunning = true;
        QTRY_VERIFY(rig.Monitor->ReadyRequest(KeyboardPeerStartupMonitor::SettleMs) != 0);
        rig.PeerClock = KeyboardPeerStartupMonitor::SettleMs;
        rig.Input->Tick();
        rig.Input->Tick();
        QCOMPARE(rig.Service->KeyboardHookGeneration(), 1);
        QCOMPARE(NewLogs().count(u"检测到 Velonta 新实例，等待刷新键盘监听：正在录制快捷键"_qs), 1);
        rig.Service->SetRecordingPaused(false);
        rig.Input->Tick();
        QCOMPARE(rig.Service->KeyboardHookGeneration(), 2);
    }

    void peerRestoresAfterOwnChordAreSwallowed()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Input->NextHook = [](const FakeInputBackend::KeyEvent&) { return 1; };
        rig.Input->Key(CapsLock, false);
        rig.Input->Key(KeyX, false);
        rig.Input->Key(KeyX, true);
        rig.Input->Key(CapsLock, true);
        QCOMPARE(rig.Fired, QStringList{u"x"_qs});
        QVERIFY(rig.Service->HasSharedTail());
        // The peer restores what it swallowed, marked with its own value.
        QCOMPARE(rig.Input->Key(CapsLock, false, GlobalMouseActionService::PeerMarker), 1);
        QCOMPARE(rig.Input->Key(KeyX, false, GlobalMouseActionService::PeerMarker), 1);
        QCOMPARE(rig.Input->Key(KeyX, true, GlobalMouseActionService::PeerMarker), 1);
        QCOMPARE(rig.Input->Key(CapsLock, true, GlobalMouseActionService::PeerMarker), 1);
        rig.Input->Tick(600);
        QVERIFY(!rig.Service->HasSharedTail());
        QVERIFY(rig.Input->App.isEmpty());
    }

    void listenerSeesTheLeadKeyThePeerTook()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        QVERIFY(rig.Input->Listener);
        // The peer swallowed CapsLock before this hook saw it.
        rig.Input->Physical(CapsLock, false);
        rig.Input->Physical(KeyX, false);
        QCOMPARE(rig.Input->Key(KeyX, false), 1);
        QCOMPARE(rig.Fired, QStringList{u"x"_qs});
        rig.Input->Physical(KeyX, true);
        rig.Input->Physical(CapsLock, true);
        QCOMPARE(rig.Fired.size(), 1);
    }

    void chordTheHookNeverSawFiresAtItsRelease()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Input->Physical(CapsLock, false);
        rig.Input->Physical(KeyX, false);
        QVERIFY(rig.Fired.isEmpty());
        rig.Input->Physical(KeyX, true);
        QCOMPARE(rig.Fired, QStringList{u"x"_qs});
        QVERIFY(rig.Service->HasSharedTail());
    }

    void listenerAndHookSeeTheSameKeys()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        QVERIFY(rig.Input->Listener);
        // Alone, CapsLock still replays.
        rig.Input->PhysicalAndHook(CapsLock, false);
        rig.Input->PhysicalAndHook(CapsLock, true);
        rig.Input->Pump();
        QCOMPARE(rig.Input->App, (QList<Delivered>{{int(CapsLock), false}, {int(CapsLock), true}}));
        // A chord fires once, through the hook.
        rig.Input->PhysicalAndHook(CapsLock, false);
        QCOMPARE(rig.Input->PhysicalAndHook(KeyX, false), 1);
        QCOMPARE(rig.Input->PhysicalAndHook(KeyX, true), 1);
        QCOMPARE(rig.Input->PhysicalAndHook(CapsLock, true), 1);
        rig.Input->Tick();
        QCOMPARE(rig.Fired, QStringList{u"x"_qs});
        QCOMPARE(rig.Input->App.size(), 2);
    }

    void listenerIsOffInOwnWindows()
    {
        Rig rig({ChordAction(u"x"_qs, CapsBit, KeyX)});
        rig.Input->Pids[rig.Input->Foreground] = rig.Input->OwnPid;
        rig.Input->Tick();
        QVERIFY(!rig.Input->Listener);
        rig.Input->Physical(CapsLock, false);
        rig.Input->Physical(KeyX, false);
        rig.Input->Physical(KeyX, true);
        QVERIFY(rig.Fired.isEmpty());
    }

    void disposeRemovesEverything()
    {
        Rig rig({MouseAction(u"shot"_qs, Ctrl), ChordAction(u"x"_qs, CapsBit, KeyX)});
        // A held lead key: its press is held back, the session's timer runs.
        QCOMPARE(rig.Input->Key(CapsLock, false), qintptr(1));
        QVERIFY(rig.Input->MouseHook);
        QVERIFY(!rig.Input->KeyboardHooks.isEmpty());
        QVERIFY(!rig.Input->Timers.isEmpty());
        QVERIFY(!rig.Input->Buttons.isEmpty());
        QVERIFY(!rig.Input->Keys.isEmpty());

        struct Left
        {
            bool Destroyed = false;
            bool MouseHook = true;
            QSet<int> KeyboardHooks;
            QSet<quintptr> Timers;
            QList<GlobalInputBackend::ButtonGrab> Buttons;
            QList<quint32> Keys;
            bool Listener = true;
            bool WholeKeyboard = true;
            bool Sink = true;
            QList<FakeInputBackend::Input> Replayed;
        } left;
        rig.Input->OnDestroyed = [&left](const FakeInputBackend& input) {
            left = {true,
                    input.MouseHook,
                    input.KeyboardHooks,
                    input.Timers,
                    input.Buttons,
                    input.Keys,
                    input.Listener,
                    input.WholeKeyboard,
                    input.TheSink != nullptr,
                    input.AllReplayed()};
        };
        rig.Service->Dispose();
        rig.Service->Dispose();

        QVERIFY(left.Destroyed);
        QVERIFY(!left.MouseHook);
        QCOMPARE(left.KeyboardHooks, QSet<int>());
        QCOMPARE(left.Timers, QSet<quintptr>());
        QVERIFY(left.Buttons.isEmpty());
        QVERIFY(left.Keys.isEmpty());
        QVERIFY(!left.Listener);
        QVERIFY(!left.WholeKeyboard);
        QVERIFY(!left.Sink);
        // The held-back press went on to the program, once, and nothing else waits.
        QCOMPARE(left.Replayed.size(), 1);
        QCOMPARE(left.Replayed.first().VirtualKey, quint32(CapsLock));
        QVERIFY(!left.Replayed.first().IsRelease());
    }

private:
    QStringList NewLogs() const { return m_log.Messages(); }
    Tamrix::Test::LogWatch m_log;
};

QTEST_GUILESS_MAIN(tst_GlobalMouseActionService)
#include "tst_GlobalMouseActionService.moc"
