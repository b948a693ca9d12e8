#pragma once

#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace Tamrix::Test {

// Google's OAuth endpoints, the Drive v3 subset the program uses and the
// maker's sign-in relay, on one loopback server, as they answer on the wire:
// the authorization page redirects at once (302) to the redirect address, the
// token endpoint checks the PKCE verifier against the challenge, and Drive
// keeps its files in memory, answers files.list queries page by page and
// takes multipart/related uploads. It also plays the browser of a sign-in.
class FakeGoogleServer : public QObject
{
    Q_OBJECT

public:
    struct File
    {
        QString Id;
        QString Name;
        QString MimeType;
        QStringList Parents;
        QMap<QString, QString> AppProperties;
        QByteArray Content;
    };

    static constexpr QStringView RootId = u"root0";

    explicit FakeGoogleServer(QObject* parent = nullptr);

    bool IsListening() const { return Server.IsListening(); }
    QUrl Origin() const;

    // A file of the user's Drive; its id when none is given.
    QString AddFile(File file);
    std::optional<File> FindFile(const QString& id) const;
    QList<File> Files() const { return m_files.values(); }
    QList<File> FilesNamed(const QString& name) const;

    // Requests whose path starts with this text, in order.
    QList<LoopbackHttpServer::Request> RequestsTo(const QByteArray& method, const QByteArray& pathStart) const;
    // The decoded query of a recorded request.
    static QHash<QString, QString> QueryOf(const LoopbackHttpServer::Request& request);
    static QHash<QString, QString> FormOf(const LoopbackHttpServer::Request& request);

    // Makes an access token valid, as if Google had issued it.
    void AcceptAccessToken(const QString& token) { m_accessTokens.insert(token); }
    void AcceptRefreshToken(const QString& token) { m_refreshTokens.insert(token); }

    // The browser: fetches the address, follows a redirect (to the loopback
    // callback) and keeps the last answer's bytes as they came.
    void PlayBrowser(const QUrl& authorization);

    // Knobs of the account and of the next answers.
    QString ClientId = QStringLiteral("own-client.apps.googleusercontent.com");
    QString ClientSecret = QStringLiteral("own-secret");
    QString RelayClientId = QStringLiteral("relay-client.apps.googleusercontent.com");
    QString Email = QStringLiteral("User@Example.com");
    QString Picture = QStringLiteral("https://example.com/a.png");
    // The authorization page answers with error=access_denied.
    bool DenyConsent = false;
    // The callback carries this state instead of the one asked for.
    std::optional<QString> CallbackState;
    // What the code exchange answers; none leaves the member out.
    std::optional<QString> GrantedScope =
        QStringLiteral("openid email profile https://www.googleapis.com/auth/drive.file");
    std::optional<qint64> ExpiresIn = 3599;
    bool IssueRefreshToken = true;
    // The refresh answers this status with this body instead of a token.
    int RefreshFailStatus = 0;
    QByteArray RefreshFailBody;
    // Called as a refresh is answered.
    std::function<void()> OnRefresh;
    // Drive answers 403 for lack of scope.
    bool RefuseScope = false;
    // Drive answers this status to every request once set.
    int DriveFailStatus = 0;
    QByteArray DriveFailBody;
    // Files per listing page; each page after the first needs the token
    // the one before gave.
    int PageSize = 1000;
    // Every page repeats the first token.
    bool RepeatPageToken = false;
    // Folder listings leave out folders made by a create.
    bool HideCreatedFolders = false;
    // Reads of uploaded revisions give other bytes than were stored.
    bool AlterReadBack = false;

    QString LastAccessToken;
    QString LastRefreshToken;
    QSet<QString> RevokedTokens;
    QByteArray BrowserAnswer;
    bool BrowserDone = false;

    LoopbackHttpServer Server;

private:
    LoopbackHttpServer::Reply Answer(const LoopbackHttpServer::Request& request);
    LoopbackHttpServer::Reply Authorize(const QHash<QString, QString>& query);
    LoopbackHttpServer::Reply Token(const LoopbackHttpServer::Request& request, bool relay);
    LoopbackHttpServer::Reply Drive(const LoopbackHttpServer::Request& request, const QByteArray& path,
                                    const QHash<QString, QString>& query);
    LoopbackHttpServer::Reply List(const QHash<QString, QString>& query);
    LoopbackHttpServer::Reply Upload(const LoopbackHttpServer::Request& request);
    QString NewId(const QString& prefix);
    QString IssueAccessToken();
    bool Matches(const File& file, const QString& query, bool* valid) const;
    static QByteArray FileJson(const File& file);

    QMap<QString, File> m_files;
    QSet<QString> m_createdFolders;
    QSet<QString> m_accessTokens;
    QSet<QString> m_refreshTokens;
    struct Grant
    {
        QString Challenge;
        QString RedirectUri;
    };
    QHash<QString, Grant> m_codes;
    int m_nextId = 1;
};

} // namespace Tamrix::Test
