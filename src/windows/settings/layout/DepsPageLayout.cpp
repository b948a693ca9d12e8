#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildDepsPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelDeps"), pages));
    page.Section(QStringLiteral("依赖组件"), QStringLiteral("DepsComponentCard"));
    page.Text(QStringLiteral("TxtDepStateOcr"), QString());
    page.Text(QStringLiteral("TxtDepStateMatting"), QString());
    page.Text(QStringLiteral("TxtDepStateFfmpeg"), QString());
    page.Text(QStringLiteral("TxtDepsStoreSize"), QString(), {QStringLiteral("hint")});
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
