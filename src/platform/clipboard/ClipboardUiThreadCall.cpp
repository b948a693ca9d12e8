#include "platform/clipboard/ClipboardUiThreadCall.h"

#include "base/logging/AppLogger.h"
#include "platform/messaging/UiDispatcher.h"
#include "platform/native/InvalidOperationError.h"

#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace Ostrane::Platform {
namespace {

// What a waiting caller and the UI thread share.
struct Call
{
    std::mutex Lock;
    std::condition_variable Changed;
    enum class Stage
    {
        Waiting,
        Running,
        Done,
        Abandoned
    } Now = Stage::Waiting;
    std::exception_ptr Error;
};

// The attempts of one call on the UI thread. A chain that goes away unended
// (its posted work or timer dropped with the application) ends the call with
// an error, so a waiting caller never waits for an event loop that is gone.
// Without a caller waiting (no call), its errors are logged.
class AttemptChain
{
public:
    AttemptChain(std::shared_ptr<Call> call, std::function<bool(int)> attempt, std::function<int(int)> pauseMs,
                 QString lateFailureText)
        : m_call(std::move(call))
        , m_attempt(std::move(attempt))
        , m_pauseMs(std::move(pauseMs))
        , m_lateFailureText(std::move(lateFailureText))
    {}
    ~AttemptChain()
    {
        if (!m_ended)
            End(std::make_exception_ptr(InvalidOperationError(QStringLiteral("界面线程已退出，剪贴板操作未完成"))));
    }
    AttemptChain(const AttemptChain&) = delete;
    AttemptChain& operator=(const AttemptChain&) = delete;

    // The caller gave up before the work started: it ends unrun and unlogged.
    void Drop() { m_ended = true; }

    static void Step(const std::shared_ptr<AttemptChain>& chain, int n)
    {
        try {
            if (chain->m_attempt(n)) {
                chain->End({});
                return;
            }
        } catch (...) {
            chain->End(std::current_exception());
            return;
        }
        ScheduleAfter(chain, n);
    }

    // Attempt n + 1 once the event loop has run for pauseMs(n). The timer is the
    // application's: a quit deletes it, and with it this chain.
    static void ScheduleAfter(const std::shared_ptr<AttemptChain>& chain, int n)
    {
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, chain, n] {
            timer->deleteLater();
            Step(chain, n + 1);
        });
        timer->start(chain->m_pauseMs(n));
    }

private:
    void End(std::exception_ptr error)
    {
        m_ended = true;
        if (!m_call) {
            if (error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& failure) {
                    Core::AppLogger::Warn(m_lateFailureText + QString::fromUtf8(failure.what()));
                } catch (...) {
                    Core::AppLogger::Warn(m_lateFailureText + QStringLiteral("未知错误"));
                }
            }
            return;
        }
        {
            const std::lock_guard guard(m_call->Lock);
            m_call->Error = error;
            m_call->Now = Call::Stage::Done;
        }
        m_call->Changed.notify_all();
    }

    std::shared_ptr<Call> m_call;
    std::function<bool(int)> m_attempt;
    std::function<int(int)> m_pauseMs;
    QString m_lateFailureText;
    bool m_ended = false;
};

} // namespace

ClipboardUiThreadCall::Outcome ClipboardUiThreadCall::RunAttempts(std::function<bool(int)> attempt,
                                                                  std::function<int(int)> pauseMs, int timeoutMs,
                                                                  const QString& lateFailureText)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Outcome::NotRun;
    if (UiDispatcher::IsUiThread()) {
        if (attempt(1))
            return Outcome::Done;
        AttemptChain::ScheduleAfter(
            std::make_shared<AttemptChain>(nullptr, std::move(attempt), std::move(pauseMs), lateFailureText), 1);
        return Outcome::Pending;
    }

    auto call = std::make_shared<Call>();
    auto work =
        [call, chain = std::make_shared<AttemptChain>(call, std::move(attempt), std::move(pauseMs), lateFailureText)] {
            {
                const std::lock_guard guard(call->Lock);
                if (call->Now == Call::Stage::Abandoned) {
                    chain->Drop();
                    return;
                }
                call->Now = Call::Stage::Running;
            }
            AttemptChain::Step(chain, 1);
        };
    const bool posted = UiDispatcher::Post(UiDispatcher::Priority::Input, std::move(work));
    if (!posted)
        return Outcome::NotRun;

    std::unique_lock lock(call->Lock);
    if (!call->Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return call->Now != Call::Stage::Waiting; })) {
        call->Now = Call::Stage::Abandoned;
        return Outcome::NotRun;
    }
    call->Changed.wait(lock, [&] { return call->Now == Call::Stage::Done; });
    if (call->Error)
        std::rethrow_exception(call->Error);
    return Outcome::Done;
}

} // namespace Ostrane::Platform
