#include "core/cloudsync/GoogleEndpoints.h"

#include <optional>

namespace Ostrane::Core::CloudSync {
namespace {

std::optional<GoogleEndpoints>& Override()
{
    static std::optional<GoogleEndpoints> endpoints;
    return endpoints;
}

QUrl At(const QUrl& origin, const QString& path)
{
    QUrl url = origin;
    url.setPath(path);
    return url;
}

} // namespace

GoogleEndpoints GoogleEndpoints::Google()
{
    return {QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")),
            QUrl(QStringLiteral("https://oauth2.googleapis.com/token")),
            QUrl(QStringLiteral("https://oauth2.googleapis.com/revoke")),
            QUrl(QStringLiteral("https://www.googleapis.com/oauth2/v2/userinfo")),
            QUrl(QStringLiteral("https://www.googleapis.com/drive/v3/files")),
            QUrl(QStringLiteral("https://www.googleapis.com/upload/drive/v3/files")),
            QUrl(),
            QUrl()};
}

const GoogleEndpoints& GoogleEndpoints::Current()
{
    static const GoogleEndpoints google = Google();
    const std::optional<GoogleEndpoints>& testing = Override();
    return testing ? *testing : google;
}

void GoogleEndpoints::SetForTesting(const GoogleEndpoints& endpoints)
{
    Override() = endpoints;
}

GoogleEndpoints GoogleEndpoints::OnOrigin(const QUrl& origin)
{
    return {At(origin, QStringLiteral("/o/oauth2/v2/auth")),
            At(origin, QStringLiteral("/token")),
            At(origin, QStringLiteral("/revoke")),
            At(origin, QStringLiteral("/oauth2/v2/userinfo")),
            At(origin, QStringLiteral("/drive/v3/files")),
            At(origin, QStringLiteral("/upload/drive/v3/files")),
            At(origin, QStringLiteral("/tamrix/oauth/client")),
            At(origin, QStringLiteral("/tamrix/oauth/token"))};
}

} // namespace Ostrane::Core::CloudSync
