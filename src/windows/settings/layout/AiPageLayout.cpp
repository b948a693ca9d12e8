#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Events = SettingsLayoutEvents;
using Handlers = SettingsLayoutHandlers;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;
using Row = SettingsPageBlocks::ChoiceRow;
using Look = SettingsPageBlocks::HintLook;

// clang-format off
const QList<Row> AnalysisRows = {
    {"识图触发方式", "点击 AI 识图后：一键用默认提示词分析，或每次弹窗输入需求。", "GrpAiUseDefaultPrompt", {{"RadAiUseDefaultPromptOn", "直接识图", "点击 AI 识图后立即执行，使用「预设提示词」卡片中标记默认的提示词"}, {"RadAiUseDefaultPromptOff", "每次提问", "截图后弹出极简提问框，可临时输入问题或切换模型"}}, false, Look::WideWrap},
    {"提问弹窗位置", "设置“每次提问”模式下，极简输入弹窗在屏幕上的弹出位置。", "GrpAiPromptPos", {{"RadAiPromptPosFollowMouse", "跟随鼠标", "在鼠标光标附近弹出输入框（自动防屏幕边缘溢出）"}, {"RadAiPromptPosCenterScreen", "屏幕居中", "在当前活动屏幕中央弹出输入框"}}, false, Look::WideWrap},
    {"联网搜索增强", "识图完成后自动联网检索相关网页，展示参考来源并基于网页事实生成深度分析。", "GrpAiSearch", {{"RadAiSearchOff", "关闭"}, {"RadAiSearchOn", "开启"}}, false, Look::WideWrap},
    {"深度思考", "推理模型每次作答前先思考，答案更稳但更慢。关闭后请求上游直接快答，适合日常高频问答；对话窗口里也能随时切换。", "GrpAiThinking", {{"RadAiThinkingOff", "关闭", "请求上游跳过思考直接作答（不认该参数的服务商会自动回退为正常请求）"}, {"RadAiThinkingOn", "开启", "保持模型自身的思考行为（历来默认）"}}, false, Look::WideWrap},
};
// clang-format on

StyledButton* AddButton(QWidget* parent, const QString& text)
{
    StyledButton* button = Page::Button(parent, {}, QStringLiteral("primary"), text, 0);
    Props::SetVerticalAlignment(button, Props::Alignment::Center);
    button->SetPadding(QMarginsF(14, 8, 14, 8));
    SettingsLayoutBlocks::Note(button, QStringLiteral("padding"), QStringLiteral("14,8,14,8"));
    return button;
}

StackPanel* List(StackPanel* page, const QString& name, int spacing)
{
    auto* list = new StackPanel(page, Qt::Vertical, spacing);
    SettingsLayoutBuilder::Name(list, name);
    page->Add(list);
    return list;
}

StyledButton* Header(StackPanel* page)
{
    auto* header = new Grid(page, {}, QStringLiteral("1*,Auto"));
    auto* titles = new StackPanel(header, Qt::Vertical, 8);
    Props::SetMargin(titles, 0, 0, 0, 4);
    titles->Add(Page::Classed(titles, QStringLiteral("AI 模型"), QStringLiteral("pageTitle")));
    titles->Add(Page::Classed(titles, QStringLiteral("配置多个大模型服务端点、API 密钥与模型列表，支持独立启停控制。"),
                              QStringLiteral("pageDescription")));
    header->Add(titles);
    StyledButton* add = AddButton(header, QStringLiteral("＋ 添加服务商"));
    header->Add(add, 0, 1);
    page->Add(header);
    return add;
}

StyledButton* PresetsCard(StackPanel* page)
{
    StackPanel* card = Page::Card(page, 12);
    auto* grid = new Grid(card, {}, QStringLiteral("1*,Auto"));
    auto* info = new StackPanel(grid, Qt::Vertical, 0);
    Props::SetVerticalAlignment(info, Props::Alignment::Center);
    Props::SetMargin(info, 0, 0, 12, 0);
    info->Add(Page::Classed(info, QStringLiteral("预设提示词管理"), QStringLiteral("fieldLabel")));
    TextBlock* hint = Page::Classed(
        info, QStringLiteral("每条提示词对应一个技能命令，「直接识图」使用默认项；AI 提问框输入 @ 可快速选用。"),
        QStringLiteral("fieldHint"));
    hint->setWordWrap(true);
    info->Add(hint);
    grid->Add(info);
    StyledButton* add = AddButton(grid, QStringLiteral("＋ 添加提示词"));
    add->setToolTip(QStringLiteral("新增一条预设提示词并设置技能命令名"));
    grid->Add(add, 0, 1);
    card->Add(grid);
    List(card, QStringLiteral("AiPromptPresetsPanel"), 6);
    return add;
}

} // namespace

QWidget* BuildAiPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelAi"), true);
    StyledButton* addProvider = Header(page);
    List(page, QStringLiteral("AiProvidersPanel"), 8);
    Page::Rows(Page::Card(page, 16), AnalysisRows, page);
    StyledButton* addPreset = PresetsCard(page);
    Events::Click(addProvider, handlers, &Handlers::OnAddAiProviderClick, "OnAddAiProviderClick");
    Events::Click(addPreset, handlers, &Handlers::OnAddAiPromptPresetClick, "OnAddAiPromptPresetClick");
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
