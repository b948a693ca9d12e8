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

// A wait that ends only when the test fires it.
class ManualClock
{
public:
    Ostrane::Core::StopDeadline::Delay AsDelay()
    {
        return [this](std::chrono::milliseconds span, std::stop_token stop) { return Wait(span, std::move(stop)); };
    }

    QList<std::chrono::milliseconds> Pending() const
    {
        QMutexLocker lock(&m_mutex);
        QList<std::chrono::milliseconds> spans;
        for (const Waiting& waiting : m_waits)
            spans << waiting.Span;
        return spans;
    }

    // Ends the oldest pending wait of that span.
    bool Fire(std::chrono::milliseconds span)
    {
        std::function<void()> finish;
        {
            QMutexLocker lock(&m_mutex);
            for (qsizetype i = 0; i < m_waits.size(); ++i) {
                if (m_waits.at(i).Span == span) {
                    finish = m_waits.takeAt(i).Finish;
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

    QCoro::Task<void> Wait(std::chrono::milliseconds span, std::stop_token stop)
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
            QMutexLocker lock(&m_mutex);
            m_waits.append({span, finish, id});
        }
        QFuture<void> waited = promise->future();
        {
            const std::stop_callback onStop(stop, finish);
            co_await waited;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_waits.removeIf([&](const Waiting& waiting) { return waiting.Id == id; });
        }
        if (stop.stop_requested())
            throw Ostrane::Core::OperationCanceledError();
    }

    mutable QMutex m_mutex;
    QList<Waiting> m_waits;
};

} // namespace Tamrix::Test
