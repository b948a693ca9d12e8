#pragma once

#include <QCoroTask>

namespace Ostrane::Services {

// Background text recognition of sticker history items.
class StickerTextBackfillService
{
public:
    StickerTextBackfillService() = delete;

    // Starts the scheduled backfill; with no recognition engine in this
    // build there is nothing to recognise and it ends at once.
    static QCoro::Task<void> RunScheduledAsync();
};

} // namespace Ostrane::Services
