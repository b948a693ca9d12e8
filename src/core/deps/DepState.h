#pragma once

#include <QtGlobal>

namespace Ostrane::Core {

// The state of one downloadable component.
enum class DepState : qint32
{
    // Not installed (or its files no longer valid), nothing running.
    Absent = 0,
    // A run waits for the download slot.
    Queued = 1,
    // The run fetches the manifest or the package ZIP.
    Downloading = 2,
    // The ZIP is complete and matches; files are unpacked and hashed.
    Verifying = 3,
    Ready = 4,
    // The last run failed; the snapshot's Error says why.
    Failed = 5,
};

} // namespace Ostrane::Core
