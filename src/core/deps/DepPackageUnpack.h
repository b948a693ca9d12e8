#pragma once

#include "core/deps/DepPackageDef.h"

#include <QString>

#include <stop_token>

namespace Ostrane::Core {

// Unpacks a package's files from its ZIP into the package folder, by exact
// entry name. Blocking: worker threads only.
class DepPackageUnpack
{
public:
    DepPackageUnpack() = delete;

    enum class Mode
    {
        // A download: files that already match are left as they are, so an
        // interrupted unpack resumes cheaply.
        Resume,
        // An offline import: every file is written again from the ZIP.
        Overwrite,
    };

    // Throws DependencyFailedException for a missing entry,
    // OperationCanceledError when the token fired, DiskWriteError or
    // std::runtime_error otherwise.
    static void Extract(const DepPackageDef& package, const QString& zipPath, std::stop_token cancel,
                        Mode mode = Mode::Resume);
};

} // namespace Ostrane::Core
