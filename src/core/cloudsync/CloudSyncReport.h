#pragma once

#include "base/util/UtcTimestamp.h"
#include "core/cloudsync/CloudRevision.h"
#include "core/cloudsync/CloudSyncState.h"

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core::CloudSync {

// The outcome of a sync run as the user sees it.
struct CloudSyncReport
{
    CloudSyncState State = CloudSyncState::Disabled;
    QString Message;
    std::optional<UtcTimestamp> LastSuccess;
    // The competing heads of a conflict; none otherwise.
    std::optional<QList<CloudRevision>> Choices;
    // Empty unless State is Conflict.
    QString ConflictToken;
};

} // namespace Ostrane::Core::CloudSync
