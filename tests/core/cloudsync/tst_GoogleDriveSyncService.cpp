#include "CloudSyncTestSupport.h"
#include "core/cloudsync/CloudTransportException.h"
#include "core/cloudsync/GoogleDriveSyncService.h"
#include "core/cloudsync/GoogleEndpoints.h"
#include "core/cloudsync/OAuthCallbackListener.h"
#include "core/settings/AppSettings.h"
#include "support/FakeGoogleServer.h"
#include "support/TestSupport.h"

#include <QCoroFuture>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <memory>

using namespace Ostrane::Core::CloudSync;
using Ostrane::Core::AppSettings;
using Tamrix::Test::FakeGoogleServer;
using Tamrix::Test::LogWatch;
using Tamrix::Test::CloudSync::Run;
using Request = Tamrix::Test::LoopbackHttpServer::Request;

namespace {

constexpr qint64 Now = 1'780'000'000'000;
const QString Success = QStringLiteral("Google Drive 登录成功，可以关闭此页面。");
const QString Envelope = QStringLiteral("{\"app\":\"Tamrix\",\"version\":2,\"ini\":\"5L2g5aW9\"}");

QString SettingsFileText()
{
    QFile file(AppSettings::SettingsPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An address where nothing listens.
QUrl ClosedOrigin()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(u"http://127.0.0.1:%1"_qs.arg(port));
}

QCoro::Task<Ostrane::Core::Net::HttpResponse> SendAsync(Ostrane::Core::Net::HttpRequest request)
{
    QFuture<Ostrane::Core::Net::HttpResponse> sending =
        Ostrane::Core::Net::HttpClient::Shared().SendAsync(std::move(request));
    co_return co_await sending;
}

Ostrane::Core::Net::HttpResponse Send(Ostrane::Core::Net::HttpRequest request)
{
    return Run(SendAsync(std::move(request))).Value.value_or(Ostrane::Core::Net::HttpResponse{});
}

} // namespace

class tst_GoogleDriveSyncService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signInRunsThroughTheBrowserAndStoresProtectedTokens();
    void fakeTokenEndpointRefusesAWrongVerifier();
    void callbackOutcomes_data();
    void callbackOutcomes();
    void expiryIsGoogleLifetimeLessAMinute_data();
    void expiryIsGoogleLifetimeLessAMinute();
    void relayModeSignsInWithoutCredentials();
    void relayClientIdMustBeGoogles_data();
    void relayClientIdMustBeGoogles();
    void listenerThatCannotOpen();
    void cancelledSignInKeepsItsOutcome();

    void accessTokenRenewedWithTwoMinutesLeft_data();
    void accessTokenRenewedWithTwoMinutesLeft();
    void refreshFailures_data();
    void refreshFailures();
    void signOutDuringARefreshStoresNothing();
    void noSignInNeedsReconnect();
    void signOutRevokesAndForgets();
    void signOutWithoutNetworkStillForgets();

    void uploadCreatesTheFileThenReplacesIt();
    void firstUploadReplacesAFileAnotherDeviceMade();
    void failedLookupFailsTheTransfer();
    void downloadGivesTheContentOrItsAbsence();
    void staleFileIdFailsTheDownload();
    void failureBodiesAreCut();
    void scopeRefusalSignsOut_data();
    void scopeRefusalSignsOut();
    void signedOutTransferSendsNothing();
    void downloadOverTwentyMegabytesFails();

private:
    std::shared_ptr<GoogleDriveSyncService> Service(std::shared_ptr<AppSettings> settings = nullptr);
    // Settings of an account that signed in before.
    void SignedIn(qint64 accessTokenLeftMs = 3'000'000);
    // A sign-in whose browser the fake server plays; waits for its outcome.
    GoogleDriveSyncService::LoginOutcome SignIn(GoogleDriveSyncService& service, QUrl* address = nullptr);

    std::unique_ptr<FakeGoogleServer> m_google;
    qint64 m_now = Now;
};

void tst_GoogleDriveSyncService::init()
{
    QFile::remove(AppSettings::SettingsPath());
    AppSettings::ResetCurrentForTesting();
    m_google = std::make_unique<FakeGoogleServer>();
    QVERIFY(m_google->IsListening());
    GoogleEndpoints::SetForTesting(GoogleEndpoints::OnOrigin(m_google->Origin()));
    m_now = Now;
    auto settings = AppSettings::Current();
    settings->GoogleDriveClientId = m_google->ClientId;
    settings->GoogleDriveClientSecret = m_google->ClientSecret;
    settings->Save();
}

void tst_GoogleDriveSyncService::cleanup()
{
    m_google.reset();
}

std::shared_ptr<GoogleDriveSyncService> tst_GoogleDriveSyncService::Service(std::shared_ptr<AppSettings> settings)
{
    GoogleDriveSyncService::Environment environment;
    environment.NowMs = [this] { return m_now; };
    return GoogleDriveSyncService::Create(settings ? settings : AppSettings::Current(), environment);
}

void tst_GoogleDriveSyncService::SignedIn(qint64 accessTokenLeftMs)
{
    auto settings = AppSettings::Current();
    settings->GoogleDriveRefreshToken = u"1//stored-refresh"_qs;
    settings->GoogleDriveAccessToken = u"ya29.stored-access"_qs;
    settings->GoogleDriveTokenExpiry = m_now + accessTokenLeftMs;
    settings->GoogleDriveUserEmail = m_google->Email;
    settings->Save();
    m_google->AcceptRefreshToken(settings->GoogleDriveRefreshToken);
    m_google->AcceptAccessToken(settings->GoogleDriveAccessToken);
}

GoogleDriveSyncService::LoginOutcome tst_GoogleDriveSyncService::SignIn(GoogleDriveSyncService& service, QUrl* address)
{
    QUrl opened;
    const auto started = Run(service.StartLoginAsync([&](const QUrl& url) {
        opened = url;
        m_google->PlayBrowser(url);
    }));
    if (!started.Value || *started.Value)
        return {true, false, started.Value ? **started.Value : started.ErrorText()};
    if (address)
        *address = opened;
    if (!QTest::qWaitFor([&] { return service.GetLoginOutcome().Finished && m_google->BrowserDone; }, 20000))
        return {false, false, u"<timed out>"_qs};
    return service.GetLoginOutcome();
}

void tst_GoogleDriveSyncService::signInRunsThroughTheBrowserAndStoresProtectedTokens()
{
    LogWatch log;
    auto service = Service();
    QUrl address;
    const auto outcome = SignIn(*service, &address);
    QVERIFY2(outcome.Succeeded, qPrintable(outcome.Error.value_or(QString())));
    QCOMPARE(outcome.Finished, true);
    QCOMPARE(outcome.Error, std::nullopt);
    QCOMPARE(m_google->BrowserAnswer, OAuthCallbackListener::AnswerBytes(Success));

    const QByteArray encoded = address.toEncoded();
    QVERIFY2(encoded.contains("&response_type=code&scope=openid%20email%20profile%20https%3A%2F%2Fwww.googleapis.com%"
                              "2Fauth%2Fdrive.file&access_type=offline&prompt=consent&code_challenge="),
             encoded.constData());
    const auto authorization = m_google->RequestsTo("GET", "/o/oauth2/v2/auth");
    QCOMPARE(authorization.size(), 1);
    const auto query = FakeGoogleServer::QueryOf(authorization.first());
    QCOMPARE(query.value(u"state"_qs).size(), 32);
    QCOMPARE(query.value(u"client_id"_qs), m_google->ClientId);
    QVERIFY(QRegularExpression(u"^http://127\\.0\\.0\\.1:[0-9]+/oauth/callback$"_qs)
                .match(query.value(u"redirect_uri"_qs))
                .hasMatch());
    const auto exchange = m_google->RequestsTo("POST", "/token");
    QCOMPARE(exchange.size(), 1);
    const auto form = FakeGoogleServer::FormOf(exchange.first());
    QCOMPARE(form.value(u"code_verifier"_qs).size(), 86);
    QCOMPARE(GoogleDriveSyncService::Sha256Base64Url(form.value(u"code_verifier"_qs)),
             query.value(u"code_challenge"_qs));
    QCOMPARE(form.value(u"redirect_uri"_qs), query.value(u"redirect_uri"_qs));
    // The grant reached Drive before it counted.
    QCOMPARE(m_google->RequestsTo("GET", "/drive/v3/files?pageSize=1&fields=files(id)").size(), 1);

    const auto status = service->GetStatus();
    QVERIFY(status.SignedIn);
    QCOMPARE(status.Email, m_google->Email);
    QCOMPARE(status.Avatar, m_google->Picture);
    auto settings = AppSettings::Current();
    QCOMPARE(settings->GoogleDriveRefreshToken, m_google->LastRefreshToken);
    QCOMPARE(settings->GoogleDriveAccessToken, m_google->LastAccessToken);
    QCOMPARE(settings->GoogleDriveTokenExpiry, Now + 3539 * 1000);
    const QString file = SettingsFileText();
    QVERIFY2(file.contains(u"GoogleDriveRefreshToken=dp:"_qs), qPrintable(file));
    QVERIFY2(file.contains(u"GoogleDriveAccessToken=dp:"_qs), qPrintable(file));
    QVERIFY(!file.contains(m_google->LastRefreshToken));
    QVERIFY(!file.contains(m_google->LastAccessToken));
    QVERIFY(!file.contains(m_google->ClientSecret));
    for (const QString& line : log.Lines()) {
        QVERIFY2(!line.contains(m_google->LastRefreshToken) && !line.contains(m_google->LastAccessToken) &&
                     !line.contains(u"4/code-"_qs),
                 qPrintable(line));
    }
    // The log itself masks the address.
    const QStringList info =
        log.Messages(u"INFO"_qs).filter(u"GoogleDriveSyncService.FillUserInfoAsync 成功：email="_qs);
    QCOMPARE(info.size(), 1);
    QVERIFY2(info.first().endsWith(u", avatar=yes"_qs), qPrintable(info.first()));
}

void tst_GoogleDriveSyncService::fakeTokenEndpointRefusesAWrongVerifier()
{
    // The verifier the browser's challenge was made from, and another.
    const QString verifier = GoogleDriveSyncService::Base64Url(QByteArray(64, 'v'));
    QTcpServer callback;
    QVERIFY(callback.listen(QHostAddress::LocalHost, 0));
    const QString redirect = u"http://127.0.0.1:%1/oauth/callback"_qs.arg(callback.serverPort());
    Ostrane::Core::Net::HttpRequest authorize;
    authorize.Redirects = Ostrane::Core::Net::HttpRedirects::Never;
    authorize.Url = QUrl(m_google->Origin().toString() + u"/o/oauth2/v2/auth?client_id="_qs + m_google->ClientId +
                         u"&response_type=code&code_challenge_method=S256&scope=x&state=s&redirect_uri="_qs + redirect +
                         u"&code_challenge="_qs + GoogleDriveSyncService::Sha256Base64Url(verifier));
    const auto answer = Send(authorize);
    QCOMPARE(answer.Status, 302);
    const QString code =
        QUrlQuery(QUrl::fromEncoded(answer.Header("Location"))).queryItemValue(u"code"_qs, QUrl::FullyDecoded);
    for (const auto& [tried, status] : QList<std::pair<QString, int>>{{verifier + u'x', 400}, {verifier, 200}}) {
        Ostrane::Core::Net::HttpRequest token;
        token.Method = "POST";
        token.Url = m_google->Server.Url(u"/token"_qs);
        token.Body = "client_id=" + m_google->ClientId.toLatin1() +
                     "&client_secret=" + m_google->ClientSecret.toLatin1() +
                     "&grant_type=authorization_code&redirect_uri=" + QUrl::toPercentEncoding(redirect) +
                     "&code=" + QUrl::toPercentEncoding(code) + "&code_verifier=" + tried.toLatin1();
        QCOMPARE(Send(token).Status, status);
    }
}

void tst_GoogleDriveSyncService::callbackOutcomes_data()
{
    QTest::addColumn<QString>("knob");
    QTest::addColumn<QString>("error");
    QTest::newRow("consent refused") << u"deny"_qs << u"Google 返回错误：access_denied"_qs;
    QTest::newRow("neither code nor error") << u"no code"_qs << u"未收到授权码"_qs;
    QTest::newRow("scope without Drive")
        << u"scope:openid email profile"_qs
        << u"未授予 Google Drive 文件同步权限，请重新登录，并在 Google 授权页勾选 Tamrix 的云端文件权限。"_qs;
    QTest::newRow("full Drive scope") << u"scope:openid https://www.googleapis.com/auth/drive email"_qs << QString();
    QTest::newRow("answer without scope") << u"no scope"_qs << QString();
    QTest::newRow("no refresh token, none stored") << u"no refresh"_qs << u"无法换取长期凭据，请检查网络后重试。"_qs;
    QTest::newRow("no refresh token, one stored") << u"no refresh, stored"_qs << QString();
    QTest::newRow("Drive refuses the grant")
        << u"drive 403"_qs
        << u"Google Drive 检查登录权限返回 HTTP 403：未授予云盘文件同步权限，请重新登录并在 Google 授权页勾选 Tamrix 的云端文件权限。"_qs;
}

void tst_GoogleDriveSyncService::callbackOutcomes()
{
    QFETCH(QString, knob);
    QFETCH(QString, error);
    if (knob == u"deny")
        m_google->DenyConsent = true;
    if (knob.startsWith(u"scope:"))
        m_google->GrantedScope = knob.mid(6);
    if (knob == u"no scope")
        m_google->GrantedScope.reset();
    if (knob.startsWith(u"no refresh"))
        m_google->IssueRefreshToken = false;
    if (knob == u"no refresh, stored")
        AppSettings::Current()->GoogleDriveRefreshToken = u"1//kept"_qs;
    if (knob == u"drive 403")
        m_google->RefuseScope = true;
    auto service = Service();
    GoogleDriveSyncService::LoginOutcome outcome;
    if (knob == u"no code") {
        // A callback with the state and nothing else.
        const auto started = Run(service->StartLoginAsync([&](const QUrl& url) {
            const QUrlQuery query(url);
            m_google->PlayBrowser(QUrl(query.queryItemValue(u"redirect_uri"_qs, QUrl::FullyDecoded) + u"?state="_qs +
                                       query.queryItemValue(u"state"_qs, QUrl::FullyEncoded)));
        }));
        QVERIFY(started.Value && !*started.Value);
        QTRY_VERIFY_WITH_TIMEOUT(service->GetLoginOutcome().Finished && m_google->BrowserDone, 20000);
        outcome = service->GetLoginOutcome();
    } else {
        outcome = SignIn(*service);
    }
    QVERIFY(outcome.Finished);
    QCOMPARE(outcome.Succeeded, error.isEmpty());
    QCOMPARE(outcome.Error.value_or(QString()), error);
    const QString page = error.isEmpty() ? Success : u"Google 登录失败："_qs + error;
    QCOMPARE(m_google->BrowserAnswer, OAuthCallbackListener::AnswerBytes(page));
    if (knob == u"no refresh, stored")
        QCOMPARE(AppSettings::Current()->GoogleDriveRefreshToken, u"1//kept"_qs);
    if (!error.isEmpty())
        QVERIFY(!SettingsFileText().contains(u"GoogleDriveAccessToken=dp:"_qs));
}

void tst_GoogleDriveSyncService::expiryIsGoogleLifetimeLessAMinute_data()
{
    QTest::addColumn<qint64>("expiresIn");
    QTest::addColumn<qint64>("aheadSeconds");
    QTest::newRow("no expires_in") << qint64(-1) << qint64(3540);
    QTest::newRow("100 s") << qint64(100) << qint64(60);
    QTest::newRow("121 s") << qint64(121) << qint64(61);
}

void tst_GoogleDriveSyncService::expiryIsGoogleLifetimeLessAMinute()
{
    QFETCH(qint64, expiresIn);
    QFETCH(qint64, aheadSeconds);
    m_google->ExpiresIn = expiresIn < 0 ? std::nullopt : std::optional<qint64>(expiresIn);
    auto service = Service();
    QVERIFY(SignIn(*service).Succeeded);
    QCOMPARE(AppSettings::Current()->GoogleDriveTokenExpiry, Now + aheadSeconds * 1000);

    // A refresh follows the same rule.
    m_now = AppSettings::Current()->GoogleDriveTokenExpiry;
    QCOMPARE(Run(service->EnsureAccessTokenAsync()).Value, m_google->LastAccessToken);
    QCOMPARE(AppSettings::Current()->GoogleDriveTokenExpiry, m_now + aheadSeconds * 1000);
}

void tst_GoogleDriveSyncService::relayModeSignsInWithoutCredentials()
{
    auto settings = AppSettings::Current();
    settings->GoogleDriveClientSecret.clear();
    auto service = Service();
    const auto outcome = SignIn(*service);
    QVERIFY2(outcome.Succeeded, qPrintable(outcome.Error.value_or(QString())));
    QCOMPARE(FakeGoogleServer::QueryOf(m_google->RequestsTo("GET", "/o/oauth2/v2/auth").first()).value(u"client_id"_qs),
             m_google->RelayClientId);
    QCOMPARE(m_google->RequestsTo("POST", "/token").size(), 0);
    const auto exchange = m_google->RequestsTo("POST", "/tamrix/oauth/token");
    QCOMPARE(exchange.size(), 1);
    QCOMPARE(FakeGoogleServer::FormOf(exchange.first()).keys().size(), 4);

    settings->GoogleDriveAccessToken.clear();
    QCOMPARE(Run(service->EnsureAccessTokenAsync()).Value, m_google->LastAccessToken);
    QCOMPARE(m_google->RequestsTo("POST", "/tamrix/oauth/token").size(), 2);
}

void tst_GoogleDriveSyncService::relayClientIdMustBeGoogles_data()
{
    QTest::addColumn<QString>("relayId");
    QTest::addColumn<bool>("relayMissing");
    QTest::newRow("id without Google's suffix") << u"relay-client.example.com"_qs << false;
    QTest::newRow("blank id") << u"  "_qs << false;
    QTest::newRow("no relay yet") << QString() << true;
}

void tst_GoogleDriveSyncService::relayClientIdMustBeGoogles()
{
    QFETCH(QString, relayId);
    QFETCH(bool, relayMissing);
    m_google->RelayClientId = relayId;
    if (relayMissing) {
        GoogleEndpoints endpoints = GoogleEndpoints::OnOrigin(m_google->Origin());
        endpoints.RelayClient = QUrl();
        endpoints.RelayToken = QUrl();
        GoogleEndpoints::SetForTesting(endpoints);
    }
    AppSettings::Current()->GoogleDriveClientId.clear();
    LogWatch log;
    auto service = Service();
    bool opened = false;
    const auto started = Run(service->StartLoginAsync([&](const QUrl&) { opened = true; }));
    QCOMPARE(started.Value, std::optional<QString>(u"暂时无法打开 Google 登录，请检查网络后重试。"_qs));
    QVERIFY(!opened);
    QVERIFY(!service->GetLoginOutcome().Finished);
    QVERIFY(log.Contains(u"WARN"_qs, u"GoogleDriveSyncService.StartLogin 失败："_qs));
}

void tst_GoogleDriveSyncService::listenerThatCannotOpen()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks open descriptors while the exception is made.
    QSKIP("no descriptor can be left free for the sanitizers");
#endif
    auto service = Service();
    // No descriptor left for the listener's socket.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = ::open("/dev/null", O_RDONLY);
    QVERIFY(lowest >= 0);
    ::close(lowest);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowest);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    bool opened = false;
    const auto started = Run(service->StartLoginAsync([&](const QUrl&) { opened = true; }));
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    QCOMPARE(started.Value,
             std::optional<QString>(u"无法启动本地 Google 登录回调，请检查安全软件是否允许 Tamrix 使用本机连接。"_qs));
    QVERIFY(!opened);
}

void tst_GoogleDriveSyncService::cancelledSignInKeepsItsOutcome()
{
    auto service = Service();
    QUrl address;
    const auto started = Run(service->StartLoginAsync([&](const QUrl& url) { address = url; }));
    QVERIFY(started.Value && !*started.Value);
    QCOMPARE(service->State(), GoogleDriveSyncService::LoginState::Pending);
    service->CancelLogin();
    const auto outcome = service->GetLoginOutcome();
    QCOMPARE(outcome.Finished, false);
    QCOMPARE(outcome.Succeeded, false);
    QCOMPARE(outcome.Error, std::nullopt);

    // The callback port is closed now.
    m_google->PlayBrowser(address);
    QTRY_VERIFY_WITH_TIMEOUT(m_google->BrowserDone, 20000);
    QCOMPARE(m_google->BrowserAnswer, QByteArray());
    QCOMPARE(service->GetLoginOutcome().Finished, false);
    QCOMPARE(m_google->RequestsTo("POST", "/token").size(), 0);
}

void tst_GoogleDriveSyncService::accessTokenRenewedWithTwoMinutesLeft_data()
{
    QTest::addColumn<qint64>("leftMs");
    QTest::addColumn<bool>("renewed");
    QTest::newRow("119 s left") << qint64(119'000) << true;
    QTest::newRow("121 s left") << qint64(121'000) << false;
}

void tst_GoogleDriveSyncService::accessTokenRenewedWithTwoMinutesLeft()
{
    QFETCH(qint64, leftMs);
    QFETCH(bool, renewed);
    SignedIn(leftMs);
    auto service = Service();
    const auto token = Run(service->GetAutomaticSyncTokenAsync({}));
    QVERIFY2(token.Value, qPrintable(token.ErrorText()));
    QCOMPARE(m_google->RequestsTo("POST", "/token").size(), renewed ? 1 : 0);
    QCOMPARE(*token.Value, renewed ? m_google->LastAccessToken : u"ya29.stored-access"_qs);
    // The token is kept for the next request.
    QCOMPARE(Run(service->GetAutomaticSyncTokenAsync({})).Value, token.Value);
    QCOMPARE(m_google->RequestsTo("POST", "/token").size(), renewed ? 1 : 0);
    if (renewed) {
        const auto form = FakeGoogleServer::FormOf(m_google->RequestsTo("POST", "/token").first());
        QCOMPARE(form.value(u"grant_type"_qs), u"refresh_token"_qs);
        QCOMPARE(form.value(u"refresh_token"_qs), u"1//stored-refresh"_qs);
        QCOMPARE(AppSettings::Current()->GoogleDriveTokenExpiry, Now + 3539 * 1000);
        QVERIFY(SettingsFileText().contains(u"GoogleDriveAccessToken=dp:"_qs));
        QCOMPARE(AppSettings::Load()->GoogleDriveAccessToken, m_google->LastAccessToken);
    }
}

void tst_GoogleDriveSyncService::refreshFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QString>("message");
    const QString revoked = u"Google 授权已失效（可能被撤销或长期未使用），请重新登录"_qs;
    QTest::newRow("invalid_grant") << 400 << QByteArray("{\"error\":\"invalid_grant\"}") << true << revoked;
    QTest::newRow("invalid_client") << 400 << QByteArray("{\"error\":\"invalid_client\"}") << true << revoked;
    QTest::newRow("401") << 401 << QByteArray("{}") << true << revoked;
    QTest::newRow("403") << 403 << QByteArray("{}") << true << revoked;
    QTest::newRow("500") << 500 << QByteArray("oops") << false << u"刷新 Google 授权暂时失败 (HTTP 500)，稍后重试"_qs;
    QTest::newRow("no access_token") << 200 << QByteArray("{\"expires_in\":3600}") << false
                                     << u"无法连接 Google 服务，请检查网络或代理设置"_qs;
}

void tst_GoogleDriveSyncService::refreshFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, reconnect);
    QFETCH(QString, message);
    SignedIn(0);
    m_google->RefreshFailStatus = status;
    m_google->RefreshFailBody = body;
    LogWatch log;
    auto service = Service();
    QCOMPARE(Run(service->EnsureAccessTokenAsync()).Value, QString());
    QCOMPARE(service->LastAuthorizationMessage(), message);
    QCOMPARE(service->NeedsReconnect(), reconnect);
    const auto automatic = Run(service->GetAutomaticSyncTokenAsync({}));
    const auto error = automatic.ErrorAs<CloudTransportException>();
    QVERIFY2(error, qPrintable(automatic.ErrorText()));
    QCOMPARE(error->Message(), message);
    QCOMPARE(error->NeedsReconnect(), reconnect);
    QCOMPARE(error->StatusCode(), std::nullopt);
    // Failures leave the stored sign-in alone.
    QCOMPARE(AppSettings::Load()->GoogleDriveRefreshToken, u"1//stored-refresh"_qs);
    QCOMPARE(AppSettings::Load()->GoogleDriveAccessToken, u"ya29.stored-access"_qs);
    for (const QString& line : log.Lines())
        QVERIFY2(!line.contains(QString::fromLatin1(body)) || body == "{}", qPrintable(line));
}

void tst_GoogleDriveSyncService::signOutDuringARefreshStoresNothing()
{
    SignedIn(0);
    m_google->OnRefresh = [] {
        auto current = AppSettings::Current();
        current->GoogleDriveRefreshToken.clear();
        current->GoogleDriveAccessToken.clear();
        current->Save();
    };
    auto service = Service();
    QCOMPARE(Run(service->EnsureAccessTokenAsync()).Value, QString());
    QCOMPARE(service->LastAuthorizationMessage(), u"Google 登录信息已变化，等待重新检查"_qs);
    QVERIFY(!service->NeedsReconnect());
    QCOMPARE(AppSettings::Load()->GoogleDriveAccessToken, QString());
    QCOMPARE(AppSettings::Current()->GoogleDriveAccessToken, QString());
}

void tst_GoogleDriveSyncService::noSignInNeedsReconnect()
{
    auto service = Service();
    QCOMPARE(Run(service->EnsureAccessTokenAsync()).Value, QString());
    QCOMPARE(service->LastAuthorizationMessage(), u"Google Drive 未登录，请先登录"_qs);
    QVERIFY(service->NeedsReconnect());
    QVERIFY(m_google->Server.Requests().isEmpty());

    // And without network.
    SignedIn(0);
    GoogleEndpoints::SetForTesting(GoogleEndpoints::OnOrigin(ClosedOrigin()));
    QCOMPARE(Run(service->EnsureAccessTokenAsync()).Value, QString());
    QCOMPARE(service->LastAuthorizationMessage(), u"无法连接 Google 服务，请检查网络或代理设置"_qs);
    QVERIFY(!service->NeedsReconnect());
}

void tst_GoogleDriveSyncService::signOutRevokesAndForgets()
{
    SignedIn();
    auto settings = AppSettings::Current();
    settings->GoogleDriveFileId = u"file1"_qs;
    settings->GoogleDriveLastSync = Now;
    settings->GoogleDriveUserAvatar = u"https://example.com/a.png"_qs;
    settings->Save();
    auto service = Service();
    const auto result = Run(service->LogoutAsync());
    QVERIFY(result.Value && result.Value->Succeeded);
    QCOMPARE(m_google->RevokedTokens, QSet<QString>{u"ya29.stored-access"_qs});
    const auto stored = AppSettings::Load();
    QCOMPARE(stored->GoogleDriveRefreshToken, QString());
    QCOMPARE(stored->GoogleDriveAccessToken, QString());
    QCOMPARE(stored->GoogleDriveFileId, QString());
    QCOMPARE(stored->GoogleDriveUserEmail, QString());
    QCOMPARE(stored->GoogleDriveUserAvatar, QString());
    QCOMPARE(stored->GoogleDriveTokenExpiry, qint64(0));
    QCOMPARE(stored->GoogleDriveLastSync, qint64(0));
    QCOMPARE(stored->GoogleDriveClientId, m_google->ClientId);
    QVERIFY(!service->GetStatus().SignedIn);
}

void tst_GoogleDriveSyncService::signOutWithoutNetworkStillForgets()
{
    SignedIn(0);
    GoogleEndpoints::SetForTesting(GoogleEndpoints::OnOrigin(ClosedOrigin()));
    auto service = Service();
    const auto result = Run(service->LogoutAsync());
    QVERIFY(result.Value && result.Value->Succeeded);
    QCOMPARE(AppSettings::Load()->GoogleDriveRefreshToken, QString());
    QVERIFY(!service->GetStatus().SignedIn);
}

void tst_GoogleDriveSyncService::uploadCreatesTheFileThenReplacesIt()
{
    SignedIn();
    auto service = Service();
    const auto created = Run(service->UploadAsync(Envelope));
    QVERIFY2(created.Value && created.Value->Succeeded, qPrintable(created.Value ? created.Value->Message : QString()));
    const auto posts = m_google->RequestsTo("POST", "/upload/drive/v3/files");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().Path, QByteArray("/upload/drive/v3/files?uploadType=multipart"));
    const QByteArray boundary = "tamrix_boundary_" + QByteArray::number(Now);
    QCOMPARE(posts.first().Header("Content-Type"), "multipart/related; boundary=" + boundary);
    QCOMPARE(posts.first().Body, "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" +
                                     "{\"name\":\"Tamrix-config-v1.json\"}\r\n--" + boundary +
                                     "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + Envelope.toUtf8() +
                                     "\r\n--" + boundary + "--");
    QCOMPARE(posts.first().Header("Authorization"), QByteArray("Bearer ya29.stored-access"));
    const auto files = m_google->FilesNamed(u"Tamrix-config-v1.json"_qs);
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().Content, Envelope.toUtf8());
    QCOMPARE(AppSettings::Load()->GoogleDriveFileId, files.first().Id);
    QCOMPARE(AppSettings::Load()->GoogleDriveLastSync, Now);

    m_now += 5000;
    QVERIFY(Run(service->UploadAsync(u"{\"second\":1}"_qs)).Value->Succeeded);
    const auto patches = m_google->RequestsTo("PATCH", "/upload/drive/v3/files/");
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first().Path, "/upload/drive/v3/files/" + files.first().Id.toLatin1() + "?uploadType=media");
    QCOMPARE(m_google->FindFile(files.first().Id)->Content, QByteArray("{\"second\":1}"));
    QCOMPARE(m_google->FilesNamed(u"Tamrix-config-v1.json"_qs).size(), 1);
    QCOMPARE(AppSettings::Load()->GoogleDriveLastSync, Now + 5000);
}

void tst_GoogleDriveSyncService::firstUploadReplacesAFileAnotherDeviceMade()
{
    SignedIn();
    const QString id = m_google->AddFile({{}, u"Tamrix-config-v1.json"_qs, u"application/json"_qs, {}, {}, "old"});
    auto service = Service();
    QVERIFY(Run(service->UploadAsync(Envelope)).Value->Succeeded);
    const auto lookup = m_google->RequestsTo("GET", "/drive/v3/files?q=");
    QCOMPARE(lookup.size(), 1);
    QCOMPARE(lookup.first().Path,
             QByteArray(
                 "/drive/v3/files?q=name%3D%27Tamrix-config-v1.json%27%20and%20trashed%3Dfalse&fields=files(id,name)"));
    QCOMPARE(m_google->RequestsTo("POST", "/upload").size(), 0);
    QCOMPARE(m_google->FindFile(id)->Content, Envelope.toUtf8());
    QCOMPARE(AppSettings::Load()->GoogleDriveFileId, id);
}

void tst_GoogleDriveSyncService::failedLookupFailsTheTransfer()
{
    SignedIn();
    m_google->DriveFailStatus = 500;
    m_google->DriveFailBody = "backend error";
    auto service = Service();
    const auto upload = Run(service->UploadAsync(Envelope));
    QCOMPARE(upload.Value->Succeeded, false);
    QCOMPARE(upload.Value->Message, u"上传失败 (HTTP 500)：backend error"_qs);
    QCOMPARE(m_google->RequestsTo("POST", "/upload").size(), 0);
    const auto download = Run(service->DownloadAsync());
    QCOMPARE(download.Value->Message, u"下载失败 (HTTP 500)：backend error"_qs);
    QCOMPARE(download.Value->RemoteMissing, false);

    GoogleEndpoints endpoints = GoogleEndpoints::OnOrigin(m_google->Origin());
    endpoints.DriveFiles = QUrl(ClosedOrigin().toString() + u"/drive/v3/files"_qs);
    GoogleEndpoints::SetForTesting(endpoints);
    QVERIFY(Run(service->UploadAsync(Envelope)).Value->Message.startsWith(u"上传异常："_qs));
    QVERIFY(Run(service->DownloadAsync()).Value->Message.startsWith(u"下载异常："_qs));
    QCOMPARE(AppSettings::Load()->GoogleDriveFileId, QString());
}

void tst_GoogleDriveSyncService::downloadGivesTheContentOrItsAbsence()
{
    SignedIn();
    auto service = Service();
    const auto missing = Run(service->DownloadAsync());
    QCOMPARE(missing.Value->Message, u"云端暂无配置文件，请先上传"_qs);
    QVERIFY(missing.Value->RemoteMissing);
    QVERIFY(!missing.Value->AuthRequired);

    const QString id =
        m_google->AddFile({{}, u"Tamrix-config-v1.json"_qs, u"application/json"_qs, {}, {}, Envelope.toUtf8()});
    m_now += 1000;
    const auto found = Run(service->DownloadAsync());
    QVERIFY(found.Value->Succeeded);
    QCOMPARE(found.Value->Content, Envelope);
    QCOMPARE(AppSettings::Load()->GoogleDriveFileId, id);
    QCOMPARE(AppSettings::Load()->GoogleDriveLastSync, Now + 1000);
    QCOMPARE(m_google->RequestsTo("GET", "/drive/v3/files/" + id.toLatin1() + "?alt=media").size(), 1);
}

void tst_GoogleDriveSyncService::staleFileIdFailsTheDownload()
{
    SignedIn();
    AppSettings::Current()->GoogleDriveFileId = u"gone"_qs;
    AppSettings::Current()->Save();
    auto service = Service();
    const auto result = Run(service->DownloadAsync());
    QVERIFY2(result.Value->Message.startsWith(u"下载失败 (HTTP 404)：{\"error\":"_qs),
             qPrintable(result.Value->Message));
    QVERIFY(!result.Value->AuthRequired);
    QCOMPARE(AppSettings::Load()->GoogleDriveFileId, u"gone"_qs);
}

void tst_GoogleDriveSyncService::failureBodiesAreCut()
{
    SignedIn();
    AppSettings::Current()->GoogleDriveFileId = u"file1"_qs;
    m_google->DriveFailStatus = 502;
    m_google->DriveFailBody = QByteArray(300, 'a') + QByteArray(200, 'b');
    LogWatch log;
    auto service = Service();
    QCOMPARE(Run(service->UploadAsync(Envelope)).Value->Message, u"上传失败 (HTTP 502)："_qs + QString(200, u'a'));
    QVERIFY(log.Contains(u"WARN"_qs, u"GoogleDriveSyncService.UploadAsync 失败 (HTTP 502)：[响应正文已脱敏]"_qs));
    for (const QString& line : log.Lines())
        QVERIFY2(!line.contains(u"aaaa"_qs), qPrintable(line));
}

void tst_GoogleDriveSyncService::scopeRefusalSignsOut_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("message");
    QTest::newRow("upload") << true
                            << u"当前登录授权缺少 Drive 权限（旧版授权所致），已自动退出登录，请重新登录后再上传。"_qs;
    QTest::newRow("download")
        << false << u"当前登录授权缺少 Drive 权限（旧版授权所致），已自动退出登录，请重新登录后再恢复。"_qs;
}

void tst_GoogleDriveSyncService::scopeRefusalSignsOut()
{
    QFETCH(bool, upload);
    QFETCH(QString, message);
    SignedIn();
    AppSettings::Current()->GoogleDriveFileId = u"file1"_qs;
    m_google->RefuseScope = true;
    LogWatch log;
    auto service = Service();
    const auto result = upload ? Run(service->UploadAsync(Envelope)) : Run(service->DownloadAsync());
    QCOMPARE(result.Value->Message, message);
    QVERIFY(result.Value->AuthRequired);
    const auto stored = AppSettings::Load();
    QCOMPARE(stored->GoogleDriveRefreshToken, QString());
    QCOMPARE(stored->GoogleDriveAccessToken, QString());
    QCOMPARE(stored->GoogleDriveFileId, QString());
    QCOMPARE(stored->GoogleDriveUserEmail, m_google->Email);
    QVERIFY(log.Contains(u"WARN"_qs, u"GoogleDriveSyncService: 检测到授权权限范围不足"_qs));
}

void tst_GoogleDriveSyncService::signedOutTransferSendsNothing()
{
    auto service = Service();
    const auto upload = Run(service->UploadAsync(Envelope));
    QCOMPARE(upload.Value->Message, u"Google Drive 未登录，请先登录"_qs);
    QVERIFY(upload.Value->AuthRequired);
    QVERIFY(Run(service->DownloadAsync()).Value->AuthRequired);
    QVERIFY(m_google->Server.Requests().isEmpty());
}

void tst_GoogleDriveSyncService::downloadOverTwentyMegabytesFails()
{
    SignedIn();
    const QString id = m_google->AddFile(
        {{}, u"Tamrix-config-v1.json"_qs, u"application/json"_qs, {}, {}, QByteArray(20 * 1024 * 1024 + 1, 'x')});
    AppSettings::Current()->GoogleDriveFileId = id;
    auto service = Service();
    QCOMPARE(Run(service->DownloadAsync()).Value->Message, u"下载异常：云服务响应超过 20 MB 限制。"_qs);
}

QTEST_GUILESS_MAIN(tst_GoogleDriveSyncService)
#include "tst_GoogleDriveSyncService.moc"
