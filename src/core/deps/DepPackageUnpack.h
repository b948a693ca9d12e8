#pragma once

#include "core/deps/DepPackageDef.h"

#include <QString>

#include <stop_token>

namespace Ostrane::Core {

// Unpacks a package's files from its ZIP into the package folder, by exact
// entry name. Files that already match are left as they are, so an
// interrupted unpack resumes cheaply. Blocking: worker threads only.
class DepPackageUnpack
{
public:
    DepPackageUnpack() = delete;

    // Throws DependencyFailedException for a missing entry,
    // OperationCanceledError when the token fired, DiskWriteError or
    // std::runtime_error otherwise.
    static void Extract(const DepPackageDef& package, const QString& zipPath, std::stop_token cancel);
};

} // namespace Ostrane::Core
