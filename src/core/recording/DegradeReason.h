#pragma once

namespace Ostrane::Core {

// Why a running recording goes on in a reduced way.
enum class DegradeReason
{
    MicLost = 0,
    SystemAudioLost = 1,
    DiskLow = 2,
    ScreenLocked = 3,
    CaptureStalled = 4,
    EngineFallback = 5,
};

} // namespace Ostrane::Core
