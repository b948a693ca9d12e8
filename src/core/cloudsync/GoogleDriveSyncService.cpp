#include "core/cloudsync/GoogleDriveSyncService.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/JsonTree.h"
#include "base/util/OperationCanceledError.h"
#include "core/cloudsync/CloudHttp.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/cloudsync/GoogleDriveHttp.h"
#include "core/cloudsync/GoogleEndpoints.h"
#include "core/cloudsync/OAuthCallbackListener.h"
#include "core/net/HttpRequestError.h"
#include "core/settings/AppSettings.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QRandomGenerator>

#include <algorithm>

namespace Ostrane::Core::CloudSync {
namespace {

using namespace std::chrono_literals;

const QString Redacted = QStringLiteral("：[响应正文已脱敏]");
const QString CannotOpenLogin = QStringLiteral("暂时无法打开 Google 登录，请检查网络后重试。");
const QString ReLoginUpload =
    QStringLiteral("当前登录授权缺少 Drive 权限（旧版授权所致），已自动退出登录，请重新登录后再上传。");
const QString ReLoginDownload =
    QStringLiteral("当前登录授权缺少 Drive 权限（旧版授权所致），已自动退出登录，请重新登录后再恢复。");
constexpr std::chrono::milliseconds StandardTimeout = 100s;
constexpr std::chrono::milliseconds RelayTimeout = 15s;
constexpr qint64 RenewMarginMs = 120'000;

// Opening the loopback port failed.
class CallbackListenError : public std::runtime_error
{
public:
    CallbackListenError()
        : std::runtime_error("loopback listener")
    {}
};

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QByteArray FormBody(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The whole answer; a stop of the caller as OperationCanceledError, no
// answer at all as HttpRequestError.
QCoro::Task<Net::HttpResponse> SendAsync(Net::HttpRequest request, std::stop_token cancel)
{
    QFuture<Net::HttpResponse> sending = Net::HttpClient::Shared().SendAsync(std::move(request), cancel);
    Net::HttpResponse response = co_await sending;
    switch (response.Outcome) {
    case Net::HttpOutcome::Completed:
        co_return response;
    case Net::HttpOutcome::Canceled:
        throw OperationCanceledError();
    case Net::HttpOutcome::BodyTooLarge:
        throw CloudInvalidDataError("云服务响应超过 20 MB 限制。");
    default:
        throw Net::HttpRequestError(response.ErrorText, response.Status);
    }
}

// For Google's own endpoints: the platform's usual limit; a redirect stays
// within the origin, so a token never follows one elsewhere.
Net::HttpRequest StandardRequest(const QByteArray& method, const QUrl& url)
{
    Net::HttpRequest request;
    request.Method = method;
    request.Url = url;
    request.Timeout = StandardTimeout;
    request.Redirects = Net::HttpRedirects::SameOrigin;
    return request;
}

Net::HttpRequest StandardBearer(const QByteArray& method, const QUrl& url, const QString& token)
{
    Net::HttpRequest request = GoogleDriveHttp::BearerRequest(method, url, token);
    request.Timeout = StandardTimeout;
    request.Redirects = Net::HttpRedirects::SameOrigin;
    return request;
}

JsonTree ParseBody(const QByteArray& body)
{
    return JsonTree::Parse(body);
}

QString StringMember(const JsonTree& root, QStringView name)
{
    return root.StringMemberOrNull(name).value_or(QString());
}

qint64 ExpiresIn(const JsonTree& root)
{
    const JsonTree* member = root.Member(u"expires_in");
    if (!member)
        return 3600;
    const std::optional<qint64> value = member->IsNumber() ? member->Int64() : std::nullopt;
    if (!value)
        throw CloudInvalidDataError("Google 授权响应的 expires_in 无效。");
    return *value;
}

QString FileUrl(const QUrl& endpoint, const QString& id)
{
    return GoogleDriveHttp::FileAddress(QString::fromUtf8(endpoint.toEncoded()), id);
}

} // namespace

std::shared_ptr<GoogleDriveSyncService> GoogleDriveSyncService::Create(std::shared_ptr<AppSettings> settings)
{
    return Create(std::move(settings), Environment{});
}

std::shared_ptr<GoogleDriveSyncService> GoogleDriveSyncService::Create(std::shared_ptr<AppSettings> settings,
                                                                       Environment environment)
{
    return std::make_shared<GoogleDriveSyncService>(Passkey{}, std::move(settings), std::move(environment));
}

GoogleDriveSyncService::GoogleDriveSyncService(Passkey, std::shared_ptr<AppSettings> settings, Environment environment)
    : m_settings(std::move(settings))
    , m_environment(std::move(environment))
{}

GoogleDriveSyncService::~GoogleDriveSyncService()
{
    CancelLogin();
}

qint64 GoogleDriveSyncService::NowMs() const
{
    return m_environment.NowMs ? m_environment.NowMs() : QDateTime::currentMSecsSinceEpoch();
}

QString GoogleDriveSyncService::Base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString GoogleDriveSyncService::Sha256Base64Url(const QString& text)
{
    return Base64Url(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Sha256));
}

GoogleDriveSyncService::OAuthClient GoogleDriveSyncService::LocalClient(const AppSettings& settings)
{
    if (IsBlank(settings.GoogleDriveClientId) || IsBlank(settings.GoogleDriveClientSecret))
        return {};
    return {settings.GoogleDriveClientId, settings.GoogleDriveClientSecret};
}

GoogleDriveStatus GoogleDriveSyncService::GetStatus() const
{
    return {!IsBlank(m_settings->GoogleDriveRefreshToken), m_settings->GoogleDriveUserEmail,
            m_settings->GoogleDriveUserAvatar, m_settings->GoogleDriveFileId, m_settings->GoogleDriveLastSync};
}

GoogleDriveSyncService::LoginOutcome GoogleDriveSyncService::GetLoginOutcome() const
{
    switch (m_state) {
    case LoginState::Succeeded:
        return {true, true, std::nullopt};
    case LoginState::Failed:
        return {true, false, m_failureText.isEmpty() ? QStringLiteral("未知错误") : m_failureText};
    default:
        return {};
    }
}

void GoogleDriveSyncService::CancelLogin()
{
    if (m_attempt) {
        m_attempt->request_stop();
        m_attempt.reset();
    }
    m_listener.reset();
}

void GoogleDriveSyncService::SetLoginOutcome(const QString& failure)
{
    m_failureText = failure;
    m_state = failure.isEmpty() ? LoginState::Succeeded : LoginState::Failed;
}

QCoro::Task<QString> GoogleDriveSyncService::GetOfficialClientIdAsync(std::stop_token cancel)
{
    const QUrl address = GoogleEndpoints::Current().RelayClient;
    if (address.isEmpty())
        throw CloudInvalidDataError("Tamrix OAuth 配置不可用。");
    Net::HttpRequest request;
    request.Url = address;
    request.Timeout = RelayTimeout;
    request.Redirects = Net::HttpRedirects::Never;
    const Net::HttpResponse response = co_await SendAsync(std::move(request), std::move(cancel));
    if (!Net::IsSuccessStatus(response.Status))
        throw Net::HttpRequestError(QStringLiteral("Tamrix OAuth 配置请求失败"), response.Status);
    const JsonTree root = ParseBody(response.Body);
    const JsonTree* id = root.Member(u"client_id");
    if (!id || !id->IsString() || IsBlank(id->Text()) || !id->Text().endsWith(GoogleEndpoints::ClientIdSuffix))
        throw CloudInvalidDataError("Tamrix OAuth 配置不可用。");
    co_return id->Text();
}

QCoro::Task<Net::HttpResponse> GoogleDriveSyncService::RequestTokenAsync(OAuthClient client, FormFields fields,
                                                                         std::stop_token cancel)
{
    Net::HttpRequest request;
    if (!client.first.isEmpty()) {
        fields.append({QStringLiteral("client_id"), client.first});
        fields.append({QStringLiteral("client_secret"), client.second});
        request = StandardRequest(QByteArrayLiteral("POST"), GoogleEndpoints::Current().Token);
    } else {
        const QUrl relay = GoogleEndpoints::Current().RelayToken;
        if (relay.isEmpty())
            throw CloudInvalidDataError("Tamrix OAuth 配置不可用。");
        request.Method = QByteArrayLiteral("POST");
        request.Url = relay;
        request.Timeout = RelayTimeout;
        request.Redirects = Net::HttpRedirects::Never;
    }
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
    request.Body = FormBody(fields);
    co_return co_await SendAsync(std::move(request), std::move(cancel));
}

QCoro::Task<std::optional<QString>> GoogleDriveSyncService::StartLoginAsync(BrowserOpener opener)
{
    const std::shared_ptr<GoogleDriveSyncService> self = shared_from_this();
    CancelLogin();
    const auto attempt = std::make_shared<std::stop_source>();
    m_attempt = attempt;
    const std::stop_token cancel = attempt->get_token();
    try {
        const OAuthClient client = LocalClient(*m_settings);
        QString clientId = client.first;
        if (clientId.isEmpty())
            clientId = co_await GetOfficialClientIdAsync(cancel);
        if (cancel.stop_requested())
            throw OperationCanceledError();

        const QString verifier = Base64Url(RandomBytes(64));
        const QString state = Base64Url(RandomBytes(24));
        const QString challenge = Sha256Base64Url(verifier);

        auto listener = std::make_unique<OAuthCallbackListener>(state, m_environment.CallbackHeadTimeout);
        if (!listener->Listen())
            throw CallbackListenError();
        const QString redirectUri = listener->RedirectUri();
        const QString scopes = QStringLiteral("openid email profile ") + DriveFileScope;
        using GoogleDriveHttp::Escape;
        const QString address = QString::fromUtf8(GoogleEndpoints::Current().Authorization.toEncoded()) +
                                QStringLiteral("?client_id=") + Escape(clientId) + QStringLiteral("&redirect_uri=") +
                                Escape(redirectUri) + QStringLiteral("&response_type=code&scope=") + Escape(scopes) +
                                QStringLiteral("&access_type=offline&prompt=consent&code_challenge=") +
                                Escape(challenge) + QStringLiteral("&code_challenge_method=S256&state=") +
                                Escape(state);

        m_failureText.clear();
        m_state = LoginState::Pending;
        const std::weak_ptr<GoogleDriveSyncService> weak = self;
        QObject::connect(listener.get(), &OAuthCallbackListener::Received, listener.get(),
                         [weak, attempt, redirectUri, verifier, client](const QHash<QString, QString>& query) {
                             if (const auto service = weak.lock())
                                 (void)service->HandleCallbackAsync(attempt, query, redirectUri, verifier, client);
                         });
        m_listener = std::move(listener);

        const QUrl url = GoogleDriveHttp::Address(address);
        if (opener)
            opener(url);
        else
            QDesktopServices::openUrl(url);
        co_return std::nullopt;
    } catch (const std::exception& error) {
        if (m_attempt == attempt)
            CancelLogin();
        AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.StartLogin 失败：") + ExceptionTypeName(error));
        if (dynamic_cast<const CallbackListenError*>(&error))
            co_return QStringLiteral("无法启动本地 Google 登录回调，请检查安全软件是否允许 Tamrix 使用本机连接。");
        co_return CannotOpenLogin;
    }
}

QCoro::Task<void> GoogleDriveSyncService::HandleCallbackAsync(std::shared_ptr<std::stop_source> attempt,
                                                              QHash<QString, QString> query, QString redirectUri,
                                                              QString verifier, OAuthClient client)
{
    const std::shared_ptr<GoogleDriveSyncService> self = shared_from_this();
    const std::stop_token cancel = attempt->get_token();
    QString failure;
    try {
        if (query.contains(QStringLiteral("error"))) {
            failure = QStringLiteral("Google 返回错误：") + query.value(QStringLiteral("error"));
        } else if (const QString code = query.value(QStringLiteral("code")); !IsBlank(code)) {
            const bool exchanged = co_await ExchangeCodeAsync(code, verifier, redirectUri, client, cancel);
            if (!exchanged)
                failure = IsBlank(m_lastAuthorizationMessage) ? QStringLiteral("无法换取长期凭据，请检查网络后重试。")
                                                              : m_lastAuthorizationMessage;
        } else {
            failure = QStringLiteral("未收到授权码");
        }
    } catch (const std::exception& error) {
        if (cancel.stop_requested())
            co_return;
        AppLogger::Warn(QStringLiteral("GoogleDriveSyncService OAuth 回调处理失败：") + ExceptionTypeName(error));
        failure = QStringLiteral("无法处理本地 Google 登录回调，请重新登录。");
    }
    if (cancel.stop_requested())
        co_return;
    SetLoginOutcome(failure);
    if (m_attempt == attempt && m_listener) {
        m_listener->Respond(failure.isEmpty() ? QStringLiteral("Google Drive 登录成功，可以关闭此页面。")
                                              : QStringLiteral("Google 登录失败：") + failure);
        // Not within the listener's own signal.
        m_listener.release()->deleteLater();
    }
}

QCoro::Task<bool> GoogleDriveSyncService::ExchangeCodeAsync(QString code, QString verifier, QString redirectUri,
                                                            OAuthClient client, std::stop_token cancel)
{
    m_lastAuthorizationMessage.clear();
    try {
        const FormFields fields{{QStringLiteral("code"), code},
                                {QStringLiteral("code_verifier"), verifier},
                                {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                {QStringLiteral("redirect_uri"), redirectUri}};
        const Net::HttpResponse response = co_await RequestTokenAsync(client, fields, cancel);
        if (!Net::IsSuccessStatus(response.Status)) {
            AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.ExchangeCodeAsync 失败") + Redacted);
            co_return false;
        }
        const JsonTree root = ParseBody(response.Body);
        const QString accessToken = StringMember(root, u"access_token");
        const QString refreshToken = StringMember(root, u"refresh_token");
        const qint64 expiresIn = ExpiresIn(root);
        if (const std::optional<QString> scope = root.StringMemberOrNull(u"scope")) {
            const QStringList granted = scope->split(u' ');
            if (!granted.contains(DriveFileScope.toString()) && !granted.contains(DriveScope.toString())) {
                m_lastAuthorizationMessage = QStringLiteral(
                    "未授予 Google Drive 文件同步权限，请重新登录，并在 Google 授权页勾选 Tamrix 的云端文件权限。");
                co_return false;
            }
        }
        if (IsBlank(accessToken))
            co_return false;

        // The grant must reach Drive before it counts.
        const QUrl probe =
            GoogleDriveHttp::Address(QString::fromUtf8(GoogleEndpoints::Current().DriveFiles.toEncoded()) +
                                     QStringLiteral("?pageSize=1&fields=files(id)"));
        Net::HttpRequest probeRequest = GoogleDriveHttp::BearerRequest(QByteArrayLiteral("GET"), probe, accessToken);
        co_await CloudHttp::ReadAsync(CloudHttp::Client(), std::move(probeRequest), cancel, false,
                                      QStringLiteral("Google Drive 检查登录权限"));

        if (IsBlank(refreshToken) && IsBlank(m_settings->GoogleDriveRefreshToken))
            co_return false;
        if (!IsBlank(refreshToken))
            m_settings->GoogleDriveRefreshToken = refreshToken;
        m_settings->GoogleDriveAccessToken = accessToken;
        m_settings->GoogleDriveTokenExpiry = NowMs() + std::max<qint64>(expiresIn - 60, 60) * 1000;
        co_await FillUserInfoAsync(accessToken);
        m_settings->Save();
        co_return true;
    } catch (const CloudTransportException& error) {
        m_lastAuthorizationMessage = error.Message();
        AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.ExchangeCodeAsync 异常：") + ExceptionTypeName(error));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.ExchangeCodeAsync 异常：") + ExceptionTypeName(error));
    }
    co_return false;
}

QCoro::Task<void> GoogleDriveSyncService::FillUserInfoAsync(QString accessToken)
{
    if (IsBlank(accessToken))
        co_return;
    try {
        Net::HttpRequest request =
            StandardBearer(QByteArrayLiteral("GET"), GoogleEndpoints::Current().UserInfo, accessToken);
        const Net::HttpResponse response = co_await SendAsync(std::move(request), {});
        if (!Net::IsSuccessStatus(response.Status)) {
            AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.FillUserInfoAsync 失败 (HTTP ") +
                            QString::number(response.Status) + u')' + Redacted);
            co_return;
        }
        const JsonTree root = ParseBody(response.Body);
        if (root.Member(u"email"))
            m_settings->GoogleDriveUserEmail = StringMember(root, u"email");
        if (root.Member(u"picture"))
            m_settings->GoogleDriveUserAvatar = StringMember(root, u"picture");
        AppLogger::Info(QStringLiteral("GoogleDriveSyncService.FillUserInfoAsync 成功：email=") +
                        m_settings->GoogleDriveUserEmail + QStringLiteral(", avatar=") +
                        (m_settings->GoogleDriveUserAvatar.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes")));
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.FillUserInfoAsync 异常：") + ExceptionTypeName(error));
    }
}

QCoro::Task<QString> GoogleDriveSyncService::EnsureAccessTokenAsync(std::stop_token cancel)
{
    const std::shared_ptr<GoogleDriveSyncService> self = shared_from_this();
    m_lastAuthorizationMessage.clear();
    m_needsReconnect = false;
    if (!IsBlank(m_settings->GoogleDriveAccessToken) && NowMs() + RenewMarginMs < m_settings->GoogleDriveTokenExpiry) {
        // A copy: co_return moves from what it is given, a member too.
        const QString stored = m_settings->GoogleDriveAccessToken;
        co_return stored;
    }

    const QString refreshToken = m_settings->GoogleDriveRefreshToken;
    const OAuthClient client = LocalClient(*m_settings);
    const QString email = m_settings->GoogleDriveUserEmail;
    if (IsBlank(refreshToken)) {
        m_lastAuthorizationMessage = QStringLiteral("Google Drive 未登录，请先登录");
        m_needsReconnect = true;
        co_return QString();
    }
    try {
        const FormFields fields{{QStringLiteral("refresh_token"), refreshToken},
                                {QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
        const Net::HttpResponse response = co_await RequestTokenAsync(client, fields, cancel);
        if (Net::IsSuccessStatus(response.Status)) {
            const JsonTree root = ParseBody(response.Body);
            const QString accessToken = StringMember(root, u"access_token");
            if (IsBlank(accessToken))
                throw CloudInvalidDataError("Google 授权响应缺少 access_token。");
            const qint64 expiresIn = ExpiresIn(root);
            // A sign-out or a new sign-in while the refresh ran wins.
            const std::shared_ptr<AppSettings> current = AppSettings::Current();
            if (current->GoogleDriveRefreshToken != refreshToken || current->GoogleDriveUserEmail != email ||
                LocalClient(*current) != client) {
                m_lastAuthorizationMessage = QStringLiteral("Google 登录信息已变化，等待重新检查");
                co_return QString();
            }
            const qint64 expiry = NowMs() + std::max<qint64>(expiresIn - 60, 60) * 1000;
            for (AppSettings* settings : {current.get(), m_settings.get()}) {
                settings->GoogleDriveAccessToken = accessToken;
                settings->GoogleDriveTokenExpiry = expiry;
            }
            current->Save();
            co_return accessToken;
        }
        AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.EnsureAccessTokenAsync 刷新令牌失败 (HTTP ") +
                        QString::number(response.Status) + u')' + Redacted);
        const QString body = QString::fromUtf8(response.Body);
        m_needsReconnect = body.contains(u"invalid_grant") || body.contains(u"invalid_client") ||
                           response.Status == 401 || response.Status == 403;
        m_lastAuthorizationMessage = m_needsReconnect
                                         ? QStringLiteral("Google 授权已失效（可能被撤销或长期未使用），请重新登录")
                                         : QStringLiteral("刷新 Google 授权暂时失败 (HTTP ") +
                                               QString::number(response.Status) + QStringLiteral(")，稍后重试");
        co_return QString();
    } catch (const std::exception& error) {
        if (cancel.stop_requested() && dynamic_cast<const OperationCanceledError*>(&error))
            throw;
        AppLogger::Warn(
            QStringLiteral("GoogleDriveSyncService.EnsureAccessTokenAsync 异常（多半是网络无法访问 Google）：") +
            ExceptionTypeName(error));
    }
    m_lastAuthorizationMessage = QStringLiteral("无法连接 Google 服务，请检查网络或代理设置");
    m_needsReconnect = false;
    co_return QString();
}

QCoro::Task<QString> GoogleDriveSyncService::GetAutomaticSyncTokenAsync(std::stop_token cancel)
{
    const std::shared_ptr<GoogleDriveSyncService> self = shared_from_this();
    QString token = co_await EnsureAccessTokenAsync(std::move(cancel));
    if (token.isEmpty())
        throw CloudTransportException(m_lastAuthorizationMessage, m_needsReconnect);
    co_return token;
}

QCoro::Task<CloudSyncResult> GoogleDriveSyncService::LogoutAsync()
{
    const std::shared_ptr<GoogleDriveSyncService> self = shared_from_this();
    try {
        const QString token = co_await EnsureAccessTokenAsync({});
        if (!token.isEmpty()) {
            Net::HttpRequest request = StandardRequest(QByteArrayLiteral("POST"), GoogleEndpoints::Current().Revoke);
            request.Headers.append({QByteArrayLiteral("Content-Type"),
                                    QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8")});
            request.Body = QByteArrayLiteral("token=") + QUrl::toPercentEncoding(token);
            co_await SendAsync(std::move(request), {});
        }
    } catch (const std::exception&) {
        // Forgetting the sign-in does not depend on Google hearing of it.
    }
    m_settings->GoogleDriveRefreshToken.clear();
    m_settings->GoogleDriveAccessToken.clear();
    m_settings->GoogleDriveFileId.clear();
    m_settings->GoogleDriveUserEmail.clear();
    m_settings->GoogleDriveUserAvatar.clear();
    m_settings->GoogleDriveTokenExpiry = 0;
    m_settings->GoogleDriveLastSync = 0;
    m_settings->Save();
    co_return CloudSyncResult::Success();
}

void GoogleDriveSyncService::ClearAuthState()
{
    m_settings->GoogleDriveRefreshToken.clear();
    m_settings->GoogleDriveAccessToken.clear();
    m_settings->GoogleDriveFileId.clear();
    m_settings->GoogleDriveTokenExpiry = 0;
    m_settings->Save();
    AppLogger::Warn(QStringLiteral(
        "GoogleDriveSyncService: 检测到授权权限范围不足（旧版授权缺少 drive.file），已清除本地授权，请重新登录"));
}

bool GoogleDriveSyncService::IsScopeInsufficient(const QString& responseText)
{
    return responseText.contains(u"insufficientPermissions") ||
           responseText.contains(u"ACCESS_TOKEN_SCOPE_INSUFFICIENT") ||
           responseText.contains(u"Request had insufficient authentication scopes");
}

QCoro::Task<GoogleDriveSyncService::ConfigLookup> GoogleDriveSyncService::FindConfigFileAsync(QString accessToken)
{
    const QString address = QString::fromUtf8(GoogleEndpoints::Current().DriveFiles.toEncoded()) +
                            QStringLiteral("?q=") +
                            GoogleDriveHttp::Escape(QStringLiteral("name='Tamrix-config-v1.json' and trashed=false")) +
                            QStringLiteral("&fields=files(id,name)");
    Net::HttpRequest request = StandardBearer(QByteArrayLiteral("GET"), GoogleDriveHttp::Address(address), accessToken);
    const Net::HttpResponse response = co_await SendAsync(std::move(request), {});
    if (!Net::IsSuccessStatus(response.Status)) {
        AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.FindConfigFileAsync 失败 (HTTP ") +
                        QString::number(response.Status) + u')' + Redacted);
        co_return ConfigLookup{std::nullopt, response.Status, QString::fromUtf8(response.Body)};
    }
    const JsonTree root = ParseBody(response.Body);
    const JsonTree* files = root.Member(u"files");
    if (!files || !files->IsArray())
        throw CloudInvalidDataError("Drive 文件列表无效。");
    if (files->Elements().isEmpty())
        co_return ConfigLookup{};
    co_return ConfigLookup{files->Elements().first().StringMemberOrNull(u"id").value_or(QString()), 0, QString()};
}

CloudSyncResult GoogleDriveSyncService::FailedTransfer(Transfer transfer, int status, const QString& body)
{
    const bool upload = transfer == Transfer::Upload;
    AppLogger::Warn(QStringLiteral("GoogleDriveSyncService.") +
                    (upload ? QStringLiteral("UploadAsync") : QStringLiteral("DownloadAsync")) +
                    QStringLiteral(" 失败 (HTTP ") + QString::number(status) + u')' + Redacted);
    if (status == 403 && IsScopeInsufficient(body)) {
        ClearAuthState();
        return CloudSyncResult::Fail(upload ? ReLoginUpload : ReLoginDownload, true);
    }
    return CloudSyncResult::Fail((upload ? QStringLiteral("上传失败 (HTTP ") : QStringLiteral("下载失败 (HTTP ")) +
                                 QString::number(status) + QStringLiteral(")：") + body.left(200));
}

QCoro::Task<std::optional<CloudSyncResult>>
GoogleDriveSyncService::StartTransferAsync(QString& accessToken, QString& fileId, Transfer transfer)
{
    accessToken = co_await EnsureAccessTokenAsync({});
    if (accessToken.isEmpty())
        co_return CloudSyncResult::Fail(IsBlank(m_lastAuthorizationMessage)
                                            ? QStringLiteral("Google Drive 未登录或授权已失效")
                                            : m_lastAuthorizationMessage,
                                        true);
    fileId = m_settings->GoogleDriveFileId;
    if (IsBlank(fileId)) {
        // A failed lookup is not "no file": an upload would make a second one.
        const ConfigLookup lookup = co_await FindConfigFileAsync(accessToken);
        if (lookup.FailedStatus != 0)
            co_return FailedTransfer(transfer, lookup.FailedStatus, lookup.FailedBody);
        fileId = lookup.Id.value_or(QString());
    }
    co_return std::nullopt;
}

QCoro::Task<CloudSyncResult> GoogleDriveSyncService::UploadAsync(QString envelope)
{
    const std::shared_ptr<GoogleDriveSyncService> self = shared_from_this();
    try {
        QString accessToken;
        QString fileId;
        const std::optional<CloudSyncResult> stopped =
            co_await StartTransferAsync(accessToken, fileId, Transfer::Upload);
        if (stopped)
            co_return *stopped;
        const GoogleEndpoints& endpoints = GoogleEndpoints::Current();
        const bool create = IsBlank(fileId);
        Net::HttpRequest request;
        if (create) {
            const QString address =
                QString::fromUtf8(endpoints.DriveUpload.toEncoded()) + QStringLiteral("?uploadType=multipart");
            request = StandardBearer(QByteArrayLiteral("POST"), GoogleDriveHttp::Address(address), accessToken);
            GoogleDriveHttp::SetRelatedBody(request, QStringLiteral("tamrix_boundary_") + QString::number(NowMs()),
                                            QStringLiteral("{\"name\":\"Tamrix-config-v1.json\"}"), envelope);
        } else {
            const QString address = FileUrl(endpoints.DriveUpload, fileId) + QStringLiteral("?uploadType=media");
            request = StandardBearer(QByteArrayLiteral("PATCH"), GoogleDriveHttp::Address(address), accessToken);
            GoogleDriveHttp::SetJsonBody(request, envelope.toUtf8());
        }
        const Net::HttpResponse response = co_await SendAsync(std::move(request), {});
        if (!Net::IsSuccessStatus(response.Status))
            co_return FailedTransfer(Transfer::Upload, response.Status, QString::fromUtf8(response.Body));
        if (create)
            fileId = ParseBody(response.Body).StringMemberOrNull(u"id").value_or(QString());
        m_settings->GoogleDriveFileId = fileId;
        m_settings->GoogleDriveLastSync = NowMs();
        m_settings->Save();
        co_return CloudSyncResult::Success();
    } catch (const std::exception& error) {
        co_return CloudSyncResult::Fail(QStringLiteral("上传异常：") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<CloudSyncResult> GoogleDriveSyncService::DownloadAsync()
{
    const std::shared_ptr<GoogleDriveSyncService> self = shared_from_this();
    try {
        QString accessToken;
        QString fileId;
        const std::optional<CloudSyncResult> stopped =
            co_await StartTransferAsync(accessToken, fileId, Transfer::Download);
        if (stopped)
            co_return *stopped;
        if (IsBlank(fileId))
            co_return CloudSyncResult::Fail(QStringLiteral("云端暂无配置文件，请先上传"), false, true);
        const QString address = FileUrl(GoogleEndpoints::Current().DriveFiles, fileId) + QStringLiteral("?alt=media");
        Net::HttpRequest request =
            StandardBearer(QByteArrayLiteral("GET"), GoogleDriveHttp::Address(address), accessToken);
        request.MaxBodyBytes = CloudHttp::MaxResponseBytes;
        const Net::HttpResponse response = co_await SendAsync(std::move(request), {});
        if (!Net::IsSuccessStatus(response.Status))
            co_return FailedTransfer(Transfer::Download, response.Status, QString::fromUtf8(response.Body));
        m_settings->GoogleDriveFileId = fileId;
        m_settings->GoogleDriveLastSync = NowMs();
        m_settings->Save();
        co_return CloudSyncResult::Success(QString::fromUtf8(response.Body));
    } catch (const std::exception& error) {
        co_return CloudSyncResult::Fail(QStringLiteral("下载异常：") + QString::fromUtf8(error.what()));
    }
}

} // namespace Ostrane::Core::CloudSync
