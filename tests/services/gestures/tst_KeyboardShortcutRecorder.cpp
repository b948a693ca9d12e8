#include "FakeInputBackend.h"
#include "platform/native/InvalidOperationError.h"
#include "services/gestures/KeyboardShortcutRecorder.h"

#include <QTest>

using Ostrane::Services::KeyboardShortcutRecorder;
using Tamrix::Test::FakeInputBackend;

namespace {

using Chord = std::pair<quint32, quint32>;

constexpr quint32 Ctrl = 162;
constexpr quint32 Shift = 160;
constexpr quint32 CapsLock = 20;
constexpr quint32 Escape = 27;
constexpr quint32 KeyA = 65;
constexpr quint32 KeyK = 75;
constexpr quint32 F5 = 116;
constexpr quint64 Marker = 0x7A31;

QList<Chord> Only(quint32 modifiers, quint32 key)
{
    return {{modifiers, key}};
}

struct Recording
{
    FakeInputBackend* Input = nullptr;
    QList<Chord> Finished;
    int Rejections = 0;
    std::shared_ptr<KeyboardShortcutRecorder> Recorder;

    explicit Recording(QSet<quint32> downAtStart = {}, quint64 marker = 0, bool capsLock = false)
    {
        auto backend = std::make_unique<FakeInputBackend>();
        Input = backend.get();
        Input->KeysDown = downAtStart;
        Input->CapsLock = capsLock;
        Recorder = KeyboardShortcutRecorder::Start(
            Input->Foreground,
            [this](quint32 modifiers, quint32 key) {
                Finished.append({modifiers, key});
            },
            [this] { ++Rejections; }, marker, std::move(backend));
    }

    // Down, then up in the same order.
    void Type(const QList<quint32>& keys)
    {
        for (const quint32 key : keys)
            QCOMPARE(Input->Key(key, false), 1);
        for (const quint32 key : keys)
            QCOMPARE(Input->Key(key, true), 1);
    }

    bool Released() const
    {
        return !Input->WholeKeyboard && Input->KeyboardHooks.isEmpty() &&
               !Input->Timers.contains(KeyboardShortcutRecorder::TimerId) && Input->TheSink == nullptr;
    }
};

} // namespace

class tst_KeyboardShortcutRecorder : public QObject
{
    Q_OBJECT

private slots:
    void chordIsReportedOnceAllKeysAreUp()
    {
        Recording r;
        QVERIFY(r.Input->WholeKeyboard);
        QVERIFY(r.Input->Timers.contains(KeyboardShortcutRecorder::TimerId));
        QCOMPARE(r.Input->Key(Ctrl, false), 1);
        QCOMPARE(r.Input->Key(Shift, false), 1);
        QCOMPARE(r.Input->Key(KeyK, false), 1);
        QCOMPARE(r.Input->Key(KeyK, true), 1);
        QCOMPARE(r.Input->Key(Ctrl, true), 1);
        QVERIFY(r.Finished.isEmpty());
        QCOMPARE(r.Input->Key(Shift, true), 1);
        QCOMPARE(r.Finished, Only(6, KeyK));
        QVERIFY(r.Released());
        QVERIFY(r.Input->App.isEmpty());
        // Spent: nothing more is reported.
        r.Recorder->Dispose();
        QCOMPARE(r.Finished.size(), 1);
    }

    void refusedChordIsToldAndRecordingGoesOn()
    {
        Recording r;
        r.Type({KeyA});
        QCOMPARE(r.Rejections, 1);
        QVERIFY(r.Finished.isEmpty());
        QVERIFY(r.Input->WholeKeyboard);
        r.Type({F5});
        QCOMPARE(r.Finished, Only(0, F5));
        QCOMPARE(r.Rejections, 1);
    }

    void keyboardIsTakenOnceHeldKeysAreUp_data()
    {
        QTest::addColumn<bool>("releaseSeen");
        QTest::newRow("its release is seen") << true;
        QTest::newRow("only the key state tells") << false;
    }
    void keyboardIsTakenOnceHeldKeysAreUp()
    {
        QFETCH(bool, releaseSeen);
        // Ctrl still down from the click that started the recording.
        Recording r({17, Ctrl});
        QVERIFY(!r.Input->WholeKeyboard);
        QCOMPARE(r.Input->Key(Ctrl, false), 0);
        QCOMPARE(r.Input->Key(KeyA, false), 0);
        QCOMPARE(r.Input->Key(KeyA, true), 0);
        if (releaseSeen) {
            QCOMPARE(r.Input->Key(Ctrl, true), 0);
        } else {
            r.Input->KeysDown.remove(Ctrl);
            r.Input->KeysDown.remove(17);
            r.Input->Tick();
        }
        QVERIFY(r.Input->WholeKeyboard);
        QCOMPARE(r.Rejections, 0);
        r.Type({Ctrl, KeyK});
        QCOMPARE(r.Finished, Only(2, KeyK));
    }

    void foregroundChangeCancels_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("seen at the next key") << true;
        QTest::newRow("seen at the next tick") << false;
    }
    void foregroundChangeCancels()
    {
        QFETCH(bool, byKey);
        Recording r;
        r.Input->Foreground = 555;
        if (byKey)
            QCOMPARE(r.Input->Key(F5, false), 0);
        else
            r.Input->Tick();
        QCOMPARE(r.Finished, Only(0, 0));
        QVERIFY(r.Released());
    }

    void drainEndsWhenKeysAreUpOrThreeSecondsLater_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("releaseInTime");
        QTest::newRow("Escape, released") << true << true;
        QTest::newRow("Escape, never released") << true << false;
        QTest::newRow("another window, released") << false << true;
        QTest::newRow("another window, never released") << false << false;
    }
    void drainEndsWhenKeysAreUpOrThreeSecondsLater()
    {
        QFETCH(bool, escape);
        QFETCH(bool, releaseInTime);
        Recording r;
        QCOMPARE(r.Input->Key(Ctrl, false), 1);
        if (escape) {
            QCOMPARE(r.Input->Key(Escape, false), 1);
        } else {
            r.Input->Foreground = 555;
            r.Input->Tick();
        }
        QVERIFY(!r.Recorder->IsActive());
        QCOMPARE(KeyboardShortcutRecorder::DrainingCount(), 1);
        // New presses are not the recorder's any more.
        QCOMPARE(r.Input->Key(KeyA, false), 0);
        if (releaseInTime) {
            if (escape)
                QCOMPARE(r.Input->Key(Escape, true), 1);
            QVERIFY(r.Finished.isEmpty());
            QCOMPARE(r.Input->Key(Ctrl, true), 1);
        } else {
            r.Input->Tick(KeyboardShortcutRecorder::DrainLimitMs);
            QVERIFY(r.Finished.isEmpty());
            r.Input->Tick(1);
        }
        QCOMPARE(r.Finished, Only(0, 0));
        QVERIFY(r.Released());
        QCOMPARE(KeyboardShortcutRecorder::DrainingCount(), 0);
    }

    void heldResultEndsThreeSecondsAfterTheLastKey()
    {
        Recording r;
        QCOMPARE(r.Input->Key(Ctrl, false), 1);
        QCOMPARE(r.Input->Key(KeyK, false), 1);
        QCOMPARE(r.Input->Key(KeyK, true), 1);
        // Ctrl's release never comes; a repeat of it still counts as a key.
        r.Input->Tick(2000);
        QCOMPARE(r.Input->Key(Ctrl, false), 1);
        r.Input->Tick(KeyboardShortcutRecorder::DrainLimitMs);
        QVERIFY(r.Finished.isEmpty());
        QVERIFY(r.Input->WholeKeyboard);
        r.Input->Tick(1);
        QCOMPARE(r.Finished, Only(2, KeyK));
        QVERIFY(r.Released());
    }

    void capsLockIsPutBack_data()
    {
        QTest::addColumn<bool>("lockedAtStart");
        QTest::addColumn<bool>("pressedWhileWaiting");
        QTest::newRow("off") << false << false;
        QTest::newRow("on") << true << false;
        // Before the keyboard was taken, the toggle was the user's.
        QTest::newRow("toggled before the recording began") << false << true;
    }
    void capsLockIsPutBack()
    {
        QFETCH(bool, lockedAtStart);
        QFETCH(bool, pressedWhileWaiting);
        Recording r(pressedWhileWaiting ? QSet<quint32>{Ctrl} : QSet<quint32>{}, 0, lockedAtStart);
        if (pressedWhileWaiting) {
            QCOMPARE(r.Input->Tap(CapsLock), 0);
            QCOMPARE(r.Input->Key(Ctrl, true), 0);
        }
        r.Type({CapsLock, KeyA});
        QCOMPARE(r.Finished, Only(0x10000, KeyA));
        QCOMPARE(r.Input->CapsLock, lockedAtStart != pressedWhileWaiting);
    }

    void markerChoosesTheKeys_data()
    {
        QTest::addColumn<quint64>("marker");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<qint64>("extra");
        QTest::addColumn<bool>("read");
        QTest::newRow("no marker: physical keys") << quint64(0) << false << qint64(0) << true;
        QTest::newRow("no marker: sent keys are ignored") << quint64(0) << true << qint64(0) << false;
        QTest::newRow("no marker: marked sent keys too") << quint64(0) << true << qint64(Marker) << false;
        QTest::newRow("marker: keys sent with it") << Marker << true << qint64(Marker) << true;
        QTest::newRow("marker: whatever the flags say") << Marker << false << qint64(Marker) << true;
        QTest::newRow("marker: physical keys are ignored") << Marker << false << qint64(0) << false;
        QTest::newRow("marker: other senders' keys too") << Marker << true << qint64(Marker + 1) << false;
    }
    void markerChoosesTheKeys()
    {
        QFETCH(quint64, marker);
        QFETCH(bool, sent);
        QFETCH(qint64, extra);
        QFETCH(bool, read);
        Recording r({}, marker);
        const quint32 flags = sent ? FakeInputBackend::KeyEvent::FlagInjected : 0;
        QCOMPARE(r.Input->Key(F5, false, extra, 0, flags), read ? 1 : 0);
        QCOMPARE(r.Input->Key(F5, true, extra, 0, flags), read ? 1 : 0);
        r.Recorder->Dispose();
        QCOMPARE(r.Finished, (read ? Only(0, F5) : Only(0, 0)));
    }

    void disposeCancelsOnce()
    {
        Recording r;
        r.Recorder->Dispose();
        QCOMPARE(r.Finished, Only(0, 0));
        QVERIFY(r.Released());
        r.Recorder->Dispose();
        QCOMPARE(r.Finished.size(), 1);
    }

    void failedStartCleansUpAndThrows_data()
    {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("no hook") << false;
        QTest::newRow("input thread never starts") << true;
    }
    void failedStartCleansUpAndThrows()
    {
        QFETCH(bool, stalled);
        auto backend = std::make_unique<FakeInputBackend>();
        backend->FailKeyboardHook = !stalled;
        backend->Stalled = stalled;
        bool destroyed = false;
        bool clean = false;
        backend->OnDestroyed = [&](const FakeInputBackend& input) {
            destroyed = true;
            clean = input.TheSink == nullptr && input.KeyboardHooks.isEmpty() && input.Timers.isEmpty() &&
                    !input.WholeKeyboard;
        };
        int calls = 0;
        const auto start = [&] {
            KeyboardShortcutRecorder::Start(
                100, [&](quint32, quint32) { ++calls; }, [&] { ++calls; }, 0, std::move(backend));
        };
        if (stalled)
            QVERIFY_THROWS_EXCEPTION(Ostrane::Platform::TimeoutError, start());
        else
            QVERIFY_THROWS_EXCEPTION(Ostrane::Platform::InvalidOperationError, start());
        QVERIFY(destroyed);
        QVERIFY(clean);
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(tst_KeyboardShortcutRecorder)
#include "tst_KeyboardShortcutRecorder.moc"
