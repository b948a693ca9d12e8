#pragma once

namespace Ostrane::Windows {

// Reopens stickers from their archives.
class StickerRestoreService
{
public:
    StickerRestoreService() = delete;

    // The stickers open at the last exit. No archive is written yet, so
    // there is never one to reopen.
    static void RestoreActiveSession();

    // The most recently closed sticker that is not open now; without one
    // it shows "没有可恢复的贴图" and opens nothing.
    static void RestoreLast();
};

} // namespace Ostrane::Windows
