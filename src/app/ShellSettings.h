#pragma once

#include <QString>

namespace Ostrane::App {

// The settings keys the shell and the script host read, taken from one
// fresh load of the settings file. Until the settings store reads the
// file, every key holds its default.
struct ShellSettings
{
    QString SaveDirectory;
    QString FileNameTemplate;
    bool ShowSaveNotification = true;
    bool ShowStartupNotification = true;
    bool CheckUpdateOnStartup = true;
    bool RunAsAdmin = false;
    bool StickerGrabSelectedText = false;
    QString RecFfmpegPath;

    static ShellSettings Load();

    static QString DefaultSaveDirectory();
    static QString DefaultFileNameTemplate();
};

} // namespace Ostrane::App
