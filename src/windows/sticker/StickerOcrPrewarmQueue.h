#pragma once

#include <QFuture>

#include <functional>
#include <optional>

namespace Ostrane::Windows {

// The text prewarms of pinned pictures, one at a time: one that waits holds
// no picture, so a sticker closed before its turn lets its pixels go at
// once. UI thread only.
class StickerOcrPrewarmQueue
{
public:
    StickerOcrPrewarmQueue() = delete;

    // Begins the work on its turn and gives its end; none when there is
    // nothing to do any more.
    using Start = std::function<std::optional<QFuture<void>>()>;

    static void Enqueue(Start start);
    // Waiting, the running one aside.
    static int WaitingCount();
    static bool IsRunning();

private:
    static void StartNext();
};

} // namespace Ostrane::Windows
