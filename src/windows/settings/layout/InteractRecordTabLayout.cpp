#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/annotations/NotchedSlider.h"
#include "windows/settings/layout/InteractPageTabs.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;
using Row = SettingsPageBlocks::ChoiceRow;
using Look = SettingsPageBlocks::HintLook;

// clang-format off
const QList<Row> RecordRows = {
    {"光标入画", "鼠标是否进画面。关闭后成品里没有鼠标，点击涟漪也看不见。", "GrpRecCursor", {{"RadRecCursorOff", "关闭"}, {"RadRecCursorOn", "开启"}}, true},
    {"画面采集方式", "用于 FFmpeg：推荐 DXGI，兼容 GDI。Windows 原生使用 GDI。", "GrpRecCapture", {{"RadRecCapAuto", "推荐"}, {"RadRecCapGdi", "兼容"}}, true, Look::Wrap},
    {"录制引擎", "自动优先 Windows；FFmpeg 需要运行组件。", "GrpRecEngine", {{"RadRecEngineAuto", "自动"}, {"RadRecEngineWindows", "Windows"}, {"RadRecEngineFfmpeg", "FFmpeg"}}, true, Look::Wrap, "RecEngineRow"},
};
const QList<Row> MattingRows = {
    {"智能抠图默认模型", "截图工具栏与快捷键（Shift+K）默认用的模型。", "GrpMattingModel",
     {{"RadMattingModelGeneral", "通用 (U²-NetP)", "适合任意通用主体、静物、宠物、商品与图标，轻量迅速"},
      {"RadMattingModelPortrait", "人像 (MODNet)", "专为人物肖像、自拍设计，支持发丝级精细 Alpha 抠图"}}, true},
    {"抠图结果", "抠图完成后结果的去向，对所有抠图入口生效。", "GrpMattingResult",
     {{"RadMattingResultClipboard", "剪贴板", "结果仅写入剪贴板：贴图右键抠图不改动原贴图；截图工具栏/脚本发起的抠图完成后临时贴图自动关闭"},
      {"RadMattingResultSticker", "贴图", "结果仅生成贴图展示（透明棋盘格承托），不写入剪贴板"},
      {"RadMattingResultBoth", "剪贴板并贴图", "结果写入剪贴板并生成贴图（默认，即历史行为）"}}, true},
};
// clang-format on

void Presets(StackPanel* panel, SettingsLayoutHandlers& handlers)
{
    StackPanel* card = Page::Card(panel, 10);
    auto* heading = new Grid(card, {}, QStringLiteral("1*,Auto"));
    auto* info = new StackPanel(heading, Qt::Vertical, 0);
    Props::SetVerticalAlignment(info, Props::Alignment::Center);
    info->Add(Page::Classed(info, QStringLiteral("画质预设"), QStringLiteral("fieldLabel")));
    TextBlock* hint =
        Page::Classed(info, QStringLiteral("勾选「显示」的档出现在录制参数条的下拉里。双击一行打开编辑窗。"),
                      QStringLiteral("fieldHint"));
    hint->setWordWrap(true);
    info->Add(hint);
    heading->Add(info);
    StyledButton* add = Page::Button(heading, QStringLiteral("BtnRecPresetAdd"), QStringLiteral("secondary"),
                                     QStringLiteral("新建预设"), 88);
    Props::SetVerticalAlignment(add, Props::Alignment::Center);
    heading->Add(add, 0, 1);
    card->Add(heading);
    auto* list = new StackPanel(card, Qt::Vertical, 4);
    SettingsLayoutBuilder::Name(list, QStringLiteral("RecPresetListPanel"));
    card->Add(list);
    SettingsLayoutEvents::Click(add, handlers, &SettingsLayoutHandlers::OnRecPresetAddClick, "OnRecPresetAddClick");
}

void Microphone(StackPanel* panel, SettingsLayoutHandlers& handlers)
{
    StackPanel* card = Page::Card(panel, 10);
    QWidget* info = Page::Info(card, QStringLiteral("麦克风音量"), QStringLiteral("混音时麦克风占比。"));
    auto* controls = new StackPanel(card, Qt::Horizontal, 8);
    Props::SetVerticalAlignment(controls, Props::Alignment::Center);
    auto* track = new StackPanel(controls, Qt::Vertical, 3);
    Props::SetWidth(track, 320);
    Props::SetVerticalAlignment(track, Props::Alignment::Center);
    track->Add(Page::Slider(track, QStringLiteral("NsdRecMicVol"), 320, 40, 100, 40));
    track->Add(Page::Scale(track, QStringLiteral("40"), QStringLiteral("70"), QStringLiteral("100")));
    controls->Add(track);
    StyledTextBox* box = nullptr;
    StackPanel* number =
        Page::NumberBox(controls, QStringLiteral("TxtRecMicVol"), QStringLiteral("40"), QStringLiteral("%"), &box);
    Props::SetVerticalAlignment(number, Props::Alignment::Center);
    controls->Add(number);
    Page::FieldRow(card, info, controls);
    InteractTabs::WireNumberBox(box, handlers, &SettingsLayoutHandlers::OnTxtRecMicVolTextInput,
                                "OnTxtRecMicVolTextInput", &SettingsLayoutHandlers::OnTxtRecMicVolKeyDown,
                                "OnTxtRecMicVolKeyDown", &SettingsLayoutHandlers::OnTxtRecMicVolLostFocus,
                                "OnTxtRecMicVolLostFocus");
}

} // namespace

void InteractTabs::BuildRecord(StackPanel* panel, QObject* scope, SettingsLayoutHandlers& handlers)
{
    Page::Rows(Page::Card(panel, 10), RecordRows, scope);
    Presets(panel, handlers);
    Microphone(panel, handlers);
}

void InteractTabs::BuildMatting(StackPanel* panel, QObject* scope)
{
    Page::Rows(Page::Card(panel, 10), MattingRows, scope);
}

} // namespace Ostrane::Windows::SettingsLayout
