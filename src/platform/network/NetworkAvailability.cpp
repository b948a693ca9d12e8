#include "platform/network/NetworkAvailability.h"

#include "base/logging/AppLogger.h"

#include <QNetworkInformation>

namespace Ostrane::Platform {

NetworkAvailability::NetworkAvailability(bool listenToSystem, QObject* parent)
    : QObject(parent)
{
    if (!listenToSystem)
        return;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        Core::AppLogger::Debug(QStringLiteral("NetworkAvailability: 没有可用的网络状态后端"));
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Online)
                    emit BecameAvailable();
            });
}

} // namespace Ostrane::Platform
