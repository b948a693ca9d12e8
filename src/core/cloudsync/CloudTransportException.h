#pragma once

#include "core/cloudsync/CloudSyncErrors.h"

#include <QString>

#include <optional>

namespace Ostrane::Core::CloudSync {

// A failed exchange with a cloud storage service. The message is the user's;
// the automatic sync reads the flags.
class CloudTransportException : public CloudIoError
{
public:
    CloudTransportException(const QString& message, bool needsReconnect, std::optional<int> statusCode = std::nullopt,
                            std::optional<QString> reason = std::nullopt)
        : CloudIoError(message.toStdString())
        , m_needsReconnect(needsReconnect)
        , m_statusCode(statusCode)
        , m_reason(std::move(reason))
    {}

    QString Message() const { return QString::fromUtf8(what()); }
    // The account must be connected again before syncing goes on.
    bool NeedsReconnect() const { return m_needsReconnect; }
    // Of the failed response; none when no response was involved.
    const std::optional<int>& StatusCode() const { return m_statusCode; }
    // "insufficientPermissions", "insufficientFilePermissions" or
    // "quotaExceeded", for the log.
    const std::optional<QString>& Reason() const { return m_reason; }

private:
    bool m_needsReconnect;
    std::optional<int> m_statusCode;
    std::optional<QString> m_reason;
};

} // namespace Ostrane::Core::CloudSync
