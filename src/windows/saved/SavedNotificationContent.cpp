#include "windows/saved/SavedNotificationContent.h"

#include <QFileInfo>

namespace Ostrane::Windows {

namespace {

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace

SavedNotificationContent::SavedNotificationContent(const QString& savedPath, const std::optional<QString>& title)
    : m_savedPath(savedPath.isNull() ? QString(QStringLiteral("")) : savedPath)
    , m_title(title && !IsBlank(*title) ? *title : DefaultTitle())
{}

QString SavedNotificationContent::DefaultTitle()
{
    return QStringLiteral("截图已保存");
}

QString SavedNotificationContent::HintText()
{
    return QStringLiteral("点击打开所在位置 · 悬停暂停关闭");
}

QString SavedNotificationContent::PathText() const
{
    return IsBlank(m_savedPath) ? QStringLiteral("保存路径未知") : m_savedPath;
}

QString SavedNotificationContent::FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

SavedNotificationContent::OpenTarget SavedNotificationContent::ResolveOpenTarget() const
{
    if (IsBlank(m_savedPath))
        return {};
    if (QFileInfo(m_savedPath).isFile())
        return {OpenKind::SelectFile, m_savedPath};
    const QString folder = FolderOf(m_savedPath);
    if (!IsBlank(folder) && QFileInfo(folder).isDir())
        return {OpenKind::OpenFolder, folder};
    return {};
}

} // namespace Ostrane::Windows
