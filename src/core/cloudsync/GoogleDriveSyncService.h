#pragma once

#include "core/cloudsync/CloudSyncResult.h"
#include "core/cloudsync/GoogleDriveStatus.h"
#include "core/net/HttpClient.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace Ostrane::Core {
class AppSettings;
}

namespace Ostrane::Core::CloudSync {

class OAuthCallbackListener;

// Connects the program to the user's Google account: sign-in in the system
// browser (authorization code with PKCE, S256) through a one-shot loopback
// callback, the tokens and account data in the settings (the store protects
// the tokens), renewal of the access token, the token source of the Drive
// revision transport, sign-out, and the manual upload and download of the
// configuration file. With the user's own OAuth client (id and secret) the
// token requests go to Google; otherwise to the maker's relay, which keeps
// the client secret. Cheap and short-lived; held by shared_ptr so that its
// requests keep it alive. UI thread.
class GoogleDriveSyncService : public std::enable_shared_from_this<GoogleDriveSyncService>
{
    struct Passkey
    {};

public:
    using BrowserOpener = std::function<void(const QUrl& address)>;

    enum class LoginState
    {
        None = 0,
        Pending = 1,
        Succeeded = 2,
        Failed = 3,
    };

    struct LoginOutcome
    {
        bool Finished = false;
        bool Succeeded = false;
        std::optional<QString> Error;
    };

    // What the program leaves at its default and tests replace.
    struct Environment
    {
        // Unix milliseconds; the system's time when none.
        std::function<qint64()> NowMs;
        std::chrono::milliseconds CallbackHeadTimeout{5000};
    };

    static constexpr QStringView DriveFileScope = u"https://www.googleapis.com/auth/drive.file";
    static constexpr QStringView DriveScope = u"https://www.googleapis.com/auth/drive";
    static constexpr QStringView ConfigFileName = u"Tamrix-config-v1.json";

    static std::shared_ptr<GoogleDriveSyncService> Create(std::shared_ptr<AppSettings> settings);
    static std::shared_ptr<GoogleDriveSyncService> Create(std::shared_ptr<AppSettings> settings,
                                                          Environment environment);
    GoogleDriveSyncService(Passkey, std::shared_ptr<AppSettings> settings, Environment environment);
    ~GoogleDriveSyncService();
    GoogleDriveSyncService(const GoogleDriveSyncService&) = delete;
    GoogleDriveSyncService& operator=(const GoogleDriveSyncService&) = delete;

    // Starts a sign-in and returns once the browser was asked to open the
    // authorization address (no text), or with the user's failure text. The
    // outcome arrives later through GetLoginOutcome. The opener defaults to
    // the desktop's handler.
    QCoro::Task<std::optional<QString>> StartLoginAsync(BrowserOpener opener = {});
    LoginOutcome GetLoginOutcome() const;
    LoginState State() const { return m_state; }
    // Ends a running sign-in; its state stays as it is.
    void CancelLogin();
    void Dispose() { CancelLogin(); }

    GoogleDriveStatus GetStatus() const;
    // A still valid access token, renewed when it has 120 s or less left;
    // empty text when there is none, and LastAuthorizationMessage says why.
    QCoro::Task<QString> EnsureAccessTokenAsync(std::stop_token cancel = {});
    // The token source of automatic sync: CloudTransportException with the
    // reason instead of an empty token.
    QCoro::Task<QString> GetAutomaticSyncTokenAsync(std::stop_token cancel);
    // Revokes and forgets the sign-in; always succeeds.
    QCoro::Task<CloudSyncResult> LogoutAsync();
    // Forgets the tokens after Google refused a request for lack of scope.
    void ClearAuthState();
    static bool IsScopeInsufficient(const QString& responseText);

    // The configuration envelope to and from "Tamrix-config-v1.json".
    QCoro::Task<CloudSyncResult> UploadAsync(QString envelope);
    QCoro::Task<CloudSyncResult> DownloadAsync();

    const QString& LastAuthorizationMessage() const { return m_lastAuthorizationMessage; }
    bool NeedsReconnect() const { return m_needsReconnect; }

    static QString Base64Url(const QByteArray& bytes);
    static QString Sha256Base64Url(const QString& text);

private:
    // Own client id and secret, or both empty for the relay.
    using OAuthClient = std::pair<QString, QString>;
    using FormFields = QList<std::pair<QString, QString>>;
    enum class Transfer
    {
        Upload,
        Download,
    };
    // A lookup of the configuration file: its id, or the failed answer.
    struct ConfigLookup
    {
        std::optional<QString> Id;
        int FailedStatus = 0;
        QString FailedBody;
    };

    static OAuthClient LocalClient(const AppSettings& settings);
    qint64 NowMs() const;
    QCoro::Task<QString> GetOfficialClientIdAsync(std::stop_token cancel);
    QCoro::Task<Net::HttpResponse> RequestTokenAsync(OAuthClient client, FormFields fields, std::stop_token cancel);
    QCoro::Task<void> HandleCallbackAsync(std::shared_ptr<std::stop_source> attempt, QHash<QString, QString> query,
                                          QString redirectUri, QString verifier, OAuthClient client);
    QCoro::Task<bool> ExchangeCodeAsync(QString code, QString verifier, QString redirectUri, OAuthClient client,
                                        std::stop_token cancel);
    QCoro::Task<void> FillUserInfoAsync(QString accessToken);
    void SetLoginOutcome(const QString& failure);
    QCoro::Task<ConfigLookup> FindConfigFileAsync(QString accessToken);
    // The failure of a transfer request that Google answered.
    CloudSyncResult FailedTransfer(Transfer transfer, int status, const QString& body);
    QCoro::Task<std::optional<CloudSyncResult>> StartTransferAsync(QString& accessToken, QString& fileId,
                                                                   Transfer transfer);

    std::shared_ptr<AppSettings> m_settings;
    Environment m_environment;
    std::unique_ptr<OAuthCallbackListener> m_listener;
    std::shared_ptr<std::stop_source> m_attempt;
    LoginState m_state = LoginState::None;
    QString m_failureText;
    QString m_lastAuthorizationMessage;
    bool m_needsReconnect = false;
};

} // namespace Ostrane::Core::CloudSync
