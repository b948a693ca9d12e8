#pragma once

#include <QImage>
#include <QList>
#include <QString>

namespace Ostrane::Windows {

class StickerWindow;

// Whether an open sticker already shows what is about to be pinned; on a
// hit the creator reveals that sticker instead of making another. Looks at
// the stickers open at the moment of the call. UI thread only.
class StickerDedup
{
public:
    StickerDedup() = delete;

    // Opening order; closing stickers are left out.
    static QList<StickerWindow*> OpenStickers();
    // Case-sensitive; none for an empty id.
    static StickerWindow* FindSameHistory(const QString& historyId);
    // Image stickers only.
    static StickerWindow* FindSameImage(const QImage& bitmap);
    // Stickers with a text; none for an empty text.
    static StickerWindow* FindSameText(const QString& text);
    // Shows, raises and focuses the sticker and says so in a toast.
    static void Reveal(StickerWindow* sticker, const QString& reason);
    // Same size and identical 32-bit ARGB pixels, alpha included.
    static bool SamePixels(const QImage& existing, const QImage& candidate);
};

} // namespace Ostrane::Windows
