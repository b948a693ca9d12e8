#pragma once

#include "core/update/UpdateInfo.h"

#include <QCoroTask>
#include <QString>

namespace Ostrane::Core {

// The program's update check.
class UpdateService
{
public:
    UpdateService() = delete;

    // The offered build. No update server is configured in this build, so
    // it fails with std::runtime_error, which callers log and skip.
    static QCoro::Task<UpdateInfo> CheckAsync();

    // The offered build is newer than the running one.
    static bool HasNewer(const UpdateInfo& info);

    static QString CurrentVersion();
    static int CurrentBuildNumber();
};

} // namespace Ostrane::Core
