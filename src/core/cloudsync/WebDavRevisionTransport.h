#pragma once

#include "core/cloudsync/CloudRevisionArchive.h"
#include "core/cloudsync/ICloudRevisionMaintenance.h"
#include "core/cloudsync/ICloudRevisionTransport.h"
#include "core/net/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace Ostrane::Core::CloudSync {

// Keeps the configuration revisions as single files in one folder of any
// WebDAV server, with HTTP Basic authentication: PROPFIND lists the folder,
// GET reads a file, PUT with "If-None-Match: *" creates one that must not
// exist yet, DELETE removes files an archive replaced. It never creates the
// folder and never overwrites a file. One per sync run; one task at a time.
class WebDavRevisionTransport : public ICloudRevisionTransport, public ICloudRevisionMaintenance
{
public:
    static constexpr QStringView DefaultLegacyName = u"Tamrix-config-v1.json";

    // Throws std::invalid_argument for an address that is not an http or
    // https folder without user information, query and fragment. Without a
    // client it uses CloudHttp's, without a request limit CloudHttp's default.
    WebDavRevisionTransport(const QString& folderUrl, const QString& userName, const QString& password,
                            const QString& legacyFileName, Net::HttpClient* client = nullptr,
                            std::optional<std::chrono::milliseconds> requestTimeout = std::nullopt);

    QString Scope() const override { return m_scope; }
    QCoro::Task<QList<CloudRemoteFile>> ListAsync(std::stop_token cancel) override;
    QCoro::Task<QString> ReadAsync(CloudRemoteFile file, std::stop_token cancel) override;
    QCoro::Task<void> CreateAsync(CloudRevision revision, std::stop_token cancel) override;
    QCoro::Task<std::optional<QString>> ReadLegacyAsync(std::stop_token cancel) override;

    QCoro::Task<void> PrepareAsync(StillValid stillValid, std::stop_token cancel) override;
    QCoro::Task<void> CompactAsync(QList<CloudRevision> revisions, StillValid stillValid,
                                   std::stop_token cancel) override;

    // GET of the file itself, never a text an archive kept.
    QCoro::Task<QString> ReadRawAsync(CloudRemoteFile file, std::stop_token cancel);
    // For the folder itself, or for one file in it.
    Net::HttpRequest Request(const QByteArray& method, const std::optional<QString>& fileName = std::nullopt) const;

    // Ends in exactly one "/".
    const QUrl& FolderUri() const { return m_folderUri; }
    // "tamrix-sync-v1-", 16 digits of the legacy name's digest, "-".
    const QString& RevisionPrefix() const { return m_revisionPrefix; }
    const QString& LegacyName() const { return m_legacyName; }

private:
    QCoro::Task<void> PutAsync(QString fileName, QString json, QString operation, std::stop_token cancel);
    QCoro::Task<CloudRemoteFile> UploadArchiveAsync(QString archiveId, QString json, std::stop_token cancel);
    QCoro::Task<void> DeleteAsync(CloudRemoteFile file, std::stop_token cancel);
    // The revision and archive files of a multistatus answer.
    QList<CloudRemoteFile> ParseListing(const QString& xml) const;
    std::optional<CloudRemoteFile> ListedFile(const QString& href) const;

    CloudRevisionArchive m_archive;
    QUrl m_folderUri;
    QByteArray m_authorization;
    QString m_legacyName;
    QString m_revisionPrefix;
    Net::HttpClient& m_client;
    std::optional<std::chrono::milliseconds> m_requestTimeout;
    QString m_scope;
};

} // namespace Ostrane::Core::CloudSync
