#include "base/logging/AppLogger.h"
#include "services/gestures/MousePrefixSession.h"

#include <QTest>

using Ostrane::Core::ActionMouseKey;
using Ostrane::Platform::ReplayInput;
using Ostrane::Services::MousePrefixSession;

namespace {

ReplayInput KeyInput(quint16 key, bool release)
{
    ReplayInput input;
    input.Type = ReplayInput::Kind::Keyboard;
    input.VirtualKey = key;
    input.Flags = release ? ReplayInput::KeyUp : 0;
    return input;
}

ActionMouseKey Caps()
{
    return {20, 0x3A, false};
}

// A session over plain state: what was posted, sent and logged.
struct Harness
{
    int Posts = 0;
    QList<QList<ReplayInput>> Sent;
    QStringList Logs;
    bool ContextSame = true;
    int SendLimit = -1;
    qint64 Now = 0;
    MousePrefixSession Session{{
        [this] { ++Posts; },
        [this](const QList<ReplayInput>& inputs) {
            Sent.append(inputs);
            return SendLimit < 0 ? int(inputs.size()) : std::min(SendLimit, int(inputs.size()));
        },
        [this] { return ContextSame; },
        [this](const QString& text) { Logs.append(text); },
        [this] { return Now; },
    }};

    // Flushes and acknowledges every sent input, as the hooks would.
    void FlushAndAcknowledge()
    {
        Session.Flush();
        for (const ReplayInput& input : Sent.last())
            Session.ObserveReplay(input.IsRelease());
    }
};

QList<quint16> Keys(const QList<ReplayInput>& inputs)
{
    QList<quint16> keys;
    for (const ReplayInput& input : inputs)
        keys.append(input.IsRelease() ? quint16(input.VirtualKey | 0x8000) : input.VirtualKey);
    return keys;
}

constexpr quint16 Up = 0x8000;

} // namespace

class tst_MousePrefixSession : public QObject
{
    Q_OBJECT

private slots:
    void markerIsDrawnInItsRange()
    {
        Harness h;
        QVERIFY(h.Session.Marker() >= 0x20000000 && h.Session.Marker() < 0x7FFFFFFF);
    }

    void loneKeyReplaysPressAndReleaseInOneBatch()
    {
        Harness h;
        QVERIFY(h.Session.Begin(Caps(), KeyInput(20, false)));
        QVERIFY(h.Session.NeedsHook());
        QVERIFY(h.Session.Keyboard(Caps(), true, KeyInput(20, true)));
        QCOMPARE(h.Posts, 1);
        h.FlushAndAcknowledge();
        QCOMPARE(h.Sent.size(), 1);
        QCOMPARE(Keys(h.Sent[0]), (QList<quint16>{20, 20 | Up}));
        QCOMPARE(h.Sent[0][0].Extra, h.Session.Marker());
        QVERIFY(!h.Session.NeedsHook());
        QVERIFY(h.Logs.isEmpty());
    }

    void otherKeyReplaysPrefixThenKey()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        QVERIFY(h.Session.Keyboard({0x41, 0x1E, false}, false, KeyInput(0x41, false)));
        h.FlushAndAcknowledge();
        QCOMPARE(Keys(h.Sent[0]), (QList<quint16>{20, 0x41}));
        // The key is still held: the session waits for its release.
        QVERIFY(h.Session.NeedsHook());
        QVERIFY(!h.Session.Keyboard(Caps(), true, KeyInput(20, true)));
        QVERIFY(!h.Session.NeedsHook());
    }

    void repeatsAreHeldUntilSixtyFour()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        for (int i = 1; i < MousePrefixSession::PendingLimit - 1; ++i)
            h.Session.Keyboard(Caps(), false, KeyInput(20, false));
        QCOMPARE(h.Posts, 0);
        h.Session.Keyboard(Caps(), false, KeyInput(20, false));
        QCOMPARE(h.Posts, 1);
        h.FlushAndAcknowledge();
        QCOMPARE(h.Sent[0].size(), MousePrefixSession::PendingLimit);
        // Later repeats reach the program directly.
        QVERIFY(!h.Session.Keyboard(Caps(), false, KeyInput(20, false)));
    }

    void contextChangeDropsThePrefix_data()
    {
        QTest::addColumn<bool>("atRelease");
        QTest::newRow("before the release") << false;
        QTest::newRow("at the flush") << true;
    }
    void contextChangeDropsThePrefix()
    {
        QFETCH(bool, atRelease);
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        if (!atRelease) {
            h.ContextSame = false;
            QVERIFY(h.Session.Keyboard(Caps(), true, KeyInput(20, true)));
            QCOMPARE(h.Logs, QStringList{QStringLiteral("引导键上下文变化：停止补发原键，本次原功能未恢复")});
        } else {
            h.Session.Keyboard(Caps(), true, KeyInput(20, true));
            h.ContextSame = false;
            h.Session.Flush();
            QCOMPARE(h.Logs, QStringList{QStringLiteral("引导键补发前上下文变化，停止交付；未交付原功能未恢复")});
            QVERIFY(h.Session.IsStopped());
        }
        QVERIFY(h.Sent.isEmpty());
        QVERIFY(!h.Session.NeedsHook());
    }

    void partialSendPairsEveryPressWithARelease()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        h.Session.Keyboard({0x41, 0, false}, false, KeyInput(0x41, false));
        h.SendLimit = 1;
        h.Session.Flush();
        QCOMPARE(h.Sent.size(), 2);
        QCOMPARE(Keys(h.Sent[1]), (QList<quint16>{20 | Up}));
        QCOMPARE(h.Sent[1][0].Extra, h.Session.Marker());
        QCOMPARE(h.Logs.size(), 1);
        QCOMPARE(h.Logs[0], QStringLiteral("引导键补发失败：插入 1/2，停止本次入口"));
        QVERIFY(h.Session.IsStopped());
        QVERIFY(!h.Session.Begin(Caps(), KeyInput(20, false)));
    }

    void unacknowledgedBatchTimesOut()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        h.Session.Keyboard(Caps(), true, KeyInput(20, true));
        h.Session.Flush();
        h.Session.ObserveReplay(false);
        h.Now = 500;
        h.Session.Tick();
        QVERIFY(!h.Session.IsStopped());
        h.Now = 501;
        h.Session.Tick();
        QVERIFY(h.Session.IsStopped());
        QCOMPARE(h.Logs.last(),
                 QStringLiteral("引导键补发确认超时，尚待 1 个事件；停止本次入口，交付状态未知，不自动重发"));
        QVERIFY(!h.Session.IsDraining());
    }

    void pressDeliveredIntoAnotherContextStopsTheSession()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        h.Session.Keyboard({0x41, 0, false}, false, KeyInput(0x41, false));
        h.Session.Flush();
        h.ContextSame = false;
        QVERIFY(!h.Session.ObserveReplay(false));
        QVERIFY(!h.Session.ObserveReplay(false));
        QVERIFY(h.Session.IsStopped());
        QVERIFY(h.Logs.last().startsWith(QStringLiteral("引导键实际交付时上下文变化")));
        // Both presses got their compensating releases.
        QCOMPARE(Keys(h.Sent.last()).size(), 2);
    }

    void queueIsBounded()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        h.Session.Keyboard(Caps(), true, KeyInput(20, true));
        for (int i = 0; i < MousePrefixSession::QueueLimit - 2; ++i)
            QVERIFY(h.Session.Keyboard({0x41, 0, false}, i % 2 == 1, KeyInput(0x41, i % 2 == 1)));
        QVERIFY(!h.Session.IsStopped());
        h.Session.Keyboard({0x41, 0, false}, false, KeyInput(0x41, false));
        QVERIFY(h.Session.IsStopped());
        QCOMPARE(h.Logs.last(), QStringLiteral("引导键补发队列超限，停止本次入口；未交付事件已中断"));
    }

    void unobservedReleaseAbandonsThePrefix()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        QVERIFY(!h.Session.ReleaseUnobservedKey(0x41));
        QVERIFY(h.Session.ReleaseUnobservedKey(20));
        QVERIFY(!h.Session.NeedsHook());
        QVERIFY(h.Sent.isEmpty());
        QCOMPARE(h.Logs, QStringList{QStringLiteral("引导键输入周期中断：取消未交付候选，不凭旧状态补造按下")});
    }

    void abandonedPrefixSwallowsItsKeyUntilReleased()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        QVERIFY(h.Session.CanClaimKeyboard());
        h.Session.Abandon();
        QVERIFY(h.Session.Keyboard(Caps(), false, KeyInput(20, false)));
        QVERIFY(h.Session.Keyboard(Caps(), true, KeyInput(20, true)));
        QVERIFY(!h.Session.NeedsHook());
        QVERIFY(h.Sent.isEmpty());
    }

    void modifierJoinsOnlyOnce()
    {
        Harness h;
        h.Session.Begin(Caps(), KeyInput(20, false));
        QVERIFY(h.Session.AddModifier({162, 0x1D, false}, KeyInput(162, false)));
        QVERIFY(!h.Session.AddModifier({162, 0x1D, false}, KeyInput(162, false)));
        QCOMPARE(h.Session.HeldModifiers(), 0x10002u);
        QCOMPARE(h.Session.Pending().size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_MousePrefixSession)
#include "tst_MousePrefixSession.moc"
