#pragma once

#include "base/util/OperationCanceledError.h"
#include "core/ai/StopDeadline.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QList>
#include <QMutex>
#include <QPromise>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace Tamrix::Test {

// A wait that ends only when the test fires it. A wait given up after the
// clock is gone (its service stopped it as the test ended) still finds the
// list it was kept in.
class ManualClock
{
public:
    Ostrane::Core::StopDeadline::Delay AsDelay()
    {
        return [state = m_state](std::chrono::milliseconds span, std::stop_token stop) {
            return Wait(state, span, std::move(stop));
        };
    }

    QList<std::chrono::milliseconds> Pending() const
    {
        QMutexLocker lock(&m_state->Mutex);
        QList<std::chrono::milliseconds> spans;
        for (const Waiting& waiting : m_state->Waits)
            spans << waiting.Span;
        return spans;
    }

    // Ends the oldest pending wait of that span.
    bool Fire(std::chrono::milliseconds span)
    {
        std::function<void()> finish;
        {
            QMutexLocker lock(&m_state->Mutex);
            for (qsizetype i = 0; i < m_state->Waits.size(); ++i) {
                if (m_state->Waits.at(i).Span == span) {
                    finish = m_state->Waits.takeAt(i).Finish;
                    break;
                }
            }
        }
        if (!finish)
            return false;
        finish();
        return true;
    }

private:
    struct Waiting
    {
        std::chrono::milliseconds Span;
        std::function<void()> Finish;
        std::shared_ptr<int> Id;
    };
    struct State
    {
        mutable QMutex Mutex;
        QList<Waiting> Waits;
    };

    // Holds the state itself: it resumes after the clock may be gone.
    static QCoro::Task<void> Wait(std::shared_ptr<State> state, std::chrono::milliseconds span, std::stop_token stop)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        auto done = std::make_shared<std::atomic_bool>(false);
        const auto finish = [promise, done] {
            if (!done->exchange(true))
                promise->finish();
        };
        auto id = std::make_shared<int>(0);
        {
            QMutexLocker lock(&state->Mutex);
            state->Waits.append({span, finish, id});
        }
        QFuture<void> waited = promise->future();
        {
            const std::stop_callback onStop(stop, finish);
            co_await waited;
        }
        {
            QMutexLocker lock(&state->Mutex);
            state->Waits.removeIf([&](const Waiting& waiting) { return waiting.Id == id; });
        }
        if (stop.stop_requested())
            throw Ostrane::Core::OperationCanceledError();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Tamrix::Test
