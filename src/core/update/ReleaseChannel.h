#pragma once

#include "core/net/HttpClient.h"

#include <QUrl>

#include <chrono>

namespace Ostrane::Core {

// The way to the maker's update and component servers. Their addresses are
// built in rather than settings, so that neither a synced configuration nor
// a restored backup can change where executables and libraries come from.
class ReleaseChannel
{
public:
    ReleaseChannel() = delete;

    // Each ends with "/": a file's address is the base followed by its name.
    static QUrl UpdateBase();
    static QUrl ComponentBase();

    // https, or http to a loopback host.
    static bool IsAllowedAddress(const QUrl& url);

    // A GET without headers of its own that follows redirects only to https,
    // within that time-out. Throws std::invalid_argument for an address that
    // is not allowed.
    static Net::HttpRequest CreateRequest(const QUrl& url, std::chrono::milliseconds timeout);
    // The base followed by the name escaped as one URI segment.
    static QUrl FileUrl(const QUrl& base, const QString& name);

    // Points both bases elsewhere, for tests against loopback servers; empty
    // addresses restore the built-in ones. Refuses an address not allowed.
    static void SetBasesForTesting(const QUrl& update, const QUrl& component);
};

} // namespace Ostrane::Core
