#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QLabel>
#include <QLineEdit>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildCloudSyncPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelCloudSync"), pages));
    page.Section(QStringLiteral("同步位置"));
    page.RadioRow(QStringLiteral("云存储"), {{QStringLiteral("RadCloudNone"), QStringLiteral("不同步")},
                                             {QStringLiteral("RadCloudGDrive"), QStringLiteral("Google Drive")},
                                             {QStringLiteral("RadCloudWebDav"), QStringLiteral("WebDAV")}});
    page.OnOffRow(QStringLiteral("同步密钥"), QStringLiteral("RadCloudSecrets"));
    page.OnOffRow(QStringLiteral("自动同步"), QStringLiteral("RadCloudAuto"));

    page.Section(QStringLiteral("WebDAV"));
    page.TextBox(QStringLiteral("地址"), QStringLiteral("TxtWebDavUrl"));
    page.TextBox(QStringLiteral("用户名"), QStringLiteral("TxtWebDavUsername"));
    page.TextBox(QStringLiteral("密码"), QStringLiteral("TxtWebDavPassword"))->setEchoMode(QLineEdit::Password);
    page.TextBox(QStringLiteral("文件名"), QStringLiteral("TxtWebDavFileName"),
                 QStringLiteral("Tamrix-config-v1.json"));

    page.Section(QStringLiteral("本机配置"));
    page.Text(QStringLiteral("TxtCloudConfigPath"), QString(), {QStringLiteral("hint")})
        ->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
