#pragma once

#include "core/cloudsync/CloudRevision.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <stop_token>

namespace Ostrane::Core::CloudSync {

// Housekeeping of a revision store, offered by transports besides
// ICloudRevisionTransport. stillValid answers whether the run's settings are
// still current; the work stops quietly once it answers false.
class ICloudRevisionMaintenance
{
public:
    using StillValid = std::function<bool()>;

    virtual ~ICloudRevisionMaintenance() = default;

    // Before a run reads the store.
    virtual QCoro::Task<void> PrepareAsync(StillValid stillValid, std::stop_token cancel) = 0;
    // Packs the run's revisions into one archive file and removes the files
    // it replaces.
    virtual QCoro::Task<void> CompactAsync(QList<CloudRevision> revisions, StillValid stillValid,
                                           std::stop_token cancel) = 0;
};

} // namespace Ostrane::Core::CloudSync
