#pragma once

#include "platform/messaging/UiDispatcher.h"

#include <QGuiApplication>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Ostrane::Platform {

// Runs clipboard work on the UI thread, the only thread that may touch
// QClipboard, and waits for it: inline on the UI thread, else posted at input
// priority. Empty optional when there is no GUI application or the UI thread
// did not start the work within timeoutMs; work that did not start by then
// never runs, work that started is waited for to its end. Errors of fn are
// raised here.
class ClipboardUiThreadCall
{
public:
    ClipboardUiThreadCall() = delete;

    template<class T> static std::optional<T> Run(std::function<T()> fn, int timeoutMs)
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return std::nullopt;
        if (UiDispatcher::IsUiThread())
            return fn();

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
            std::optional<T> Result;
            std::exception_ptr Error;
        };
        auto call = std::make_shared<Call>();
        const bool posted = UiDispatcher::Post(UiDispatcher::Priority::Input, [call, fn = std::move(fn)] {
            {
                const std::lock_guard guard(call->Lock);
                if (call->Now == Call::Stage::Abandoned)
                    return;
                call->Now = Call::Stage::Running;
            }
            std::optional<T> result;
            std::exception_ptr error;
            try {
                result.emplace(fn());
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard guard(call->Lock);
                call->Result = std::move(result);
                call->Error = error;
                call->Now = Call::Stage::Done;
            }
            call->Changed.notify_all();
        });
        if (!posted)
            return std::nullopt;

        std::unique_lock lock(call->Lock);
        if (!call->Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return call->Now != Call::Stage::Waiting; })) {
            call->Now = Call::Stage::Abandoned;
            return std::nullopt;
        }
        call->Changed.wait(lock, [&] { return call->Now == Call::Stage::Done; });
        if (call->Error)
            std::rethrow_exception(call->Error);
        return std::move(call->Result);
    }
};

} // namespace Ostrane::Platform
