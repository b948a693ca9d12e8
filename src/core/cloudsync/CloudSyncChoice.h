#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Core::CloudSync {

// The user's decision on the versions offered: bound by its token to the
// state it was made in. No revision id: this device's configuration wins.
struct CloudSyncChoice
{
    QString ConflictToken;
    std::optional<QString> RevisionId;
};

} // namespace Ostrane::Core::CloudSync
