#pragma once

namespace Ostrane::Services {

// The session file of the stickers that were open at the last exit.
class StickerArchiveStore
{
public:
    StickerArchiveStore() = delete;

    // Writes the open stickers into the session file; called on every way
    // out of the program. Stickers have no archive form yet: nothing is
    // written, and this says so in the log.
    static void SaveActiveSession();
};

} // namespace Ostrane::Services
