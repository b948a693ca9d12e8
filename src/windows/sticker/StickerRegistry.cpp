#include "windows/sticker/StickerRegistry.h"

#include "services/sticker/StickerArchiveStore.h"
#include "windows/sticker/StickerWindow.h"

#include <QPointer>

namespace Ostrane::Windows {
namespace {

QList<StickerWindow*>& Stickers()
{
    static QList<StickerWindow*> stickers;
    return stickers;
}

std::function<void(const QString&)>& MemoryFreedHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// The session file lists the open stickers; the store cannot see windows.
Services::StickerArchiveStore::SnapshotList OpenStickerSnapshots()
{
    Services::StickerArchiveStore::SnapshotList snapshots;
    for (StickerWindow* sticker : StickerRegistry::Open()) {
        snapshots.append([guarded = QPointer<StickerWindow>(sticker)]() -> std::optional<Services::StickerArchive> {
            if (!guarded || guarded->IsClosed())
                return std::nullopt;
            guarded->EnsureHistoryRecorded();
            return guarded->BuildArchiveSnapshot();
        });
    }
    return snapshots;
}

} // namespace

void StickerRegistry::Add(StickerWindow* sticker)
{
    static const bool sourceRegistered = [] {
        Services::StickerArchiveStore::SetOpenStickerSource(&OpenStickerSnapshots);
        return true;
    }();
    (void)sourceRegistered;
    if (sticker && !Stickers().contains(sticker))
        Stickers().append(sticker);
}

void StickerRegistry::Remove(StickerWindow* sticker)
{
    Stickers().removeAll(sticker);
}

QList<StickerWindow*> StickerRegistry::All()
{
    return Stickers();
}

QList<StickerWindow*> StickerRegistry::Open()
{
    QList<StickerWindow*> open;
    for (StickerWindow* sticker : Stickers()) {
        if (!sticker->IsClosed())
            open.append(sticker);
    }
    return open;
}

void StickerRegistry::SetMemoryFreedHandler(std::function<void(const QString& reason)> handler)
{
    MemoryFreedHandler() = std::move(handler);
}

void StickerRegistry::NotifyMemoryFreed(const QString& reason)
{
    if (MemoryFreedHandler())
        MemoryFreedHandler()(reason);
}

} // namespace Ostrane::Windows
