#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Ostrane::Services {

// What an admin-mode switch came to; the tray and the settings window show it.
struct AdminModeResult
{
    static constexpr qint32 Done = 0;
    // A new instance was started: the caller ends this one.
    static constexpr qint32 Restarting = 1;
    static constexpr qint32 Cancelled = 2;
    static constexpr qint32 Failed = 3;

    qint32 Outcome = Done;
    QString Message;
    // Failed only.
    std::optional<QString> Error;
};

} // namespace Ostrane::Services
