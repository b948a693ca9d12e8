#pragma once

#include <chrono>

namespace Ostrane::Services {

// One capture from grab to completion. What exists so far is the part the
// shell keeps for the whole process: the shared text-recognition engine,
// which is only made once a session recognises text.
class CaptureSession
{
public:
    CaptureSession() = delete;

    // Releases the shared engine when nobody asked for it during idleSpan;
    // true when it released one. No engine exists before recognition runs.
    static bool TryEvictIdleOcr(std::chrono::seconds idleSpan);

    // Disposes the shared engine at program exit; nothing when none exists.
    static void ShutdownSharedOcr();
};

} // namespace Ostrane::Services
