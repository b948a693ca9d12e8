#pragma once

#include <QByteArray>
#include <QString>

namespace Ostrane::App {

// This program's XDG autostart entry: the desktop starts the entry's program
// at login. Only the one file this program writes is ever written or
// removed; every other entry in the folder is left as it is.
class StartupRegistry
{
public:
    static inline const QString EntryFileName = QStringLiteral("tamrix.desktop");

    StartupRegistry() = delete;

    // $XDG_CONFIG_HOME/autostart, by default ~/.config/autostart.
    static QString AutostartFolder();

    // On: the entry for the running executable, written atomically (the
    // folder made when missing). Off: the entry removed; no folder or no
    // entry is success. False (logged) when that could not be done.
    static bool ApplyToKey(bool enable, const QString& folder);

    // The entry that starts executablePath with no arguments.
    static QByteArray BuildDesktopEntry(const QString& executablePath);
    // Exec's value for that program: quoted for the command line, then
    // escaped as a desktop-entry string.
    static QString ExecValue(const QString& executablePath);
};

} // namespace Ostrane::App
