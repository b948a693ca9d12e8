#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QPushButton>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildAiPage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelAi"), pages));
    page.Section(QStringLiteral("提示词"));
    page.OnOffRow(QStringLiteral("使用默认提示词"), QStringLiteral("RadAiUseDefaultPrompt"));
    page.RadioRow(QStringLiteral("提示词窗口位置"),
                  {{QStringLiteral("RadAiPromptPosFollowMouse"), QStringLiteral("跟随鼠标")},
                   {QStringLiteral("RadAiPromptPosCenterScreen"), QStringLiteral("屏幕居中")}});
    page.Button(QStringLiteral("BtnAddAiPromptPreset"), QStringLiteral("＋ 添加提示词"))
        ->setToolTip(QStringLiteral("新增一条预设提示词并设置技能命令名"));
    page.Container(QStringLiteral("AiPromptPresetsPanel"));

    page.Section(QStringLiteral("对话"));
    page.OnOffRow(QStringLiteral("联网搜索"), QStringLiteral("RadAiSearch"));
    page.OnOffRow(QStringLiteral("深度思考"), QStringLiteral("RadAiThinking"));

    page.Section(QStringLiteral("模型服务"));
    page.Button(QStringLiteral("BtnAddAiProvider"), QStringLiteral("＋ 添加服务商"));
    page.Container(QStringLiteral("AiProvidersPanel"));
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
