#pragma once

namespace Ostrane::Core {

// The usage counters of the overview page.
class UsageStatistics
{
public:
    UsageStatistics() = delete;

    // Writes unsaved counters to their file at once. The counters have no
    // file in this build: they live in memory only, so nothing is unsaved.
    static void Flush();

    // Counts one screenshot for today. UI thread.
    static void RecordScreenshot();
    // Screenshots counted since the program started.
    static int ScreenshotCount();
};

} // namespace Ostrane::Core
