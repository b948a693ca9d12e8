#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Platform {

// Runs clipboard work on the UI thread, the only thread that may touch
// QClipboard, in attempts: attempt(n), n from 1, gives its value, or nothing to
// be tried again pauseMs(n) later with the event loop running in between (a
// claim the server refused is retried once QClipboard has handled what is
// waiting; no nested event loop, so no callback runs inside an attempt).
//
// Off the UI thread the caller waits for the end; the work is posted at input
// priority and never runs if the UI thread did not start it within timeoutMs.
// On the UI thread the first attempt runs inline; if it asks for another, the
// call returns Pending and the rest follow from the event loop, a failure among
// them logged after lateFailureText. Errors of an attempt the caller waits for
// are raised to it.
class ClipboardUiThreadCall
{
public:
    ClipboardUiThreadCall() = delete;

    enum class Outcome
    {
        Done,
        // On the UI thread: later attempts follow from the event loop.
        Pending,
        // No GUI application, or the UI thread did not start the work in time.
        NotRun
    };

    template<class T> struct Result
    {
        Outcome State = Outcome::NotRun;
        std::optional<T> Value;
    };

    template<class T>
    static Result<T> Run(std::function<std::optional<T>(int attempt)> attempt, std::function<int(int attempt)> pauseMs,
                         int timeoutMs, const QString& lateFailureText)
    {
        auto value = std::make_shared<std::optional<T>>();
        const Outcome outcome = RunAttempts(
            [attempt = std::move(attempt), value](int n) {
                *value = attempt(n);
                return value->has_value();
            },
            std::move(pauseMs), timeoutMs, lateFailureText);
        Result<T> result;
        result.State = outcome;
        if (outcome == Outcome::Done)
            result.Value = std::move(*value);
        return result;
    }

private:
    // attempt(n) is true once the work ended.
    static Outcome RunAttempts(std::function<bool(int)> attempt, std::function<int(int)> pauseMs, int timeoutMs,
                               const QString& lateFailureText);
};

} // namespace Ostrane::Platform
