#include "core/cloudsync/GoogleDriveHttp.h"

namespace Ostrane::Core::CloudSync::GoogleDriveHttp {

QString Escape(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString FileAddress(const QString& endpoint, const QString& fileId)
{
    return endpoint + u'/' + Escape(fileId);
}

QUrl Address(const QString& encoded)
{
    return QUrl::fromEncoded(encoded.toUtf8(), QUrl::StrictMode);
}

Net::HttpRequest BearerRequest(const QByteArray& method, const QUrl& url, const QString& accessToken)
{
    Net::HttpRequest request;
    request.Method = method;
    request.Url = url;
    request.Headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + accessToken.toUtf8()});
    return request;
}

void SetJsonBody(Net::HttpRequest& request, const QByteArray& json)
{
    request.Headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    request.Body = json;
}

void SetRelatedBody(Net::HttpRequest& request, const QString& boundary, const QString& metadata, const QString& content)
{
    const QString delimiter = QStringLiteral("--") + boundary;
    const QString partHead = QStringLiteral("\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n");
    const QString body = delimiter + partHead + metadata + QStringLiteral("\r\n") + delimiter + partHead + content +
                         QStringLiteral("\r\n") + delimiter + QStringLiteral("--");
    request.Headers.append(
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/related; boundary=") + boundary.toUtf8()});
    request.Body = body.toUtf8();
}

} // namespace Ostrane::Core::CloudSync::GoogleDriveHttp
