#pragma once

#include "core/cloudsync/CloudRevision.h"
#include "core/cloudsync/CloudSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Core::CloudSync {

// Every cloud version of a target, read against one local snapshot.
struct CloudSyncHistory
{
    CloudSnapshot Local;
    // Full revisions, newest first.
    QList<CloudRevision> Revisions;
    // Sorted by id.
    QStringList Heads;
    QString ChoiceToken;
};

} // namespace Ostrane::Core::CloudSync
