#pragma once

namespace Ostrane::Core {

// The temporary folders of recordings.
class TempSpace
{
public:
    TempSpace() = delete;

    // Deletes recording folders older than 24 hours. Recordings make no
    // temporary folders in this build, so there is nothing to sweep.
    static void SweepOnStartup();
};

} // namespace Ostrane::Core
