#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildAnnotPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelAnnot"), pages));
    page.Section(QStringLiteral("标注"));
    page.OnOffRow(QStringLiteral("沿用上次的标注工具"), QStringLiteral("RadReuseLastAnnotationTool"));
    page.OnOffRow(QStringLiteral("删除序号后重新编号"), QStringLiteral("RadCounterRenumber"));
    page.OnOffRow(QStringLiteral("记住序号样式"), QStringLiteral("RadCounterRemember"));
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
