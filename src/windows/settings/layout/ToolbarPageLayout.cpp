#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildToolbarPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelToolbar"), pages));
    page.Section(QStringLiteral("工具栏布局"));
    page.Container(QStringLiteral("ToolbarLayoutPreview"));
    page.Container(QStringLiteral("ToolbarGroupCards"));
    page.Text(QStringLiteral("ToolbarGroupEmpty"), QStringLiteral("暂无分组"), {QStringLiteral("hint")});
    page.Container(QStringLiteral("ToolbarButtonPool"));

    page.Section(QStringLiteral("选区边框"));
    page.RadioRow(QStringLiteral("线型"), {{QStringLiteral("RadSelectionBorderDashed"), QStringLiteral("虚线")},
                                           {QStringLiteral("RadSelectionBorderSolid"), QStringLiteral("实线")}});
    QList<SettingsLayoutBuilder::RadioItem> thickness;
    for (int i = 0; i <= 5; ++i)
        thickness.append({QStringLiteral("RadSelectionBorderThickness%1").arg(i), QString::number(i)});
    page.RadioRow(QStringLiteral("粗细"), thickness);
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
