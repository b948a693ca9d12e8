#pragma once

#include <QString>

namespace Ostrane::Core {

// The user's temporary folder: QDir::tempPath() + "/Tamrix-" + uid, made
// 0700 and checked to be a real folder of ours before use, since a name in
// the shared /tmp could be made or read by another user first.
class PrivateTempFolder
{
public:
    PrivateTempFolder() = delete;

    // Empty when the folder cannot be made or is not ours alone.
    static QString Path();
    // A folder below it (relative, "/"-separated), made 0700; empty on failure.
    static QString Subfolder(const QString& relative);
};

} // namespace Ostrane::Core
