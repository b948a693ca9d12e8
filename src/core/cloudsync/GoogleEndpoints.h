#pragma once

#include <QString>
#include <QUrl>

namespace Ostrane::Core::CloudSync {

// Where the Google sign-in and the Drive requests go. Fixed in the program,
// never read from settings: a synced or restored setting must not be able
// to send a refresh token or an access token anywhere else. Tests point them
// at a loopback server.
struct GoogleEndpoints
{
    QUrl Authorization;
    QUrl Token;
    QUrl Revoke;
    QUrl UserInfo;
    // Drive v3 file resources and their uploads.
    QUrl DriveFiles;
    QUrl DriveUpload;
    // The maker's sign-in relay; empty while none exists, and relay mode
    // then fails at its first step.
    QUrl RelayClient;
    QUrl RelayToken;

    // Every Google OAuth client id ends with this.
    static constexpr QStringView ClientIdSuffix = u".apps.googleusercontent.com";

    static GoogleEndpoints Google();
    // Google's, or what a test set.
    static const GoogleEndpoints& Current();
    static void SetForTesting(const GoogleEndpoints& endpoints);
    // Every endpoint on one origin, at Google's paths (relay paths included).
    static GoogleEndpoints OnOrigin(const QUrl& origin);
};

} // namespace Ostrane::Core::CloudSync
