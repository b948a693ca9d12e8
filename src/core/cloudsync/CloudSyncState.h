#pragma once

namespace Ostrane::Core::CloudSync {

// Where configuration sync stands for this device; the values are fixed.
enum class CloudSyncState
{
    Disabled = 0,
    Checking = 1,
    Synced = 2,
    PendingUpload = 3,
    PendingApply = 4,
    Conflict = 5,
    Retry = 6,
    AuthenticationRequired = 7,
};

} // namespace Ostrane::Core::CloudSync
