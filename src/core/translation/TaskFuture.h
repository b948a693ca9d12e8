#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <type_traits>

namespace Ostrane::Core {

namespace Detail {

template<typename T> QCoro::Task<void> CompleteFromTask(QCoro::Task<T> task, std::shared_ptr<QPromise<T>> promise)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            promise->addResult(co_await task);
        }
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

} // namespace Detail

// A started task as a future: its result, or the error it ended with.
template<typename T> QFuture<T> ToFuture(QCoro::Task<T> task)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    Detail::CompleteFromTask<T>(std::move(task), promise);
    return future;
}

} // namespace Ostrane::Core
