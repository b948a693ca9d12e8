#pragma once

#include "core/cloudsync/CloudRevisionArchive.h"
#include "core/cloudsync/ICloudRevisionMaintenance.h"
#include "core/cloudsync/ICloudRevisionTransport.h"
#include "core/net/HttpClient.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stop_token>

namespace Ostrane::Core::CloudSync {

// One file of a Drive listing.
struct DriveEntry
{
    // Key: the Drive file id; RevisionId: its "revision" property (empty for
    // folders and the legacy file); IsArchive: its "kind" is "archive".
    CloudRemoteFile File;
    QStringList Parents;

    friend bool operator==(const DriveEntry&, const DriveEntry&) = default;
};

// Keeps the configuration revisions as files of the user's Google Drive,
// through Drive v3 with a bearer token. Revision files are found by their
// "appProperties", wherever they lie; new ones go into the one sync folder,
// and PrepareAsync moves stray ones there. Uploads always create new files:
// nothing is ever overwritten. One per sync run; one task at a time.
class GoogleDriveRevisionTransport : public ICloudRevisionTransport, public ICloudRevisionMaintenance
{
public:
    using TokenSource = std::function<QCoro::Task<QString>(std::stop_token cancel)>;

    static constexpr QStringView LegacyName = u"Tamrix-config-v1.json";

    // Throws CloudTransportException (reconnect) for a blank e-mail. Without
    // a client it uses CloudHttp's.
    GoogleDriveRevisionTransport(const QString& accountEmail, const QString& clientId, TokenSource tokenSource,
                                 Net::HttpClient* client, QString filesUrl, QString uploadUrl);

    QString Scope() const override { return m_scope; }
    QCoro::Task<QList<CloudRemoteFile>> ListAsync(std::stop_token cancel) override;
    QCoro::Task<QString> ReadAsync(CloudRemoteFile file, std::stop_token cancel) override;
    QCoro::Task<void> CreateAsync(CloudRevision revision, std::stop_token cancel) override;
    QCoro::Task<std::optional<QString>> ReadLegacyAsync(std::stop_token cancel) override;

    // Moves revision files into the sync folder.
    QCoro::Task<void> PrepareAsync(StillValid stillValid, std::stop_token cancel) override;
    QCoro::Task<void> CompactAsync(QList<CloudRevision> revisions, StillValid stillValid,
                                   std::stop_token cancel) override;

    // Every page of a files.list with this query.
    QCoro::Task<QList<DriveEntry>> ListQueryAsync(QString query, bool revisionListing, std::stop_token cancel);
    QCoro::Task<QString> ReadRawAsync(CloudRemoteFile file, std::stop_token cancel);
    QCoro::Task<QList<DriveEntry>> FindFoldersAsync(std::stop_token cancel);
    // Chooses the sync folder once per transport, creating it when there is none.
    QCoro::Task<void> EnsureFolderAsync(std::stop_token cancel);
    const std::optional<QString>& FolderId() const { return m_folderId; }

private:
    QCoro::Task<Net::HttpRequest> RequestAsync(QByteArray method, QString encodedUrl, std::stop_token cancel);
    QCoro::Task<CloudRemoteFile> CreateFileAsync(QString id, QString json, bool archive, std::stop_token cancel);
    QCoro::Task<void> DeleteRawAsync(CloudRemoteFile file, std::stop_token cancel);
    QString FileUrl(const QString& id) const;

    CloudRevisionArchive m_archive;
    std::optional<QString> m_folderId;
    TokenSource m_tokenSource;
    Net::HttpClient& m_client;
    QString m_filesUrl;
    QString m_uploadUrl;
    QString m_scope;
};

} // namespace Ostrane::Core::CloudSync
