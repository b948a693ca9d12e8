#include "windows/sticker/StickerOcrPrewarmQueue.h"

#include <QCoreApplication>
#include <QList>

namespace Ostrane::Windows {

namespace {

struct PrewarmQueue
{
    QList<StickerOcrPrewarmQueue::Start> Waiting;
    bool Running = false;
};

PrewarmQueue& Prewarms()
{
    static PrewarmQueue queue;
    return queue;
}

} // namespace

void StickerOcrPrewarmQueue::Enqueue(Start start)
{
    Prewarms().Waiting.append(std::move(start));
    StartNext();
}

int StickerOcrPrewarmQueue::WaitingCount()
{
    return static_cast<int>(Prewarms().Waiting.size());
}

bool StickerOcrPrewarmQueue::IsRunning()
{
    return Prewarms().Running;
}

void StickerOcrPrewarmQueue::StartNext()
{
    PrewarmQueue& queue = Prewarms();
    while (!queue.Running && !queue.Waiting.isEmpty()) {
        std::optional<QFuture<void>> work = queue.Waiting.takeFirst()();
        if (!work)
            continue;
        queue.Running = true;
        // Taking the future itself, this runs after a failure too.
        work->then(QCoreApplication::instance(), [](QFuture<void>) {
            Prewarms().Running = false;
            StartNext();
        });
    }
}

} // namespace Ostrane::Windows
