#pragma once

#include <QString>

#include <functional>

namespace Ostrane::Windows {

// Shows files in the desktop's file manager. Never runs a shell: the file
// manager is asked over D-Bus, folders go to the desktop's URL opener.
class FileManagerOpener
{
public:
    using FailureHandler = std::function<void(const QString& message)>;

    // A file manager started by D-Bus activation may take a while to answer;
    // giving up early would open the folder as well.
    static constexpr int ShowItemsTimeoutMs = 25000;

    FileManagerOpener() = delete;

    // Asks org.freedesktop.FileManager1 to show the file selected; when no
    // file manager answers, opens the file's folder instead. Returns at
    // once; onFailure runs on the UI thread when nothing could be opened.
    static void ShowItem(const QString& filePath, FailureHandler onFailure = {});

    // Opens a folder with the desktop's default handler.
    static bool OpenFolder(const QString& folderPath);
};

} // namespace Ostrane::Windows
