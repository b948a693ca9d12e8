#pragma once

#include "core/net/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Ostrane::Core::CloudSync {

// The pieces every Google Drive request of the sign-in service and of the
// revision transport is made of.
namespace GoogleDriveHttp {

// Every character outside the unreserved set percent-encoded.
QString Escape(const QString& text);
// The address of one file under a files or upload endpoint.
QString FileAddress(const QString& endpoint, const QString& fileId);
// An address text whose escapes are already in place.
QUrl Address(const QString& encoded);
Net::HttpRequest BearerRequest(const QByteArray& method, const QUrl& url, const QString& accessToken);
void SetJsonBody(Net::HttpRequest& request, const QByteArray& json);
// A multipart/related upload: the metadata part, then the content part,
// both JSON in UTF-8; no line end after the closing delimiter.
void SetRelatedBody(Net::HttpRequest& request, const QString& boundary, const QString& metadata,
                    const QString& content);

} // namespace GoogleDriveHttp
} // namespace Ostrane::Core::CloudSync
