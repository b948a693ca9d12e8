#pragma once

#include <QString>

namespace Ostrane::Core {

// The release the update server offers, from its version.json. Texts are
// empty when the manifest leaves them out.
struct UpdateInfo
{
    QString Name;
    // Without a leading "v".
    QString Version;
    QString DownloadUrl;
    // 64 hexadecimal digits, either case.
    QString Sha256;
    QString UpdatedAt;
    // Markdown.
    QString Changelog;
    // major * 10000 + minor * 100 + patch of the release.
    int Build = 0;
    bool ForceUpdate = false;
};

} // namespace Ostrane::Core
