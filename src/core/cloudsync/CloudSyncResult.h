#pragma once

#include <QString>

namespace Ostrane::Core::CloudSync {

// The outcome of a manual cloud operation, shown by the settings page; such
// operations never throw to it.
struct CloudSyncResult
{
    bool Succeeded = false;
    // The user's text of a failure; empty on success.
    QString Message;
    // The payload of a success, such as a downloaded envelope.
    QString Content;
    // A new sign-in or other credentials are needed.
    bool AuthRequired = false;
    // The cloud holds no legacy configuration file yet.
    bool RemoteMissing = false;
    // An import of an envelope older than version 2, without actions and shortcuts.
    bool LegacyEnvelope = false;
    // An import rewrote at least one of the three other files.
    bool SidecarsRestored = false;

    static CloudSyncResult Success(const QString& content = QString())
    {
        CloudSyncResult result;
        result.Succeeded = true;
        result.Content = content;
        return result;
    }
    static CloudSyncResult Fail(const QString& message, bool authRequired = false, bool remoteMissing = false)
    {
        CloudSyncResult result;
        result.Message = message;
        result.AuthRequired = authRequired;
        result.RemoteMissing = remoteMissing;
        return result;
    }
};

} // namespace Ostrane::Core::CloudSync
