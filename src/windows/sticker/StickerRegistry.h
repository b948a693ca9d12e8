#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace Ostrane::Windows {

class StickerWindow;

// Every sticker window that exists, in the order they were made: the window
// list that duplicate detection, the session and click-through walk. A
// closed sticker stays listed until it is deleted; Open() leaves it out.
// UI thread only.
class StickerRegistry
{
public:
    StickerRegistry() = delete;

    static void Add(StickerWindow* sticker);
    static void Remove(StickerWindow* sticker);
    static QList<StickerWindow*> All();
    // Those whose closed flag is off.
    static QList<StickerWindow*> Open();

    // Told when a sticker's work has let go of large memory: after it has
    // closed and dropped its pictures ("StickerClosed").
    static void SetMemoryFreedHandler(std::function<void(const QString& reason)> handler);
    static void NotifyMemoryFreed(const QString& reason);
};

} // namespace Ostrane::Windows
