#pragma once

#include "core/cloudsync/CloudSyncResult.h"
#include "core/net/HttpClient.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

namespace Ostrane::Core::CloudSync {

// The time limits of the manual WebDAV requests.
struct WebDavSyncLimits
{
    std::chrono::milliseconds Test{10000};
    std::chrono::milliseconds Transfer{30000};
};

// The small WebDAV client of the manual cloud buttons: tests the folder,
// uploads the configuration envelope as one file and downloads it back.
// Knows nothing of revisions. Never throws to its caller; every answer is a
// CloudSyncResult. Requests go through the shared client.
class WebDavSyncService
{
public:
    using Limits = WebDavSyncLimits;
    static constexpr qint64 MaxDownloadBytes = 20 * 1024 * 1024;

    WebDavSyncService(const QString& baseUrl, QString userName, QString password, Limits limits = {});

    QCoro::Task<CloudSyncResult> TestConnectionAsync() const;
    QCoro::Task<CloudSyncResult> UploadAsync(QString json, QString fileName) const;
    QCoro::Task<CloudSyncResult> DownloadAsync(QString fileName) const;

    const QString& BaseUrl() const { return m_baseUrl; }
    // The folder, one "/", and the name with every reserved character escaped.
    QUrl GetFileUrl(const QString& fileName) const;

private:
    Net::HttpRequest CreateRequest(const QByteArray& method, const QUrl& address) const;

    QString m_baseUrl;
    QString m_userName;
    QString m_password;
    Limits m_limits;
};

} // namespace Ostrane::Core::CloudSync
