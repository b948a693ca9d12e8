#include "FakeGoogleServer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

namespace Tamrix::Test {
namespace {

using Reply = LoopbackHttpServer::Reply;
using Request = LoopbackHttpServer::Request;

Reply Json(int status, const QJsonObject& object)
{
    return Reply::Body(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Reply Error(int status, const QString& message, const QString& reason = {})
{
    QJsonObject error{{QStringLiteral("code"), status}, {QStringLiteral("message"), message}};
    if (!reason.isEmpty())
        error.insert(QStringLiteral("errors"), QJsonArray{QJsonObject{{QStringLiteral("reason"), reason}}});
    return Json(status, QJsonObject{{QStringLiteral("error"), error}});
}

Reply OAuthError(int status, const QString& code)
{
    return Json(status, QJsonObject{{QStringLiteral("error"), code}});
}

QHash<QString, QString> ParsePairs(const QByteArray& text, bool plusIsSpace)
{
    QHash<QString, QString> values;
    for (const QByteArray& piece : text.split('&')) {
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray name = piece.left(equals);
        QByteArray value = piece.mid(equals + 1);
        if (plusIsSpace) {
            name.replace('+', ' ');
            value.replace('+', ' ');
        }
        values.insert(QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value));
    }
    return values;
}

QString Challenge(const QString& verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QStringList JsonStrings(const QJsonValue& value)
{
    QStringList strings;
    for (const QJsonValue& element : value.toArray())
        strings.append(element.isNull() ? FakeGoogleServer::RootId.toString() : element.toString());
    return strings;
}

QMap<QString, QString> JsonProperties(const QJsonValue& value)
{
    QMap<QString, QString> properties;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        properties.insert(it.key(), it.value().toString());
    return properties;
}

// GETs a URL over a plain socket and hands over the answer's bytes as they came.
void Fetch(QObject* owner, const QUrl& url, std::function<void(QByteArray)> done)
{
    auto* socket = new QTcpSocket(owner);
    auto answer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::connected, socket, [socket, url] {
        const QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        socket->write("GET " + target + " HTTP/1.1\r\nHost: " + url.host().toLatin1() + ':' +
                      QByteArray::number(url.port()) + "\r\nConnection: close\r\n\r\n");
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] { *answer += socket->readAll(); });
    auto finish = [socket, answer, done] {
        if (socket->property("finished").toBool())
            return;
        socket->setProperty("finished", true);
        *answer += socket->readAll();
        socket->deleteLater();
        done(*answer);
    };
    QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
    // A refused connection never connects, so never disconnects.
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [socket, finish] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            finish();
    });
    socket->connectToHost(url.host(), quint16(url.port()));
}

} // namespace

FakeGoogleServer::FakeGoogleServer(QObject* parent)
    : QObject(parent)
{
    Server.SetResponder([this](const Request& request) { return Answer(request); });
}

QUrl FakeGoogleServer::Origin() const
{
    return Server.Url(QString());
}

QString FakeGoogleServer::NewId(const QString& prefix)
{
    return prefix + QString::number(m_nextId++).rightJustified(4, u'0');
}

QString FakeGoogleServer::AddFile(File file)
{
    if (file.Id.isEmpty())
        file.Id = NewId(QStringLiteral("file"));
    const QString id = file.Id;
    m_files.insert(id, std::move(file));
    return id;
}

std::optional<FakeGoogleServer::File> FakeGoogleServer::FindFile(const QString& id) const
{
    const auto it = m_files.constFind(id);
    if (it == m_files.cend())
        return std::nullopt;
    return *it;
}

QList<FakeGoogleServer::File> FakeGoogleServer::FilesNamed(const QString& name) const
{
    QList<File> named;
    for (const File& file : m_files) {
        if (file.Name == name)
            named.append(file);
    }
    return named;
}

QList<Request> FakeGoogleServer::RequestsTo(const QByteArray& method, const QByteArray& pathStart) const
{
    QList<Request> matching;
    for (const Request& request : Server.Requests()) {
        if (request.Method == method && request.Path.startsWith(pathStart))
            matching.append(request);
    }
    return matching;
}

QHash<QString, QString> FakeGoogleServer::QueryOf(const Request& request)
{
    const qsizetype question = request.Path.indexOf('?');
    return question < 0 ? QHash<QString, QString>() : ParsePairs(request.Path.mid(question + 1), false);
}

QHash<QString, QString> FakeGoogleServer::FormOf(const Request& request)
{
    return ParsePairs(request.Body, true);
}

void FakeGoogleServer::PlayBrowser(const QUrl& authorization)
{
    BrowserDone = false;
    BrowserAnswer.clear();
    Fetch(this, authorization, [this](const QByteArray& page) {
        const qsizetype at = page.indexOf("\r\nLocation: ");
        if (at < 0) {
            BrowserAnswer = page;
            BrowserDone = true;
            return;
        }
        const qsizetype start = at + 12;
        const QUrl callback = QUrl::fromEncoded(page.mid(start, page.indexOf("\r\n", start) - start));
        Fetch(this, callback, [this](const QByteArray& answer) {
            BrowserAnswer = answer;
            BrowserDone = true;
        });
    });
}

QString FakeGoogleServer::IssueAccessToken()
{
    LastAccessToken = NewId(QStringLiteral("ya29.access-"));
    m_accessTokens.insert(LastAccessToken);
    return LastAccessToken;
}

Reply FakeGoogleServer::Answer(const Request& request)
{
    const qsizetype question = request.Path.indexOf('?');
    const QByteArray path = question < 0 ? request.Path : request.Path.left(question);
    const QHash<QString, QString> query = QueryOf(request);
    if (request.Method == "GET" && path == "/o/oauth2/v2/auth")
        return Authorize(query);
    if (request.Method == "POST" && path == "/token")
        return Token(request, false);
    if (request.Method == "POST" && path == "/tamrix/oauth/token")
        return Token(request, true);
    if (request.Method == "GET" && path == "/tamrix/oauth/client")
        return Json(200, QJsonObject{{QStringLiteral("client_id"), RelayClientId}});
    if (request.Method == "POST" && path == "/revoke") {
        const QString token = FormOf(request).value(QStringLiteral("token"));
        RevokedTokens.insert(token);
        m_accessTokens.remove(token);
        m_refreshTokens.remove(token);
        return Json(200, {});
    }
    const QByteArray authorization = request.Header(QByteArrayLiteral("Authorization"));
    const bool bearer =
        authorization.startsWith("Bearer ") && m_accessTokens.contains(QString::fromLatin1(authorization.mid(7)));
    if (path == "/oauth2/v2/userinfo") {
        if (!bearer)
            return Error(401, QStringLiteral("Invalid Credentials"));
        return Json(200, QJsonObject{{QStringLiteral("email"), Email}, {QStringLiteral("picture"), Picture}});
    }
    if (path.startsWith("/drive/v3/files") || path.startsWith("/upload/drive/v3/files")) {
        if (!bearer)
            return Error(401, QStringLiteral("Invalid Credentials"), QStringLiteral("authError"));
        if (RefuseScope)
            return Error(403, QStringLiteral("Request had insufficient authentication scopes."),
                         QStringLiteral("insufficientPermissions"));
        if (DriveFailStatus != 0)
            return Reply::Body(DriveFailStatus, DriveFailBody);
        return Drive(request, path, query);
    }
    return Error(404, QStringLiteral("Not Found"));
}

Reply FakeGoogleServer::Authorize(const QHash<QString, QString>& query)
{
    const QString clientId = query.value(QStringLiteral("client_id"));
    if (query.value(QStringLiteral("response_type")) != u"code" ||
        query.value(QStringLiteral("code_challenge_method")) != u"S256" ||
        (clientId != ClientId && clientId != RelayClientId) || !query.contains(QStringLiteral("redirect_uri")))
        return OAuthError(400, QStringLiteral("invalid_request"));
    const QString redirect = query.value(QStringLiteral("redirect_uri"));
    const QString state = CallbackState.value_or(query.value(QStringLiteral("state")));
    QString location = redirect + u'?';
    if (DenyConsent) {
        location += QStringLiteral("error=access_denied");
    } else {
        const QString code = NewId(QStringLiteral("4/code-"));
        m_codes.insert(code, {query.value(QStringLiteral("code_challenge")), redirect});
        location += QStringLiteral("code=") + QString::fromLatin1(QUrl::toPercentEncoding(code));
    }
    location += QStringLiteral("&state=") + QString::fromLatin1(QUrl::toPercentEncoding(state));
    Reply reply;
    reply.Status = 302;
    reply.ReplyHeaders.append({QByteArrayLiteral("Location"), location.toLatin1()});
    return reply;
}

Reply FakeGoogleServer::Token(const Request& request, bool relay)
{
    const QHash<QString, QString> form = FormOf(request);
    const bool credentials =
        form.contains(QStringLiteral("client_id")) || form.contains(QStringLiteral("client_secret"));
    if (relay ? credentials
              : form.value(QStringLiteral("client_id")) != ClientId ||
                    form.value(QStringLiteral("client_secret")) != ClientSecret)
        return OAuthError(401, QStringLiteral("invalid_client"));
    QJsonObject answer{{QStringLiteral("token_type"), QStringLiteral("Bearer")}};
    const QString grant = form.value(QStringLiteral("grant_type"));
    if (grant == u"authorization_code") {
        const QString code = form.value(QStringLiteral("code"));
        const auto it = m_codes.constFind(code);
        if (it == m_codes.cend() || it->RedirectUri != form.value(QStringLiteral("redirect_uri")) ||
            it->Challenge != Challenge(form.value(QStringLiteral("code_verifier"))))
            return OAuthError(400, QStringLiteral("invalid_grant"));
        m_codes.remove(code);
        if (IssueRefreshToken) {
            LastRefreshToken = NewId(QStringLiteral("1//refresh-"));
            m_refreshTokens.insert(LastRefreshToken);
            answer.insert(QStringLiteral("refresh_token"), LastRefreshToken);
        }
        if (GrantedScope)
            answer.insert(QStringLiteral("scope"), *GrantedScope);
    } else if (grant == u"refresh_token") {
        if (OnRefresh)
            OnRefresh();
        if (RefreshFailStatus != 0)
            return Reply::Body(RefreshFailStatus, RefreshFailBody);
        if (!m_refreshTokens.contains(form.value(QStringLiteral("refresh_token"))))
            return OAuthError(400, QStringLiteral("invalid_grant"));
    } else {
        return OAuthError(400, QStringLiteral("unsupported_grant_type"));
    }
    answer.insert(QStringLiteral("access_token"), IssueAccessToken());
    if (ExpiresIn)
        answer.insert(QStringLiteral("expires_in"), double(*ExpiresIn));
    return Json(200, answer);
}

bool FakeGoogleServer::Matches(const File& file, const QString& query, bool* valid) const
{
    static const QRegularExpression clause(
        QStringLiteral("trashed\\s*=\\s*false|name\\s*=\\s*'([^']*)'|mimeType\\s*=\\s*'([^']*)'|"
                       "appProperties has \\{ key='([^']*)' and value='([^']*)' \\}"));
    bool matches = true;
    QString rest = query;
    int clauses = 0;
    for (QRegularExpressionMatch match = clause.match(rest); match.hasMatch(); match = clause.match(rest)) {
        ++clauses;
        if (match.capturedStart(1) >= 0)
            matches = matches && file.Name == match.captured(1);
        else if (match.capturedStart(2) >= 0)
            matches = matches && file.MimeType == match.captured(2);
        else if (match.capturedStart(3) >= 0)
            matches = matches && file.AppProperties.value(match.captured(3)) == match.captured(4);
        rest.replace(match.capturedStart(), match.capturedLength(), QStringLiteral(" "));
    }
    // Only clauses joined by "and".
    *valid = clauses > 0 && rest.split(u' ', Qt::SkipEmptyParts) == QStringList(clauses - 1, QStringLiteral("and"));
    return matches;
}

QByteArray FakeGoogleServer::FileJson(const File& file)
{
    QJsonObject object{{QStringLiteral("id"), file.Id}, {QStringLiteral("name"), file.Name}};
    if (!file.Parents.isEmpty())
        object.insert(QStringLiteral("parents"), QJsonArray::fromStringList(file.Parents));
    if (!file.AppProperties.isEmpty()) {
        QJsonObject properties;
        for (auto it = file.AppProperties.begin(); it != file.AppProperties.end(); ++it)
            properties.insert(it.key(), it.value());
        object.insert(QStringLiteral("appProperties"), properties);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Reply FakeGoogleServer::List(const QHash<QString, QString>& query)
{
    if (!query.contains(QStringLiteral("fields")))
        return Error(400, QStringLiteral("Invalid query"));
    QList<File> found;
    for (const File& file : m_files) {
        bool valid = true;
        const bool matches =
            !query.contains(QStringLiteral("q")) || Matches(file, query.value(QStringLiteral("q")), &valid);
        if (!valid)
            return Error(400, QStringLiteral("Invalid Value"), QStringLiteral("invalid"));
        if (matches && !(HideCreatedFolders && m_createdFolders.contains(file.Id)))
            found.append(file);
    }
    const int asked = query.value(QStringLiteral("pageSize"), QStringLiteral("100")).toInt();
    const int size = std::max(1, std::min(asked, PageSize));
    const QString pageToken = query.value(QStringLiteral("pageToken"));
    int offset = 0;
    if (query.contains(QStringLiteral("pageToken"))) {
        if (!pageToken.startsWith(u"page-"))
            return Error(400, QStringLiteral("Invalid pageToken"));
        offset = pageToken.mid(5).toInt();
    }
    QByteArray files;
    for (int index = offset; index < std::min<int>(offset + size, found.size()); ++index) {
        if (!files.isEmpty())
            files += ',';
        files += FileJson(found.at(index));
    }
    QByteArray body = "{\"files\":[" + files + ']';
    if (offset + size < found.size()) {
        const QString next = RepeatPageToken && !pageToken.isEmpty()
                                 ? pageToken
                                 : QStringLiteral("page-") + QString::number(offset + size);
        body += ",\"nextPageToken\":\"" + next.toLatin1() + '"';
    }
    return Reply::Body(200, body + '}');
}

Reply FakeGoogleServer::Upload(const Request& request)
{
    const QByteArray type = request.Header(QByteArrayLiteral("Content-Type"));
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/related") || at < 0)
        return Error(400, QStringLiteral("Bad multipart"));
    const QByteArray delimiter = "--" + type.mid(at + 9);
    QList<QByteArray> parts;
    qsizetype position = request.Body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        if (request.Body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.Body.indexOf(delimiter, start);
        if (next < 0)
            return Error(400, QStringLiteral("Bad multipart"));
        QByteArray part = request.Body.mid(start, next - start);
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        if (!part.startsWith("\r\n") || headEnd < 0 || !part.endsWith("\r\n"))
            return Error(400, QStringLiteral("Bad multipart"));
        parts.append(part.mid(headEnd + 4, part.size() - headEnd - 6));
        position = next;
    }
    if (parts.size() != 2)
        return Error(400, QStringLiteral("Bad multipart"));
    const QJsonObject metadata = QJsonDocument::fromJson(parts.at(0)).object();
    File file;
    file.Name = metadata.value(QStringLiteral("name")).toString();
    file.MimeType = metadata.value(QStringLiteral("mimeType")).toString(QStringLiteral("application/json"));
    file.Parents = metadata.contains(QStringLiteral("parents")) ? JsonStrings(metadata.value(QStringLiteral("parents")))
                                                                : QStringList{RootId.toString()};
    file.AppProperties = JsonProperties(metadata.value(QStringLiteral("appProperties")));
    file.Content = parts.at(1);
    const QString id = AddFile(file);
    return Json(200, QJsonObject{{QStringLiteral("id"), id}});
}

Reply FakeGoogleServer::Drive(const Request& request, const QByteArray& path, const QHash<QString, QString>& query)
{
    const bool upload = path.startsWith("/upload");
    const QByteArray base = upload ? QByteArrayLiteral("/upload/drive/v3/files") : QByteArrayLiteral("/drive/v3/files");
    const QString id = QUrl::fromPercentEncoding(path.mid(base.size() + 1));
    if (path == base) {
        if (request.Method == "GET" && !upload)
            return List(query);
        if (request.Method == "POST" && upload && query.value(QStringLiteral("uploadType")) == u"multipart")
            return Upload(request);
        if (request.Method == "POST" && !upload) {
            const QJsonObject metadata = QJsonDocument::fromJson(request.Body).object();
            File file;
            file.Name = metadata.value(QStringLiteral("name")).toString();
            file.MimeType = metadata.value(QStringLiteral("mimeType")).toString();
            file.Parents = QStringList{RootId.toString()};
            file.AppProperties = JsonProperties(metadata.value(QStringLiteral("appProperties")));
            const QString created = AddFile(file);
            m_createdFolders.insert(created);
            return Json(200, QJsonObject{{QStringLiteral("id"), created}});
        }
        return Error(400, QStringLiteral("Bad request"));
    }
    const auto it = m_files.find(id);
    if (it == m_files.end())
        return Error(404, QStringLiteral("File not found: ") + id, QStringLiteral("notFound"));
    if (request.Method == "GET" && !upload && query.value(QStringLiteral("alt")) == u"media") {
        QByteArray content = it->Content;
        if (AlterReadBack && it->AppProperties.contains(QStringLiteral("revision")))
            content.replace("\"device\":\"", "\"device\":\"x");
        return Reply::Body(200, content);
    }
    if (request.Method == "PATCH" && upload && query.value(QStringLiteral("uploadType")) == u"media") {
        it->Content = request.Body;
        return Json(200, QJsonObject{{QStringLiteral("id"), it->Id}, {QStringLiteral("name"), it->Name}});
    }
    if (request.Method == "PATCH" && !upload) {
        for (const QString& removed : query.value(QStringLiteral("removeParents")).split(u',', Qt::SkipEmptyParts))
            it->Parents.removeAll(removed);
        for (const QString& added : query.value(QStringLiteral("addParents")).split(u',', Qt::SkipEmptyParts)) {
            if (!it->Parents.contains(added))
                it->Parents.append(added);
        }
        return Json(200, QJsonObject{{QStringLiteral("id"), it->Id},
                                     {QStringLiteral("parents"), QJsonArray::fromStringList(it->Parents)}});
    }
    if (request.Method == "DELETE" && !upload) {
        m_files.erase(it);
        Reply reply;
        reply.Status = 204;
        return reply;
    }
    return Error(400, QStringLiteral("Bad request"));
}

} // namespace Tamrix::Test
