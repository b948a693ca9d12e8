#include "core/update/ReleaseChannel.h"

#include <QMutex>

#include <stdexcept>

namespace Ostrane::Core {

namespace {

const char* const BuiltInUpdateBase = "https://dl.tamrix.app/update/";
const char* const BuiltInComponentBase = "https://dl.tamrix.app/deps/";

struct Bases
{
    QMutex Mutex;
    QUrl Update;
    QUrl Component;
};

Bases& Current()
{
    static Bases bases;
    return bases;
}

QUrl WithSlash(const QUrl& url)
{
    QUrl result = url;
    if (!result.path().endsWith(u'/'))
        result.setPath(result.path() + u'/');
    return result;
}

} // namespace

QUrl ReleaseChannel::UpdateBase()
{
    Bases& bases = Current();
    QMutexLocker lock(&bases.Mutex);
    return bases.Update.isEmpty() ? QUrl(QString::fromLatin1(BuiltInUpdateBase)) : bases.Update;
}

QUrl ReleaseChannel::ComponentBase()
{
    Bases& bases = Current();
    QMutexLocker lock(&bases.Mutex);
    return bases.Component.isEmpty() ? QUrl(QString::fromLatin1(BuiltInComponentBase)) : bases.Component;
}

bool ReleaseChannel::IsAllowedAddress(const QUrl& url)
{
    if (!Net::HttpClient::IsHttpUrl(url))
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || Net::HttpClient::IsLoopbackHost(url);
}

Net::HttpRequest ReleaseChannel::CreateRequest(const QUrl& url, std::chrono::milliseconds timeout)
{
    if (!IsAllowedAddress(url))
        throw std::invalid_argument("only https addresses reach the release servers");
    Net::HttpRequest request;
    request.Method = QByteArrayLiteral("GET");
    request.Url = url;
    request.Timeout = timeout;
    request.Redirects = Net::HttpRedirects::SecureOnly;
    return request;
}

QUrl ReleaseChannel::FileUrl(const QUrl& base, const QString& name)
{
    const QByteArray escaped = QUrl::toPercentEncoding(name);
    return QUrl(base.toString(QUrl::FullyEncoded) + QString::fromLatin1(escaped), QUrl::StrictMode);
}

void ReleaseChannel::SetBasesForTesting(const QUrl& update, const QUrl& component)
{
    if ((!update.isEmpty() && !IsAllowedAddress(update)) || (!component.isEmpty() && !IsAllowedAddress(component)))
        throw std::invalid_argument("only https or loopback addresses");
    Bases& bases = Current();
    QMutexLocker lock(&bases.Mutex);
    bases.Update = update.isEmpty() ? QUrl() : WithSlash(update);
    bases.Component = component.isEmpty() ? QUrl() : WithSlash(component);
}

} // namespace Ostrane::Core
