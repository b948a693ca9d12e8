#pragma once

#include <QString>

namespace Ostrane::Core::CloudSync {

// The Google account as the settings page shows it.
struct GoogleDriveStatus
{
    // A refresh token is stored.
    bool SignedIn = false;
    QString Email;
    QString Avatar;
    // Of the manually transferred configuration file.
    QString FileId;
    // Unix milliseconds of the last manual transfer; 0 = never.
    qint64 LastSync = 0;
};

} // namespace Ostrane::Core::CloudSync
