#pragma once

#include "core/history/CaptureHistoryItem.h"

namespace Ostrane::Core::Capture {

// Background text recognition of new capture-history items.
class CaptureAutoOcrService
{
public:
    CaptureAutoOcrService() = delete;

    // Subscribed to CaptureHistoryStore::ItemRecorded at start-up. There is
    // no recognition engine in this build: the item stays unrecognised.
    static void OnItemRecorded(const CaptureHistoryItemPtr& item);
};

} // namespace Ostrane::Core::Capture
