#pragma once

#include <QObject>

#include <array>
#include <deque>
#include <functional>

namespace Ostrane::Platform {

// Work for the UI thread (the thread of the QCoreApplication), run from its
// event loop. Work of a higher priority runs before work of a lower one that
// is still waiting; work of one priority runs in the order posted. One item
// runs per event, so input and painting go on between items. Any thread may
// post; an item that throws is logged and the next one runs.
class UiDispatcher final : public QObject
{
    Q_OBJECT

public:
    // Highest first, as the program's start-up order relies on: sticker
    // restore (Loaded) before the command line's script (Default) before
    // forwarded input, and the capture warm-up and memory clean-up last.
    // Render follows Loaded: a window placed once it has loaded is placed
    // again once it has painted.
    enum class Priority
    {
        Loaded,
        Render,
        Default,
        Input,
        Background,
        ApplicationIdle,
    };

    // False, and fn dropped, when there is no application (not yet or no
    // longer) or no fn.
    static bool Post(Priority priority, std::function<void()> fn);
    static bool IsUiThread();

protected:
    bool event(QEvent* event) override;

private:
    UiDispatcher() = default;

    static constexpr size_t PriorityCount = 6;
    static UiDispatcher* InstanceLocked();
    void RunNext();

    std::array<std::deque<std::function<void()>>, PriorityCount> m_queues;
};

} // namespace Ostrane::Platform
