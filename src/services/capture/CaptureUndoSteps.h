#pragma once

#include <functional>

namespace Ostrane::Services {

// The overlay's undo as the annotation tools use it: one snapshot before a
// change, dropping a snapshot that turned out useless, and stepping back.
// The session binds these to its snapshot history; an empty step does
// nothing.
struct CaptureUndoSteps
{
    std::function<void()> Commit;
    std::function<void()> DiscardLatest;
    std::function<void()> Undo;
    std::function<void()> Redo;

    void CommitSnapshot() const
    {
        if (Commit)
            Commit();
    }
    void DiscardLatestSnapshot() const
    {
        if (DiscardLatest)
            DiscardLatest();
    }
    void UndoLatest() const
    {
        if (Undo)
            Undo();
    }
    void RedoLatest() const
    {
        if (Redo)
            Redo();
    }
};

} // namespace Ostrane::Services
