#include "FakeInputBackend.h"
#include "services/gestures/MousePrefixRecorder.h"

#include <QTest>

using Ostrane::Core::ActionMouseKey;
using Ostrane::Services::MousePrefixRecorder;
using Tamrix::Test::FakeInputBackend;

namespace {

constexpr quint32 KeyA = 0x41;
constexpr quint32 KeyB = 0x42;
constexpr quint32 Shift = 160;

struct Recording
{
    FakeInputBackend* Input = nullptr;
    QList<ActionMouseKey> Results;
    std::shared_ptr<MousePrefixRecorder> Recorder;

    explicit Recording(QSet<quint32> downAtStart = {})
    {
        auto backend = std::make_unique<FakeInputBackend>();
        Input = backend.get();
        Input->KeysDown = downAtStart;
        Recorder = MousePrefixRecorder::Start(
            Input->Foreground, [this](const ActionMouseKey& key) { Results.append(key); }, std::move(backend));
    }
};

} // namespace

class tst_MousePrefixRecorder : public QObject
{
    Q_OBJECT

private slots:
    void firstKeyReportedWhenAllAreUp()
    {
        Recording r;
        QVERIFY(r.Input->WholeKeyboard);
        QCOMPARE(r.Input->Key(Shift, false), 1);
        QCOMPARE(r.Input->Key(KeyA, false), 1);
        QCOMPARE(r.Input->Key(KeyA, false), 1);
        QCOMPARE(r.Input->Key(Shift, true), 1);
        QVERIFY(r.Results.isEmpty());
        QCOMPARE(r.Input->Key(KeyA, true), 1);
        QCOMPARE(r.Results.size(), 1);
        QCOMPARE(r.Results[0].VirtualKey, Shift);
        QVERIFY(!r.Input->WholeKeyboard);
        QVERIFY(!r.Input->Timers.contains(MousePrefixRecorder::TimerId));
    }

    void keysDownAtStartAreIgnoredUntilReleased()
    {
        Recording r({KeyB});
        QCOMPARE(r.Input->Key(KeyB, false), 0);
        QCOMPARE(r.Input->Key(KeyB, true), 0);
        QCOMPARE(r.Input->Key(KeyB, false), 1);
        QCOMPARE(r.Input->Key(KeyB, true), 1);
        QCOMPARE(r.Results.size(), 1);
        QCOMPARE(r.Results[0].VirtualKey, KeyB);
    }

    void foregroundChangeCancels_data()
    {
        QTest::addColumn<bool>("holding");
        QTest::addColumn<bool>("releaseInTime");
        QTest::newRow("nothing held") << false << false;
        QTest::newRow("held, then released") << true << true;
        QTest::newRow("held past three seconds") << true << false;
    }
    void foregroundChangeCancels()
    {
        QFETCH(bool, holding);
        QFETCH(bool, releaseInTime);
        Recording r;
        if (holding)
            r.Input->Key(KeyA, false);
        r.Input->Foreground = 555;
        r.Input->Tick();
        if (holding) {
            QVERIFY(r.Results.isEmpty());
            QCOMPARE(MousePrefixRecorder::DrainingCount(), 1);
            if (releaseInTime) {
                QCOMPARE(r.Input->Key(KeyA, true), 1);
            } else {
                r.Input->Tick(MousePrefixRecorder::DrainLimitMs);
                QVERIFY(r.Results.isEmpty());
                r.Input->Tick(1);
            }
        }
        QCOMPARE(r.Results.size(), 1);
        QVERIFY(r.Results[0].IsEmpty());
        QTRY_COMPARE(MousePrefixRecorder::DrainingCount(), 0);
    }

    void disposeCancelsOnce()
    {
        Recording r;
        r.Recorder->Dispose();
        r.Recorder->Dispose();
        QCOMPARE(r.Results.size(), 1);
        QVERIFY(r.Results[0].IsEmpty());
    }

    void withoutItsHookItStaysSilent()
    {
        auto backend = std::make_unique<FakeInputBackend>();
        backend->FailKeyboardHook = true;
        FakeInputBackend* input = backend.get();
        QList<ActionMouseKey> results;
        auto recorder = MousePrefixRecorder::Start(
            input->Foreground, [&](const ActionMouseKey& key) { results.append(key); }, std::move(backend));
        QVERIFY(!input->WholeKeyboard);
        recorder->Dispose();
        QCOMPARE(results.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_MousePrefixRecorder)
#include "tst_MousePrefixRecorder.moc"
