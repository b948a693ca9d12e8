#pragma once

#include <QString>

namespace Ostrane::Core::Capture {

// Background text recognition of new capture-history items.
class CaptureAutoOcrService
{
public:
    CaptureAutoOcrService() = delete;

    // Subscribed to CaptureHistoryStore::ItemRecorded at start-up. There is
    // no recognition engine in this build: the item stays unrecognised.
    static void OnItemRecorded(const QString& itemId);
};

} // namespace Ostrane::Core::Capture
