#pragma once

#include <QString>

#include <optional>

namespace Ostrane::Windows {

// What the saved-file card says and what a click on it opens.
class SavedNotificationContent
{
public:
    enum class OpenKind
    {
        None,       // neither the file nor its folder exists
        SelectFile, // show the file selected in the file manager
        OpenFolder, // the file is gone, its folder is still there
    };

    struct OpenTarget
    {
        OpenKind Kind = OpenKind::None;
        QString Path;
    };

    // A null path is kept as the empty text; a blank title means the default.
    explicit SavedNotificationContent(const QString& savedPath, const std::optional<QString>& title = std::nullopt);

    static QString DefaultTitle();
    static QString HintText();

    QString SavedPath() const { return m_savedPath; }
    QString TitleText() const { return m_title; }
    QString PathText() const;

    // Looked at when clicked: the file may have been moved since it was saved.
    OpenTarget ResolveOpenTarget() const;

    // The folder part of a path as written ("/" for a file in the root, empty
    // when the path names no folder).
    static QString FolderOf(const QString& path);

private:
    QString m_savedPath;
    QString m_title;
};

} // namespace Ostrane::Windows
