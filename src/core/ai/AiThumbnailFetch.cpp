#include "core/ai/AiThumbnailFetch.h"

#include "core/net/HttpClient.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImageReader>

#include <atomic>

namespace Ostrane::Core {

namespace {

std::atomic<qint64> timeoutMs = AiThumbnailFetch::DefaultTimeout.count();
std::atomic<bool> loopbackAllowed = false;

bool IsPrivateAddress(const QHostAddress& address)
{
    static const QList<std::pair<QHostAddress, int>> ranges = {
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("100.64.0.0/10")),
        QHostAddress::parseSubnet(QStringLiteral("0.0.0.0/8")),
    };
    for (const auto& [network, prefix] : ranges) {
        if (address.isInSubnet(network, prefix))
            return true;
    }
    return address.isLinkLocal() || address.isUniqueLocalUnicast() || address.isMulticast() ||
           address == QHostAddress(QHostAddress::AnyIPv6);
}

} // namespace

std::chrono::milliseconds AiThumbnailFetch::Timeout()
{
    return std::chrono::milliseconds(timeoutMs.load());
}

void AiThumbnailFetch::SetTimeout(std::chrono::milliseconds timeout)
{
    timeoutMs = timeout.count();
}

void AiThumbnailFetch::SetLoopbackAllowed(bool allowed)
{
    loopbackAllowed = allowed;
}

bool AiThumbnailFetch::IsAllowedAddress(const QUrl& url)
{
    if (!Net::HttpClient::IsHttpUrl(url))
        return false;
    if (Net::HttpClient::IsLoopbackHost(url))
        return loopbackAllowed.load();
    QHostAddress address(url.host());
    if (address.isNull())
        return !url.host().endsWith(QStringLiteral(".localhost"), Qt::CaseInsensitive);
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(ipv4);
    return !IsPrivateAddress(address);
}

QFuture<QByteArray> AiThumbnailFetch::DownloadAsync(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!IsAllowedAddress(url))
        return QtFuture::makeReadyFuture(QByteArray());
    Net::HttpRequest request;
    request.Url = url;
    request.Timeout = Timeout();
    request.MaxBodyBytes = MaxBytes;
    return Net::HttpClient::Shared().SendAsync(std::move(request)).then([](const Net::HttpResponse& response) {
        if (response.Outcome != Net::HttpOutcome::Completed || !Net::IsSuccessStatus(response.Status))
            return QByteArray();
        return response.Body;
    });
}

QImage AiThumbnailFetch::DecodeToFill(const QByteArray& bytes, QSize box)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > MaxPixels || box.isEmpty())
        return {};
    const QSize scaled = size.scaled(box, Qt::KeepAspectRatioByExpanding);
    // Never larger than the picture itself.
    if (scaled.width() < size.width())
        reader.setScaledSize(scaled);
    return reader.read();
}

} // namespace Ostrane::Core
