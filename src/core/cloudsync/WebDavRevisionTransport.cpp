#include "core/cloudsync/WebDavRevisionTransport.h"

#include "base/logging/AppLogger.h"
#include "core/cloudsync/CloudHttp.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/cloudsync/CloudSyncErrors.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <stdexcept>

namespace Ostrane::Core::CloudSync {
namespace {

const QString DavNamespace = QStringLiteral("DAV:");
const QString JsonExtension = QStringLiteral(".json");

const QString ListOperation = QStringLiteral("WebDAV 列举同步版本");
const QString ReadRevisionOperation = QStringLiteral("WebDAV 读取同步版本");
const QString ReadArchiveOperation = QStringLiteral("WebDAV 读取历史归档");
const QString UploadRevisionOperation = QStringLiteral("WebDAV 上传同步版本");
const QString UploadArchiveOperation = QStringLiteral("WebDAV 上传历史归档");
const QString DeleteOperation = QStringLiteral("WebDAV 清理历史文件");
const QString ReadLegacyOperation = QStringLiteral("WebDAV 读取旧备份");

[[noreturn]] void RefuseAddress()
{
    throw std::invalid_argument("WebDAV 地址须为无账号、查询参数的 HTTP/HTTPS 文件夹地址。");
}

QUrl ParseFolderUri(const QString& folderUrl)
{
    QString text = folderUrl.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    text += u'/';
    const QUrl uri(text);
    if (!uri.isValid() || uri.isRelative())
        throw std::invalid_argument("WebDAV 地址不是有效的绝对地址。");
    const QString scheme = uri.scheme();
    if ((scheme != u"http" && scheme != u"https") || uri.host().isEmpty() || !uri.userInfo().isEmpty() ||
        uri.hasQuery() || uri.hasFragment())
        RefuseAddress();
    return uri;
}

int EffectivePort(const QUrl& uri)
{
    return uri.port(uri.scheme() == u"https" ? 443 : 80);
}

QByteArray PropfindBody()
{
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeNamespace(DavNamespace, QStringLiteral("d"));
    writer.writeStartElement(DavNamespace, QStringLiteral("propfind"));
    writer.writeStartElement(DavNamespace, QStringLiteral("prop"));
    writer.writeEmptyElement(DavNamespace, QStringLiteral("resourcetype"));
    writer.writeEndElement();
    writer.writeEndElement();
    // Without writeEndDocument, which would add a line feed.
    return body;
}

void AddJsonBody(Net::HttpRequest& request, const QString& json)
{
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    // Only a new file: a server that has the name answers 412.
    request.Headers.append({QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*")});
    request.Body = json.toUtf8();
}

bool IsDav(const QXmlStreamReader& reader, QStringView name)
{
    return reader.namespaceUri() == DavNamespace && reader.name() == name;
}

// Reads on within a document that must not carry a type definition: its
// entities could reach outside or multiply.
QXmlStreamReader::TokenType ReadNext(QXmlStreamReader& reader)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::DTD)
        reader.raiseError(QStringLiteral("不允许文档类型定义"));
    return reader.tokenType();
}

// The text of the first child href of the response element the reader is
// on; none without one. Leaves the reader on the response's end.
std::optional<QString> ResponseHref(QXmlStreamReader& reader)
{
    std::optional<QString> href;
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = ReadNext(reader);
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0 && !href && IsDav(reader, u"href")) {
                href = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                continue;
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    return href;
}

} // namespace

WebDavRevisionTransport::WebDavRevisionTransport(const QString& folderUrl, const QString& userName,
                                                 const QString& password, const QString& legacyFileName,
                                                 Net::HttpClient* client,
                                                 std::optional<std::chrono::milliseconds> requestTimeout)
    : m_folderUri(ParseFolderUri(folderUrl))
    , m_authorization((userName + u':' + password).toUtf8().toBase64())
    , m_legacyName(legacyFileName.trimmed().isEmpty() ? DefaultLegacyName.toString() : legacyFileName.trimmed())
    , m_revisionPrefix(QStringLiteral("tamrix-sync-v1-") + CloudSnapshot::Digest(m_legacyName).left(16) + u'-')
    , m_client(client ? *client : CloudHttp::Client())
    , m_requestTimeout(requestTimeout)
    , m_scope(QStringLiteral("webdav\n") + m_folderUri.toString(QUrl::FullyEncoded) + u'\n' + userName + u'\n' +
              m_legacyName)
{
    // Allowed for servers on the home network; the user should know.
    if (m_folderUri.scheme() == u"http" && !Net::HttpClient::IsLoopbackHost(m_folderUri))
        AppLogger::Warn(QStringLiteral("WebDAV 同步地址未加密（HTTP），账号和密码以明文发往 ") + m_folderUri.host());
}

Net::HttpRequest WebDavRevisionTransport::Request(const QByteArray& method,
                                                  const std::optional<QString>& fileName) const
{
    Net::HttpRequest request;
    request.Method = method;
    request.Url =
        fileName ? QUrl::fromEncoded(m_folderUri.toEncoded() + QUrl::toPercentEncoding(*fileName), QUrl::StrictMode)
                 : m_folderUri;
    request.Headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Basic ") + m_authorization});
    return request;
}

QCoro::Task<QList<CloudRemoteFile>> WebDavRevisionTransport::ListAsync(std::stop_token cancel)
{
    Net::HttpRequest request = Request(QByteArrayLiteral("PROPFIND"));
    request.Headers.append({QByteArrayLiteral("Depth"), QByteArrayLiteral("1")});
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/xml; charset=utf-8")});
    request.Body = PropfindBody();
    const QString xml =
        co_await CloudHttp::ReadAsync(m_client, std::move(request), cancel, false, ListOperation, m_requestTimeout);
    QList<CloudRemoteFile> files = ParseListing(xml);
    co_return co_await m_archive.ExpandAsync(
        std::move(files),
        [this](CloudRemoteFile file, std::stop_token token) { return ReadRawAsync(std::move(file), std::move(token)); },
        cancel);
}

QList<CloudRemoteFile> WebDavRevisionTransport::ParseListing(const QString& xml) const
{
    QXmlStreamReader reader(xml);
    reader.setEntityResolver(nullptr);
    bool rootSeen = false;
    QList<CloudRemoteFile> files;
    while (!reader.atEnd()) {
        if (ReadNext(reader) != QXmlStreamReader::StartElement)
            continue;
        if (!rootSeen) {
            rootSeen = true;
            if (!IsDav(reader, u"multistatus"))
                throw CloudInvalidDataError("WebDAV 未返回目录清单。");
            continue;
        }
        if (!IsDav(reader, u"response"))
            continue;
        if (const std::optional<QString> href = ResponseHref(reader)) {
            if (std::optional<CloudRemoteFile> file = ListedFile(*href))
                files.append(*file);
        }
    }
    if (reader.hasError()) {
        throw CloudInvalidDataError(QStringLiteral("WebDAV 目录清单无法解析：%1（第 %2 行第 %3 列）")
                                        .arg(reader.errorString())
                                        .arg(reader.lineNumber())
                                        .arg(reader.columnNumber())
                                        .toStdString());
    }
    return files;
}

std::optional<CloudRemoteFile> WebDavRevisionTransport::ListedFile(const QString& href) const
{
    const QUrl reference(href.trimmed());
    if (!reference.isValid())
        return std::nullopt;
    const QUrl entry = m_folderUri.resolved(reference);
    if (!entry.isValid() || entry.scheme() != m_folderUri.scheme() || entry.host() != m_folderUri.host() ||
        EffectivePort(entry) != EffectivePort(m_folderUri))
        return std::nullopt;
    // Servers write upper- or lower-case escapes, and escape what they like.
    const QString entryPath = entry.path(QUrl::FullyDecoded);
    const QString folderPath = m_folderUri.path(QUrl::FullyDecoded);
    if (!entryPath.startsWith(folderPath))
        return std::nullopt;
    const QString name = entryPath.mid(folderPath.size());
    if (name.contains(u'/') || !name.startsWith(m_revisionPrefix) || name.size() < 5 || !name.endsWith(JsonExtension))
        return std::nullopt;
    const QString id = name.mid(m_revisionPrefix.size(), name.size() - m_revisionPrefix.size() - JsonExtension.size());
    if (!CloudRevision::IsGuidN(id))
        return std::nullopt;
    return CloudRemoteFile{name, id, CloudRevisionArchive::IsArchiveId(id)};
}

QCoro::Task<QString> WebDavRevisionTransport::ReadRawAsync(CloudRemoteFile file, std::stop_token cancel)
{
    const QString& operation = file.IsArchive ? ReadArchiveOperation : ReadRevisionOperation;
    co_return co_await CloudHttp::ReadAsync(m_client, Request(QByteArrayLiteral("GET"), file.Key), std::move(cancel),
                                            false, operation, m_requestTimeout);
}

QCoro::Task<QString> WebDavRevisionTransport::ReadAsync(CloudRemoteFile file, std::stop_token cancel)
{
    if (std::optional<QString> kept = m_archive.KeptText(file.Key))
        co_return *kept;
    co_return co_await ReadRawAsync(std::move(file), std::move(cancel));
}

QCoro::Task<void> WebDavRevisionTransport::PutAsync(QString fileName, QString json, QString operation,
                                                    std::stop_token cancel)
{
    Net::HttpRequest request = Request(QByteArrayLiteral("PUT"), fileName);
    AddJsonBody(request, json);
    co_await CloudHttp::ReadAsync(m_client, std::move(request), std::move(cancel), false, operation, m_requestTimeout);
}

QCoro::Task<void> WebDavRevisionTransport::CreateAsync(CloudRevision revision, std::stop_token cancel)
{
    const CloudRemoteFile file{m_revisionPrefix + revision.Id() + JsonExtension, revision.Id(), false};
    const QString json = revision.ToJson();
    co_await PutAsync(file.Key, json, UploadRevisionOperation, cancel);
    const QString readBack = co_await ReadAsync(file, cancel);
    if (CloudRevision::Parse(readBack).ToJson() != json)
        throw CloudIoError("WebDAV 修订回读校验失败。");
    m_archive.Created(file);
}

QCoro::Task<std::optional<QString>> WebDavRevisionTransport::ReadLegacyAsync(std::stop_token cancel)
{
    const QString text = co_await CloudHttp::ReadAsync(m_client, Request(QByteArrayLiteral("GET"), m_legacyName),
                                                       std::move(cancel), true, ReadLegacyOperation, m_requestTimeout);
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> WebDavRevisionTransport::PrepareAsync(StillValid, std::stop_token)
{
    co_return;
}

QCoro::Task<void> WebDavRevisionTransport::CompactAsync(QList<CloudRevision> revisions, StillValid stillValid,
                                                        std::stop_token cancel)
{
    co_await m_archive.CompactAsync(
        std::move(revisions), std::move(stillValid),
        [this](QString archiveId, QString json, std::stop_token token) {
            return UploadArchiveAsync(std::move(archiveId), std::move(json), std::move(token));
        },
        [this](CloudRemoteFile file, std::stop_token token) { return ReadRawAsync(std::move(file), std::move(token)); },
        [this](CloudRemoteFile file, std::stop_token token) { return DeleteAsync(std::move(file), std::move(token)); },
        std::move(cancel));
}

QCoro::Task<CloudRemoteFile> WebDavRevisionTransport::UploadArchiveAsync(QString archiveId, QString json,
                                                                         std::stop_token cancel)
{
    const CloudRemoteFile file{m_revisionPrefix + archiveId + JsonExtension, archiveId, true};
    co_await PutAsync(file.Key, std::move(json), UploadArchiveOperation, std::move(cancel));
    co_return file;
}

QCoro::Task<void> WebDavRevisionTransport::DeleteAsync(CloudRemoteFile file, std::stop_token cancel)
{
    // A file that is gone already counts as removed.
    co_await CloudHttp::ReadAsync(m_client, Request(QByteArrayLiteral("DELETE"), file.Key), std::move(cancel), true,
                                  DeleteOperation, m_requestTimeout);
}

} // namespace Ostrane::Core::CloudSync
