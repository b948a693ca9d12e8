#pragma once

#include "services/shell/AdminModeResult.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace Ostrane::App {

using Services::AdminModeResult;

// The admin-mode switch of the tray and the settings window: saves
// RunAsAdmin, relaunches when the rights must change, keeps autostart in
// step and tells the caller what came of it. UI thread.
class AdminModeCoordinator
{
public:
    // Receives a status text before a step the user waits for.
    using Progress = std::function<void(const QString& text)>;

    AdminModeCoordinator() = delete;

    static QCoro::Task<AdminModeResult> ToggleAsync(bool enable, Progress progress = {});
    // RunAsAdmin as the settings file holds it now; false when it cannot be read.
    static bool ReadRunAsAdmin();
    // RunAsAdmin off in the file and in the shared settings.
    static void Revert();
    static AdminModeResult Done(const QString& message);
};

} // namespace Ostrane::App
