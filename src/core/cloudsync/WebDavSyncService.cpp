#include "core/cloudsync/WebDavSyncService.h"

#include <QCoroFuture>

namespace Ostrane::Core::CloudSync {
namespace {

const QString AuthFailed = QStringLiteral("认证失败：用户名或密码/Token 不正确");

QString Head(const QByteArray& body)
{
    return QString::fromUtf8(body).left(200);
}

QCoro::Task<Net::HttpResponse> SendAsync(Net::HttpRequest request)
{
    QFuture<Net::HttpResponse> sending = Net::HttpClient::Shared().SendAsync(std::move(request));
    Net::HttpResponse response = co_await sending;
    co_return response;
}

QString AddressError(const QUrl& address)
{
    return QStringLiteral("WebDAV 地址无效：") + address.toString();
}

} // namespace

WebDavSyncService::WebDavSyncService(const QString& baseUrl, QString userName, QString password, Limits limits)
    : m_baseUrl(baseUrl)
    , m_userName(std::move(userName))
    , m_password(std::move(password))
    , m_limits(limits)
{
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
}

QUrl WebDavSyncService::GetFileUrl(const QString& fileName) const
{
    const QByteArray folder = QUrl(m_baseUrl, QUrl::TolerantMode).toEncoded();
    return QUrl::fromEncoded(folder + '/' + QUrl::toPercentEncoding(fileName), QUrl::StrictMode);
}

Net::HttpRequest WebDavSyncService::CreateRequest(const QByteArray& method, const QUrl& address) const
{
    Net::HttpRequest request;
    request.Method = method;
    request.Url = address;
    // A redirect never takes the credentials to another origin.
    request.Redirects = Net::HttpRedirects::SameOrigin;
    request.MaxBodyBytes = MaxDownloadBytes;
    if (!m_userName.isEmpty() || !m_password.isEmpty())
        request.Headers.append({QByteArrayLiteral("Authorization"),
                                QByteArrayLiteral("Basic ") + (m_userName + u':' + m_password).toUtf8().toBase64()});
    return request;
}

QCoro::Task<CloudSyncResult> WebDavSyncService::TestConnectionAsync() const
{
    if (m_baseUrl.trimmed().isEmpty())
        co_return CloudSyncResult::Fail(QStringLiteral("WebDAV 地址不能为空"));
    const QUrl folder(m_baseUrl, QUrl::TolerantMode);
    if (!Net::HttpClient::IsHttpUrl(folder))
        co_return CloudSyncResult::Fail(QStringLiteral("连接测试异常：") + AddressError(folder));
    Net::HttpRequest request = CreateRequest(QByteArrayLiteral("PROPFIND"), folder);
    request.Headers.append({QByteArrayLiteral("Depth"), QByteArrayLiteral("0")});
    request.Headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/xml")});
    request.Timeout = m_limits.Test;
    request.TimeoutEndsAtHeaders = true;
    const Net::HttpResponse response = co_await SendAsync(std::move(request));
    switch (response.Outcome) {
    case Net::HttpOutcome::Completed:
        break;
    case Net::HttpOutcome::TimedOut:
    case Net::HttpOutcome::Canceled:
        co_return CloudSyncResult::Fail(QStringLiteral("连接超时，请检查地址是否正确或网络是否通畅"));
    case Net::HttpOutcome::NetworkError:
        co_return CloudSyncResult::Fail(QStringLiteral("网络请求失败：") + response.ErrorText);
    default:
        co_return CloudSyncResult::Fail(QStringLiteral("连接测试异常：") + response.ErrorText);
    }
    switch (response.Status) {
    case 200:
    case 204:
    case 207:
        co_return CloudSyncResult::Success();
    case 401:
        co_return CloudSyncResult::Fail(AuthFailed);
    case 403:
        co_return CloudSyncResult::Fail(QStringLiteral("服务器拒绝访问 (403 Forbidden)，请检查权限设置"));
    case 404:
        co_return CloudSyncResult::Fail(QStringLiteral("路径不存在 (404)，请检查 WebDAV 地址是否正确"));
    default:
        co_return CloudSyncResult::Fail(QStringLiteral("连接测试失败 (HTTP ") + QString::number(response.Status) +
                                        QStringLiteral(")：") + Head(response.Body));
    }
}

QCoro::Task<CloudSyncResult> WebDavSyncService::UploadAsync(QString json, QString fileName) const
{
    if (m_baseUrl.trimmed().isEmpty())
        co_return CloudSyncResult::Fail(QStringLiteral("WebDAV 地址不能为空"));
    if (fileName.trimmed().isEmpty())
        co_return CloudSyncResult::Fail(QStringLiteral("文件名不能为空"));
    const QUrl address = GetFileUrl(fileName);
    if (!Net::HttpClient::IsHttpUrl(address))
        co_return CloudSyncResult::Fail(QStringLiteral("上传异常：") + AddressError(address));
    Net::HttpRequest request = CreateRequest(QByteArrayLiteral("PUT"), address);
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    request.Body = json.toUtf8();
    request.Timeout = m_limits.Transfer;
    const Net::HttpResponse response = co_await SendAsync(std::move(request));
    if (response.Outcome == Net::HttpOutcome::TimedOut || response.Outcome == Net::HttpOutcome::Canceled)
        co_return CloudSyncResult::Fail(QStringLiteral("上传超时，请检查网络连接"));
    if (response.Outcome != Net::HttpOutcome::Completed)
        co_return CloudSyncResult::Fail(QStringLiteral("上传异常：") + response.ErrorText);
    switch (response.Status) {
    case 200:
    case 201:
    case 204:
        co_return CloudSyncResult::Success();
    case 401:
        co_return CloudSyncResult::Fail(AuthFailed, true);
    case 409:
        co_return CloudSyncResult::Fail(
            QStringLiteral("上传失败 (409 Conflict)：目标路径不存在，请确保 WebDAV 地址指向有效目录"));
    case 507:
        co_return CloudSyncResult::Fail(QStringLiteral("服务器存储空间不足 (507)"));
    default:
        co_return CloudSyncResult::Fail(QStringLiteral("上传失败 (HTTP ") + QString::number(response.Status) +
                                        QStringLiteral(")：") + Head(response.Body));
    }
}

QCoro::Task<CloudSyncResult> WebDavSyncService::DownloadAsync(QString fileName) const
{
    if (m_baseUrl.trimmed().isEmpty())
        co_return CloudSyncResult::Fail(QStringLiteral("WebDAV 地址不能为空"));
    if (fileName.trimmed().isEmpty())
        co_return CloudSyncResult::Fail(QStringLiteral("文件名不能为空"));
    const QUrl address = GetFileUrl(fileName);
    if (!Net::HttpClient::IsHttpUrl(address))
        co_return CloudSyncResult::Fail(QStringLiteral("下载异常：") + AddressError(address));
    Net::HttpRequest request = CreateRequest(QByteArrayLiteral("GET"), address);
    request.Timeout = m_limits.Transfer;
    const Net::HttpResponse response = co_await SendAsync(std::move(request));
    switch (response.Outcome) {
    case Net::HttpOutcome::Completed:
        break;
    case Net::HttpOutcome::TimedOut:
    case Net::HttpOutcome::Canceled:
        co_return CloudSyncResult::Fail(QStringLiteral("下载超时，请检查网络连接"));
    case Net::HttpOutcome::BodyTooLarge:
        co_return CloudSyncResult::Fail(QStringLiteral("下载异常：云服务响应超过 20 MB 限制。"));
    default:
        co_return CloudSyncResult::Fail(QStringLiteral("下载异常：") + response.ErrorText);
    }
    if (response.Status == 404)
        co_return CloudSyncResult::Fail(QStringLiteral("云端暂无配置文件，请先上传"), false, true);
    if (response.Status == 401)
        co_return CloudSyncResult::Fail(AuthFailed, true);
    if (Net::IsSuccessStatus(response.Status))
        co_return CloudSyncResult::Success(QString::fromUtf8(response.Body));
    co_return CloudSyncResult::Fail(QStringLiteral("下载失败 (HTTP ") + QString::number(response.Status) +
                                    QStringLiteral(")：") + Head(response.Body));
}

} // namespace Ostrane::Core::CloudSync
