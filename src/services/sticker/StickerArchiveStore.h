#pragma once

namespace Ostrane::Services {

struct StickerArchive;

// The sticker archives and the session file of the stickers that were open
// at the last exit.
class StickerArchiveStore
{
public:
    StickerArchiveStore() = delete;

    // Writes the open stickers into the session file; called on every way
    // out of the program. Stickers have no archive form yet: nothing is
    // written, and this says so in the log.
    static void SaveActiveSession();

    // Writes one archive under its history id; nothing for an empty id.
    // Never throws. The archive's file form is not built yet: nothing is
    // written, and this says so in the log.
    static void TryWrite(const StickerArchive& archive);
};

} // namespace Ostrane::Services
