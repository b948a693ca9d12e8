#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Services {

// The recognised text of one picture, worked out once: requests that
// overlap share one engine run, a result is kept for the picture's life, and
// a failed run keeps nothing, so the next request tries again. The state
// outlives its owner while a run is awaited. UI thread.
template<typename WordList> class SharedRecognition
{
public:
    using Start = std::function<QFuture<WordList>()>;

    const std::optional<WordList>& Result() const { return m_state->Words; }
    // Text known already (a sticker's own characters) counts as recognised.
    void SetResult(std::optional<WordList> words) { m_state->Words = std::move(words); }
    bool Running() const { return m_state->Task.has_value(); }

    // The words; start runs the engine when nothing is kept or running. An
    // engine failure reaches the caller; a cancelled run gives an empty
    // list and keeps nothing. Name start before awaiting: GCC 12 frees the
    // captures of a lambda temporary inside a co_await twice.
    QCoro::Task<WordList> Recognize(Start start);

private:
    struct State
    {
        std::optional<WordList> Words;
        std::optional<QFuture<WordList>> Task;
        quint64 TaskNumber = 0;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template<typename WordList> QCoro::Task<WordList> SharedRecognition<WordList>::Recognize(Start start)
{
    const std::shared_ptr<State> state = m_state;
    if (state->Words)
        co_return *state->Words;
    if (!state->Task) {
        state->Task = start();
        ++state->TaskNumber;
    }
    const QFuture<WordList> task = *state->Task;
    const quint64 number = state->TaskNumber;

    std::exception_ptr failure;
    try {
        const QFuture<void> finished(task);
        co_await finished; // rethrows the engine's failure
    } catch (...) {
        failure = std::current_exception();
    }
    if (state->Task && state->TaskNumber == number)
        state->Task.reset();
    if (failure)
        std::rethrow_exception(failure);
    if (task.isCanceled() || task.resultCount() == 0)
        co_return WordList{};
    WordList words = task.result();
    state->Words = words;
    co_return words;
}

} // namespace Ostrane::Services
