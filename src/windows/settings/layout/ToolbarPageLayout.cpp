#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include "controls/StyledRectangle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildToolbarPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelToolbar"), pages));
    page.Section(QStringLiteral("工具栏布局"));
    page.Container(QStringLiteral("ToolbarLayoutPreview"));
    page.Container(QStringLiteral("ToolbarGroupCards"));
    page.Text(QStringLiteral("ToolbarGroupEmpty"), QStringLiteral("暂无分组"), {QStringLiteral("hint")});
    page.Container(QStringLiteral("ToolbarButtonPool"));

    page.Section(QStringLiteral("截图选框样式"));
    page.Text({}, QStringLiteral("截图时选区边框的线型、颜色与粗细，下方预览实时生效。"), {QStringLiteral("hint")});
    // The preview: a frame standing for a 640 × 360 selection.
    QWidget* stage = page.Container(QStringLiteral("SelectionBorderStage"));
    stage->setFixedHeight(120);
    auto* border = new Controls::StyledRectangle(stage);
    SettingsLayoutBuilder::Name(border, QStringLiteral("PrevSelectionBorder"));
    stage->layout()->addWidget(border);
    auto* sizeTag = new QLabel(QStringLiteral("640 × 360"), stage);
    SettingsLayoutBuilder::Name(sizeTag, {}, {QStringLiteral("hint")});
    stage->layout()->addWidget(sizeTag);

    QWidget* colours = page.Container({});
    auto* colourRow = new QHBoxLayout;
    static_cast<QVBoxLayout*>(colours->layout())->addLayout(colourRow);
    auto* custom = new QPushButton(colours);
    SettingsLayoutBuilder::Name(custom, QStringLiteral("BtnSelectionBorderColor"), {QStringLiteral("colorTile")});
    custom->setToolTip(QStringLiteral("自定义边框颜色…"));
    custom->setFixedSize(28, 28);
    auto* swatch = new Controls::StyledRectangle(custom);
    SettingsLayoutBuilder::Name(swatch, QStringLiteral("BorderSelectionColorPreview"));
    swatch->setGeometry(6, 6, 16, 16);
    colourRow->addWidget(custom);
    auto* chips = new QWidget(colours);
    SettingsLayoutBuilder::Name(chips, QStringLiteral("PanelSelectionColorChips"));
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    colourRow->addWidget(chips);
    auto* hex = new QLineEdit(colours);
    SettingsLayoutBuilder::Name(hex, QStringLiteral("TxtSelectionBorderColorHex"), {QStringLiteral("hexInput")});
    hex->setPlaceholderText(QStringLiteral("#FFFFFF"));
    hex->setFixedWidth(110);
    colourRow->addWidget(hex);
    colourRow->addStretch();

    page.RadioRow(QStringLiteral("线型"), {{QStringLiteral("RadSelectionBorderDashed"), QStringLiteral("虚线")},
                                           {QStringLiteral("RadSelectionBorderSolid"), QStringLiteral("实线")}});
    QList<SettingsLayoutBuilder::RadioItem> thickness;
    for (int i = 0; i <= 5; ++i)
        thickness.append({QStringLiteral("RadSelectionBorderThickness%1").arg(i), QString::number(i)});
    page.RadioRow(QStringLiteral("粗细"), thickness);
    page.Text({}, QStringLiteral("截图时选区边框的线条粗细（像素），0 表示不绘制边框。"), {QStringLiteral("hint")});
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
