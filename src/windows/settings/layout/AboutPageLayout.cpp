#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QLabel>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildAboutPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelAbout"), pages));
    page.Section(QStringLiteral("关于 Tamrix"));
    page.Text(QStringLiteral("ImgAppLogo"), QString())->setFixedSize(64, 64);
    page.Text(QStringLiteral("TxtAboutVersion"), QString());
    page.OnOffRow(QStringLiteral("启动时检查更新"), QStringLiteral("RadCheckUpdate"));
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
