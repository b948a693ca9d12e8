#pragma once

#include <QString>

#include <functional>

namespace Ostrane::Core::Capture {

// Where the selection history keeps its text: the CaptureRectHistory
// setting. Read gives the stored text; Write stores a new text and saves
// the settings, throwing std::exception on failure.
struct CaptureRectHistoryStore
{
    std::function<QString()> Read;
    std::function<void(const QString&)> Write;

    // The setting of the program's current settings, saved on every write.
    static CaptureRectHistoryStore OfCurrentSettings();
};

} // namespace Ostrane::Core::Capture
