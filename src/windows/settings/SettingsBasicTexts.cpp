#include "windows/settings/SettingsBasicTexts.h"

#include <QLocale>

#include <algorithm>

namespace Ostrane::Windows {

bool SettingsBasicTexts::FilterNumericInput(const QString& current, const QString& typed, int limit)
{
    if (typed.isEmpty() || !std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool ok = false;
    const int value = QString(current + typed).toInt(&ok);
    return !ok || value <= limit;
}

QString SettingsBasicTexts::HistorySizeText(qint64 bytes)
{
    // "F0" and "F1": no group separators.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    constexpr double Mib = 1024.0 * 1024.0;
    if (bytes >= 1048576)
        return locale.toString(bytes / Mib, 'f', 1) + QStringLiteral(" MB");
    return locale.toString(bytes / 1024.0, 'f', 0) + QStringLiteral(" KB");
}

QString SettingsBasicTexts::HistoryUsageLine(int count, qint64 bytes, int maxCount, int maxMegabytes)
{
    if (count == 0)
        return QStringLiteral("暂无历史记录 · 上限 %1 张 / %2 MB").arg(maxCount).arg(maxMegabytes);
    return QStringLiteral("共 %1 张 · 占用 %2 · 上限 %3 张 / %4 MB（任一超限从最旧删起）")
        .arg(count)
        .arg(HistorySizeText(bytes))
        .arg(maxCount)
        .arg(maxMegabytes);
}

QString SettingsBasicTexts::ElevationHint(bool elevated, bool runAsAdmin)
{
    if (elevated && runAsAdmin)
        return QStringLiteral(
            "当前以管理员身份运行；开启期间每次启动（含开机自启）都保持管理员权限，开机免 UAC 确认。");
    if (elevated)
        return QStringLiteral("当前以管理员身份运行（手动）。开启管理员模式后，开机自启将自动提权。");
    if (runAsAdmin)
        return QStringLiteral("管理员模式已开启：手动启动会出现一次 UAC 确认，重启软件后进入管理员模式。");
    return QStringLiteral(
        "开启后软件始终以管理员权限运行，快捷键不再受高权限前台窗口（如任务管理器）限制；配合开机启动时自动"
        "改走计划任务，免每次 UAC 确认。");
}

} // namespace Ostrane::Windows
