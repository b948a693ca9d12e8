#include "platform/gestures/GlobalInputBackend.h"
#include "platform/x11/X11GlobalInputBackend.h"

#include "support/TestSupport.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <mutex>

using Ostrane::Platform::GlobalInputBackend;
using Ostrane::Platform::KeyboardHookEvent;
using Ostrane::Platform::MouseHookEvent;
using Ostrane::Platform::X11::X11GlobalInputBackend;
using Tamrix::Test::LogWatch;
using Tamrix::Test::RunXdotool;

namespace {

constexpr quint32 VkF8 = 0x77;
constexpr int WaitMs = 10'000;

class TargetWindow : public QWidget
{
public:
    QList<int> KeysPressed;
    QList<int> KeysReleased;

protected:
    void keyPressEvent(QKeyEvent* event) override { KeysPressed.append(event->key()); }
    void keyReleaseEvent(QKeyEvent* event) override { KeysReleased.append(event->key()); }
};

// Swallows every F8 press; with Block set it does not answer until Release()
// (or a generous cap), as a judge stuck in other work would.
class StallingJudge final : public GlobalInputBackend::Sink
{
public:
    bool Block = false;

    void Release()
    {
        {
            const std::lock_guard guard(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }
    bool Judged() const
    {
        const std::lock_guard guard(m_lock);
        return m_judged;
    }

    qintptr OnKeyboardEvent(int, const KeyboardHookEvent& event) override
    {
        if (event.Message != KeyboardHookEvent::WmKeyDown || event.Key != VkF8)
            return GlobalInputBackend::Pass;
        std::unique_lock guard(m_lock);
        m_judged = true;
        if (Block)
            m_changed.wait_for(guard, std::chrono::milliseconds(4 * WaitMs), [this] { return m_released; });
        return GlobalInputBackend::Swallow;
    }
    qintptr OnMouseEvent(const MouseHookEvent&) override { return GlobalInputBackend::Pass; }
    void OnPhysicalKey(quint32, bool, quint32, bool) override {}
    void OnMessage(quint32, quintptr) override {}

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
    bool m_judged = false;
};

} // namespace

class tst_X11GlobalInputBackend : public QObject
{
    Q_OBJECT

private slots:
    // A grabbed key freezes the keyboard until its verdict. One that does not
    // come in time is given up: the key goes on to the window, the keyboard
    // works again, and the log says why.
    void stalledVerdictReleasesTheKeyboard_data()
    {
        QTest::addColumn<bool>("block");
        QTest::newRow("verdict in time holds") << false;
        QTest::newRow("stalled verdict is given up") << true;
    }
    void stalledVerdictReleasesTheKeyboard()
    {
        QFETCH(bool, block);
        TargetWindow window;
        window.setGeometry(100, 100, 300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        StallingJudge judge;
        judge.Block = block;
        {
            const std::unique_ptr<GlobalInputBackend> backend = GlobalInputBackend::CreateDefault();
            backend->RunOnInputThread(
                [&] {
                    backend->SetSink(&judge);
                    QVERIFY(backend->InstallKeyboardHook(1));
                    backend->SetKeyGrabs({VkF8});
                },
                WaitMs);
            // Before the backend goes, which waits for its thread.
            const auto releaseJudge = qScopeGuard([&judge] { judge.Release(); });

            const LogWatch log;
            QVERIFY(RunXdotool({u"key"_qs, u"F8"_qs, u"a"_qs}));
            // Whatever became of F8, the next key reaches the window.
            QTRY_VERIFY_WITH_TIMEOUT(window.KeysReleased.contains(Qt::Key_A), WaitMs);
            QVERIFY(judge.Judged());
            QCOMPARE(window.KeysPressed.contains(Qt::Key_F8), block);
            QCOMPARE(log.Contains(u"WARN"_qs, u"全局按键判定超过 300 毫秒未完成"_qs), block);
        }
    }
};

QTEST_MAIN(tst_X11GlobalInputBackend)
#include "tst_X11GlobalInputBackend.moc"
