#pragma once

#include "core/cloudsync/CloudRemoteFile.h"
#include "core/cloudsync/CloudRevision.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <stop_token>

namespace Ostrane::Core::CloudSync {

// The revision store of one sync target, made for one sync run or one
// history read. Every failure leaves it as an exception; the transport's own
// are CloudTransportException and CloudRequestTimeoutException.
class ICloudRevisionTransport
{
public:
    virtual ~ICloudRevisionTransport() = default;

    // Identity of the target, fixed at construction; the engine files its
    // local store under a digest of it.
    virtual QString Scope() const = 0;
    // Every revision file, archives already expanded into the revisions they
    // hold; in no particular order.
    virtual QCoro::Task<QList<CloudRemoteFile>> ListAsync(std::stop_token cancel) = 0;
    // The revision JSON of a file that ListAsync returned.
    virtual QCoro::Task<QString> ReadAsync(CloudRemoteFile file, std::stop_token cancel) = 0;
    // Stores the revision as a new file, never over an existing one, and
    // checks it by reading it back.
    virtual QCoro::Task<void> CreateAsync(CloudRevision revision, std::stop_token cancel) = 0;
    // The legacy single configuration file; none when the target has none.
    virtual QCoro::Task<std::optional<QString>> ReadLegacyAsync(std::stop_token cancel) = 0;
};

} // namespace Ostrane::Core::CloudSync
