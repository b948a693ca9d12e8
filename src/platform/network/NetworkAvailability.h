#pragma once

#include <QObject>

namespace Ostrane::Platform {

// Tells when the system's network becomes reachable again, from the
// toolkit's network information backend (NetworkManager or GLib here).
// Without a backend it stays silent. Tests make it report by hand.
class NetworkAvailability : public QObject
{
    Q_OBJECT

public:
    // listenToSystem false: only ReportReachable speaks.
    explicit NetworkAvailability(bool listenToSystem = true, QObject* parent = nullptr);

    // As the backend does when the network came back.
    void ReportReachable() { emit BecameAvailable(); }

signals:
    void BecameAvailable();
};

} // namespace Ostrane::Platform
