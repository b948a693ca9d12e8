#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildBasicPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelBasic"), pages, false));
    page.Section(QStringLiteral("保存"));
    page.TextBox(QStringLiteral("截图保存目录"), QStringLiteral("TxtSaveDirectory"));
    page.TextBox(QStringLiteral("文件名模板"), QStringLiteral("TxtFileNameTemplate"),
                 QStringLiteral("Screenshot_{yyyyMMdd_HHmmss}"));
    page.OnOffRow(QStringLiteral("保存后复制到剪贴板"), QStringLiteral("RadCopyToClipboard"));
    page.OnOffRow(QStringLiteral("保存提示"), QStringLiteral("RadShowSaveNotification"));
    page.OnOffRow(QStringLiteral("保存提示音"), QStringLiteral("RadPlaySaveSound"));
    page.TextBox(QStringLiteral("录屏保存目录"), QStringLiteral("TxtRecSaveDir"));

    page.Section(QStringLiteral("外观"));
    page.RadioRow(QStringLiteral("主题"), {{QStringLiteral("RadThemeLight"), QStringLiteral("浅色")},
                                           {QStringLiteral("RadThemeDark"), QStringLiteral("暗色")},
                                           {QStringLiteral("RadThemeSystem"), QStringLiteral("跟随系统")}});

    page.Section(QStringLiteral("启动"));
    page.OnOffRow(QStringLiteral("开机启动"), QStringLiteral("RadRunOnStartup"));
    page.OnOffRow(QStringLiteral("启动提示"), QStringLiteral("RadShowStartupNotification"));
    page.OnOffRow(QStringLiteral("管理员模式"), QStringLiteral("RadAdminMode"));
    page.Text(QStringLiteral("TxtElevationHint"), QString(), {QStringLiteral("hint")});

    page.Section(QStringLiteral("截图历史"));
    page.OnOffRow(QStringLiteral("记录截图历史"), QStringLiteral("RadHistory"));
    page.OnOffRow(QStringLiteral("截图后自动识别文字"), QStringLiteral("RadCaptureAutoOcr"));
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
