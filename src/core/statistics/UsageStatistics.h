#pragma once

namespace Ostrane::Core {

// The usage counters of the overview page.
class UsageStatistics
{
public:
    UsageStatistics() = delete;

    // Writes unsaved counters to their file at once. Nothing counts usage
    // in this build, so nothing is ever unsaved.
    static void Flush();
};

} // namespace Ostrane::Core
