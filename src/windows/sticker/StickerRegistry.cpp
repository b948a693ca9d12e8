#include "windows/sticker/StickerRegistry.h"

#include "windows/sticker/StickerWindow.h"

namespace Ostrane::Windows {
namespace {

QList<StickerWindow*>& Stickers()
{
    static QList<StickerWindow*> stickers;
    return stickers;
}

} // namespace

void StickerRegistry::Add(StickerWindow* sticker)
{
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

} // namespace Ostrane::Windows
