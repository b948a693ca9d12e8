#include "app/AdminModeCoordinator.h"

#include "app/AutostartCoordinator.h"
#include "app/ElevationHelper.h"
#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Ostrane::App {
namespace {

using Core::AppLogger;
using Core::AppSettings;
using RestartElevatedResult = ElevationHelper::RestartElevatedResult;

// Saves RunAsAdmin into a fresh copy of the file and into the shared settings.
std::shared_ptr<AppSettings> StoreRunAsAdmin(bool value)
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->RunAsAdmin = value;
    if (!settings->Save())
        throw std::runtime_error("设置文件无法保存");
    AppSettings::SyncRunAsAdmin(value);
    return settings;
}

} // namespace

// No step here shows a prompt or makes the user wait: this desktop has
// neither an elevation prompt nor rights to give back, so there is nothing
// to report to progress.
QCoro::Task<AdminModeResult> AdminModeCoordinator::ToggleAsync(bool enable, Progress /*progress*/)
{
    try {
        const std::shared_ptr<AppSettings> settings = StoreRunAsAdmin(enable);
        if (!enable) {
            // Never elevated, so no admin autostart task exists to remove.
            AutostartCoordinator::Apply(settings.get());
            co_return Done(QStringLiteral("已关闭管理员模式"));
        }
        if (ElevationHelper::IsElevated()) {
            AutostartCoordinator::Apply(settings.get());
            co_return Done(QStringLiteral("已开启管理员模式"));
        }

        QFuture<std::pair<RestartElevatedResult, QString>> relaunch = QtConcurrent::run([] {
            QString error;
            const RestartElevatedResult result = ElevationHelper::TryRestartElevated(error);
            return std::pair(result, error);
        });
        const auto [result, error] = co_await relaunch;
        switch (result) {
        case RestartElevatedResult::Started:
            co_return AdminModeResult{AdminModeResult::Restarting, {}, std::nullopt};
        case RestartElevatedResult::Declined:
            Revert();
            co_return AdminModeResult{AdminModeResult::Cancelled, QStringLiteral("已取消，仍以普通权限运行"),
                                      std::nullopt};
        case RestartElevatedResult::Failed:
            break;
        }
        Revert();
        co_return AdminModeResult{AdminModeResult::Failed, {}, error.isEmpty() ? QStringLiteral("未知原因") : error};
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("AdminModeCoordinator.ToggleAsync 失败"), exception);
        co_return AdminModeResult{AdminModeResult::Failed, {}, QString::fromUtf8(exception.what())};
    }
}

bool AdminModeCoordinator::ReadRunAsAdmin()
{
    try {
        return AppSettings::Load()->RunAsAdmin;
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("AdminModeCoordinator.ReadRunAsAdmin 失败：") +
                        QString::fromUtf8(exception.what()));
        return false;
    }
}

void AdminModeCoordinator::Revert()
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->RunAsAdmin = false;
    settings->Save();
    AppSettings::SyncRunAsAdmin(false);
}

AdminModeResult AdminModeCoordinator::Done(const QString& message)
{
    return AdminModeResult{AdminModeResult::Done, message, std::nullopt};
}

} // namespace Ostrane::App
