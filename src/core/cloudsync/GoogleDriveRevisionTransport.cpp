#include "core/cloudsync/GoogleDriveRevisionTransport.h"

#include "base/util/JsonTree.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/cloudsync/CloudHttp.h"
#include "core/cloudsync/CloudJsonMembers.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/cloudsync/GoogleDriveHttp.h"

#include <QSet>
#include <QUuid>

#include <algorithm>

namespace Ostrane::Core::CloudSync {
namespace {

using CloudJsonMembers::Required;

const QString ListRevisionsOperation = QStringLiteral("Google Drive 列举同步版本");
const QString ListOthersOperation = QStringLiteral("Google Drive 查找同步目录或旧备份");
const QString ReadRevisionOperation = QStringLiteral("Google Drive 读取同步版本");
const QString ReadArchiveOperation = QStringLiteral("Google Drive 读取历史归档");
const QString UploadRevisionOperation = QStringLiteral("Google Drive 上传同步版本");
const QString UploadArchiveOperation = QStringLiteral("Google Drive 上传历史归档");
const QString DeleteOperation = QStringLiteral("Google Drive 清理历史文件");
const QString CreateFolderOperation = QStringLiteral("Google Drive 创建同步文件夹");
const QString MoveOperation = QStringLiteral("Google Drive 迁移同步文件");
const QString TokenOperation = QStringLiteral("Google Drive 刷新授权");

const QString RevisionQuery =
    QStringLiteral("trashed = false and appProperties has { key='sync' and value='tamrixConfigV1' }");
const QString FolderQuery =
    QStringLiteral("trashed = false and mimeType = 'application/vnd.google-apps.folder' and appProperties has { "
                   "key='sync' and value='tamrixConfigFolderV1' }");
const QString LegacyQuery = QStringLiteral("trashed = false and name = 'Tamrix-config-v1.json'");
const QString ListFields = QStringLiteral("nextPageToken,files(id,name,parents,appProperties)");

QString NullAsEmpty(const JsonTree& member)
{
    return member.StringOrNull().value_or(QString());
}

QStringList Strings(const JsonTree* array)
{
    QStringList strings;
    if (array && array->IsArray()) {
        for (const JsonTree& element : array->Elements()) {
            if (element.IsString())
                strings.append(element.Text());
        }
    }
    return strings;
}

JsonTree ParseAnswer(const QString& text)
{
    return JsonTree::Parse(text.toUtf8());
}

} // namespace

GoogleDriveRevisionTransport::GoogleDriveRevisionTransport(const QString& accountEmail, const QString& clientId,
                                                           TokenSource tokenSource, Net::HttpClient* client,
                                                           QString filesUrl, QString uploadUrl)
    : m_tokenSource(std::move(tokenSource))
    , m_client(client ? *client : CloudHttp::Client())
    , m_filesUrl(std::move(filesUrl))
    , m_uploadUrl(std::move(uploadUrl))
{
    if (accountEmail.trimmed().isEmpty())
        throw CloudTransportException(QStringLiteral("请重新登录 Google Drive 以确认同步账号。"), true);
    m_scope = QStringLiteral("gdrive\n") + accountEmail.trimmed().toLower() + u'\n' + clientId;
}

QString GoogleDriveRevisionTransport::FileUrl(const QString& id) const
{
    return GoogleDriveHttp::FileAddress(m_filesUrl, id);
}

QCoro::Task<Net::HttpRequest> GoogleDriveRevisionTransport::RequestAsync(QByteArray method, QString encodedUrl,
                                                                         std::stop_token cancel)
{
    const std::function<QCoro::Task<QString>(std::stop_token)> source = m_tokenSource;
    const QString token = co_await CloudHttp::WithTimeoutAsync<QString>(TokenOperation, source, cancel);
    if (token.isEmpty())
        throw CloudTransportException(QStringLiteral("Google Drive 授权已失效，请重新连接。"), true);
    co_return GoogleDriveHttp::BearerRequest(method, GoogleDriveHttp::Address(encodedUrl), token);
}

QCoro::Task<QList<DriveEntry>> GoogleDriveRevisionTransport::ListQueryAsync(QString query, bool revisionListing,
                                                                            std::stop_token cancel)
{
    QList<DriveEntry> entries;
    QSet<QString> seenTokens;
    std::optional<QString> pageToken;
    do {
        QString url = m_filesUrl + QStringLiteral("?spaces=drive&q=") + GoogleDriveHttp::Escape(query) +
                      QStringLiteral("&fields=") + GoogleDriveHttp::Escape(ListFields) +
                      QStringLiteral("&pageSize=1000");
        if (pageToken)
            url += QStringLiteral("&pageToken=") + GoogleDriveHttp::Escape(*pageToken);
        const QString& operation = revisionListing ? ListRevisionsOperation : ListOthersOperation;
        Net::HttpRequest request = co_await RequestAsync(QByteArrayLiteral("GET"), url, cancel);
        const QString text = co_await CloudHttp::ReadAsync(m_client, std::move(request), cancel, false, operation);
        const JsonTree root = ParseAnswer(text);
        const JsonTree& files = Required(root, u"files", u"an array");
        if (!files.IsArray())
            CloudJsonMembers::ThrowBadMember(u"files", u"an array");
        for (const JsonTree& file : files.Elements()) {
            DriveEntry entry;
            entry.File.Key = NullAsEmpty(Required(file, u"id", u"a string"));
            if (revisionListing) {
                const JsonTree& properties = Required(file, u"appProperties", u"an object");
                entry.File.RevisionId = NullAsEmpty(Required(properties, u"revision", u"a string"));
                const JsonTree* kind = properties.Member(u"kind");
                entry.File.IsArchive = kind && kind->IsString() && kind->Text() == u"archive";
            }
            if (entry.File.Key.isEmpty() || (revisionListing && !CloudRevision::IsGuidN(entry.File.RevisionId)))
                throw CloudInvalidDataError("Drive 修订列表无效。");
            entry.Parents = Strings(file.Member(u"parents"));
            entries.append(std::move(entry));
        }
        pageToken.reset();
        if (const JsonTree* next = root.Member(u"nextPageToken"); next && next->IsString()) {
            if (seenTokens.contains(next->Text()))
                throw CloudInvalidDataError("Drive 分页出现重复游标。");
            seenTokens.insert(next->Text());
            pageToken = next->Text();
        }
    } while (pageToken && !pageToken->isEmpty());
    co_return entries;
}

QCoro::Task<QList<CloudRemoteFile>> GoogleDriveRevisionTransport::ListAsync(std::stop_token cancel)
{
    const QList<DriveEntry> entries = co_await ListQueryAsync(RevisionQuery, true, cancel);
    QList<CloudRemoteFile> files;
    for (const DriveEntry& entry : entries)
        files.append(entry.File);
    co_return co_await m_archive.ExpandAsync(
        std::move(files),
        [this](CloudRemoteFile file, std::stop_token token) { return ReadRawAsync(std::move(file), std::move(token)); },
        cancel);
}

QCoro::Task<QString> GoogleDriveRevisionTransport::ReadRawAsync(CloudRemoteFile file, std::stop_token cancel)
{
    const QString& operation = file.IsArchive ? ReadArchiveOperation : ReadRevisionOperation;
    const QString url = FileUrl(file.Key) + QStringLiteral("?alt=media");
    Net::HttpRequest request = co_await RequestAsync(QByteArrayLiteral("GET"), url, cancel);
    co_return co_await CloudHttp::ReadAsync(m_client, std::move(request), cancel, false, operation);
}

QCoro::Task<QString> GoogleDriveRevisionTransport::ReadAsync(CloudRemoteFile file, std::stop_token cancel)
{
    if (std::optional<QString> kept = m_archive.KeptText(file.Key))
        co_return *kept;
    co_return co_await ReadRawAsync(std::move(file), std::move(cancel));
}

QCoro::Task<CloudRemoteFile> GoogleDriveRevisionTransport::CreateFileAsync(QString id, QString json, bool archive,
                                                                           std::stop_token cancel)
{
    OrderedJsonWriter metadata;
    metadata.BeginObject()
        .Name(u"name")
        .String(QString((archive ? QStringLiteral("tamrix-sync-archive-v1-") : QStringLiteral("tamrix-sync-v1-")) + id +
                        QStringLiteral(".json")))
        .Name(u"parents")
        .BeginArray();
    if (m_folderId)
        metadata.String(*m_folderId);
    else
        metadata.Null();
    metadata.EndArray().Name(u"appProperties").BeginObject();
    metadata.Name(u"sync").String(u"tamrixConfigV1").Name(u"revision").String(id);
    if (archive)
        metadata.Name(u"kind").String(u"archive");
    metadata.EndObject().EndObject();

    const QString& operation = archive ? UploadArchiveOperation : UploadRevisionOperation;
    const QString url = m_uploadUrl + QStringLiteral("?uploadType=multipart&fields=id");
    Net::HttpRequest request = co_await RequestAsync(QByteArrayLiteral("POST"), url, cancel);
    const QString boundary = QStringLiteral("tamrix_") + QUuid::createUuid().toString(QUuid::Id128);
    GoogleDriveHttp::SetRelatedBody(request, boundary, metadata.Text(), json);
    const QString answer = co_await CloudHttp::ReadAsync(m_client, std::move(request), cancel, false, operation);
    const std::optional<QString> newId = Required(ParseAnswer(answer), u"id", u"a string").StringOrNull();
    if (!newId)
        throw CloudInvalidDataError("Drive 未返回新修订标识。");
    co_return CloudRemoteFile{*newId, id, archive};
}

QCoro::Task<void> GoogleDriveRevisionTransport::CreateAsync(CloudRevision revision, std::stop_token cancel)
{
    co_await EnsureFolderAsync(cancel);
    const QString json = revision.ToJson();
    const CloudRemoteFile file = co_await CreateFileAsync(revision.Id(), json, false, cancel);
    const QString readBack = co_await ReadRawAsync(file, cancel);
    if (CloudRevision::Parse(readBack).ToJson() != json)
        throw CloudIoError("Drive 修订回读校验失败。");
    m_archive.Created(file);
}

QCoro::Task<void> GoogleDriveRevisionTransport::DeleteRawAsync(CloudRemoteFile file, std::stop_token cancel)
{
    const QString url = FileUrl(file.Key);
    Net::HttpRequest request = co_await RequestAsync(QByteArrayLiteral("DELETE"), url, cancel);
    // A file that is gone already counts as removed.
    co_await CloudHttp::ReadAsync(m_client, std::move(request), cancel, true, DeleteOperation);
}

QCoro::Task<void> GoogleDriveRevisionTransport::CompactAsync(QList<CloudRevision> revisions, StillValid stillValid,
                                                             std::stop_token cancel)
{
    co_await EnsureFolderAsync(cancel);
    co_await m_archive.CompactAsync(
        std::move(revisions), std::move(stillValid),
        [this](QString archiveId, QString json, std::stop_token token) {
            return CreateFileAsync(std::move(archiveId), std::move(json), true, std::move(token));
        },
        [this](CloudRemoteFile file, std::stop_token token) { return ReadRawAsync(std::move(file), std::move(token)); },
        [this](CloudRemoteFile file, std::stop_token token) {
            return DeleteRawAsync(std::move(file), std::move(token));
        },
        std::move(cancel));
}

QCoro::Task<std::optional<QString>> GoogleDriveRevisionTransport::ReadLegacyAsync(std::stop_token cancel)
{
    const QList<DriveEntry> entries = co_await ListQueryAsync(LegacyQuery, false, cancel);
    if (entries.size() > 1)
        throw CloudIoError("Drive 有多个同名旧备份，请先整理重复备份。");
    if (entries.isEmpty())
        co_return std::nullopt;
    co_return co_await ReadRawAsync(entries.first().File, std::move(cancel));
}

QCoro::Task<QList<DriveEntry>> GoogleDriveRevisionTransport::FindFoldersAsync(std::stop_token cancel)
{
    co_return co_await ListQueryAsync(FolderQuery, false, std::move(cancel));
}

QCoro::Task<void> GoogleDriveRevisionTransport::EnsureFolderAsync(std::stop_token cancel)
{
    if (m_folderId)
        co_return;
    QList<DriveEntry> folders = co_await FindFoldersAsync(cancel);
    if (folders.isEmpty()) {
        const QString url = m_filesUrl + QStringLiteral("?fields=id");
        Net::HttpRequest request = co_await RequestAsync(QByteArrayLiteral("POST"), url, cancel);
        OrderedJsonWriter folder;
        folder.BeginObject()
            .Name(u"name")
            .String(u"Tamrix")
            .Name(u"mimeType")
            .String(u"application/vnd.google-apps.folder")
            .Name(u"appProperties")
            .BeginObject()
            .Name(u"sync")
            .String(u"tamrixConfigFolderV1")
            .EndObject()
            .EndObject();
        GoogleDriveHttp::SetJsonBody(request, folder.ToUtf8());
        const QString answer =
            co_await CloudHttp::ReadAsync(m_client, std::move(request), cancel, false, CreateFolderOperation);
        const QString newId = Required(ParseAnswer(answer), u"id", u"a string").StringOrNull().value_or(QString());
        if (newId.isEmpty())
            throw CloudInvalidDataError("Drive 未返回同步文件夹标识。");
        // The listing may not show the new folder yet.
        folders = co_await FindFoldersAsync(cancel);
        folders.append(DriveEntry{CloudRemoteFile{newId, QString(), false}, {}});
    }
    const auto smallest =
        std::min_element(folders.cbegin(), folders.cend(),
                         [](const DriveEntry& a, const DriveEntry& b) { return a.File.Key < b.File.Key; });
    m_folderId = smallest->File.Key;
}

QCoro::Task<void> GoogleDriveRevisionTransport::PrepareAsync(StillValid stillValid, std::stop_token cancel)
{
    if (!stillValid())
        co_return;
    co_await EnsureFolderAsync(cancel);
    const QString folderId = *m_folderId;
    const QList<DriveEntry> entries = co_await ListQueryAsync(RevisionQuery, true, cancel);
    for (const DriveEntry& entry : entries) {
        if (!stillValid())
            co_return;
        if (entry.Parents == QStringList{folderId})
            continue;
        QString url = FileUrl(entry.File.Key) + QStringLiteral("?addParents=") + GoogleDriveHttp::Escape(folderId) +
                      QStringLiteral("&fields=id,parents");
        if (!entry.Parents.isEmpty()) {
            QStringList others = entry.Parents;
            others.removeAll(folderId);
            url += QStringLiteral("&removeParents=") + GoogleDriveHttp::Escape(others.join(u','));
        }
        Net::HttpRequest request = co_await RequestAsync(QByteArrayLiteral("PATCH"), url, cancel);
        GoogleDriveHttp::SetJsonBody(request, QByteArrayLiteral("{}"));
        const QString answer =
            co_await CloudHttp::ReadAsync(m_client, std::move(request), cancel, false, MoveOperation);
        const JsonTree root = ParseAnswer(answer);
        const JsonTree& parents = Required(root, u"parents", u"an array");
        if (!parents.IsArray())
            CloudJsonMembers::ThrowBadMember(u"parents", u"an array");
        if (!Strings(&parents).contains(folderId))
            throw CloudIoError("Drive 同步文件迁移未完成，将在下次同步重试。");
    }
}

} // namespace Ostrane::Core::CloudSync
