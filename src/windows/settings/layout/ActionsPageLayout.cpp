#include "controls/ContinuousBorder.h"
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
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Handlers = SettingsLayoutHandlers;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

// One of the three shortcut views.
struct ShortcutView
{
    const char* Name;
    const char* Description;
    const char* Group;
    const char* Hint;
    const char* Tip;
};

// One line of the external-call guide.
struct GuideLine
{
    const char* Text;
    bool Command;
};

// clang-format off
const ShortcutView ShortcutViews[] = {
    {"PnlViewCapture", "截图会话期间的窗口级快捷键，仅在截图窗口前台时生效。点击右侧键帽重新录制。", "CaptureShortcutGroupPanel", "提示：按住空格键拖动鼠标可平移选区；鼠标中键可将选区直接转为贴图。", "TxtCaptureHotKeyTip"},
    {"PnlViewSticker", "点击右侧键帽修改。取色唤出键与精细缩放修饰键可改，精细缩放固定配合滚轮。", "StickerShortcutGroupPanel", "以下手势固定、不参与自定义：方向键移动选中标注、+ / - 改序号、Ctrl+滚轮不透明度、滚轮缩放、Shift+双击进缩略图、Alt+拖选文字、Ctrl+拖拽导出。", "TxtStickerHotKeyTip"},
    {"PnlViewRecord", "快速启停在选中录屏工具后生效，留空沿用区域截图快捷键；右键键帽可清空。其他控制键在录制期间生效，结束即释放。全局「开始录制」快捷键在「全局动作」中修改。", "RecordShortcutGroupPanel", "提示：「完成录制（兜底键）」与「取消录制 / 倒计时」固定不可改——它们走键盘钩子而非热键注册，是热键被其他软件占用时的退路。", "TxtRecordHotKeyTip"},
};

const Page::Segment Tabs[] = {
    {"RadActionTabCapture", "截图"},
    {"RadActionTabSticker", "贴图"},
    {"RadActionTabRecord", "录屏"},
    {"RadActionTabGlobal", "全局动作"},
    {"RadActionTabGuide", "外部调用指引"},
};

// The installed command and a POSIX script path; the quotes are part of the lines.
const GuideLine Guide[] = {
    {"# 1. 按名称调用已保存的动作：", false},
    {"tamrix -a \"截图并OCR（弹窗）\"", true},
    {nullptr, false},
    {"# 2. 直接执行单行 JavaScript 脚本指令：", false},
    {"tamrix -r \"Tamrix.translate('Silent');\"", true},
    {nullptr, false},
    {"# 3. 从外部 .js 脚本文件执行：", false},
    {"tamrix -f \"$HOME/Scripts/my_custom_action.js\"", true},
};
// clang-format on

const QString Mono = QStringLiteral("Consolas, monospace");

StackPanel* View(StackPanel* page, const char* name, int spacing, bool shown)
{
    auto* view = new StackPanel(page, Qt::Vertical, spacing);
    SettingsLayoutBuilder::Name(view, QString::fromUtf8(name));
    if (!shown)
        Props::SetVisible(view, false);
    page->Add(view);
    return view;
}

void BuildShortcutView(StackPanel* page, const ShortcutView& entry, bool shown)
{
    StackPanel* view = View(page, entry.Name, 10, shown);
    StackPanel* card = Page::Card(view, 8);
    card->Add(Page::Classed(card, QString::fromUtf8(entry.Description), QStringLiteral("cardDesc")));
    auto* group = new StackPanel(card, Qt::Vertical, 6);
    SettingsLayoutBuilder::Name(group, QString::fromUtf8(entry.Group));
    card->Add(group);
    view->Add(Page::Classed(view, QString::fromUtf8(entry.Hint), QStringLiteral("hintRow")));
    TextBlock* tip = Page::Classed(view, QString(), QStringLiteral("fieldHint"));
    SettingsLayoutBuilder::Name(tip, QString::fromUtf8(entry.Tip));
    Props::SetMargin(tip, 4, 0, 0, 0);
    tip->SetForegroundResource(QStringLiteral("OztAccentBrush"));
    view->Add(tip);
}

void BuildGlobalView(StackPanel* page)
{
    StackPanel* view = View(page, "PnlViewGlobalActions", 10, false);
    StackPanel* card = Page::Card(view, 10);
    TextBlock* description = Page::Classed(card,
                                           QStringLiteral("每个动作可同时绑定键盘快捷键与全局鼠标，也可清空后通过 CLI "
                                                          "调用。鼠标需含辅助键；支持选区的动作可直接拖动框选。"),
                                           QStringLiteral("cardDesc"));
    description->setWordWrap(true);
    card->Add(description);
    auto* list = new StackPanel(card, Qt::Vertical, 6);
    SettingsLayoutBuilder::Name(list, QStringLiteral("ActionListPanel"));
    card->Add(list);
}

void BuildGuideView(StackPanel* page)
{
    StackPanel* view = View(page, "PnlViewGuide", 14, false);
    StackPanel* card = Page::Card(view, 14);
    ContinuousBorder* box = Blocks::Border(card, {}, {QStringLiteral("guideBox")});
    auto* lines = new StackPanel(box, Qt::Vertical, 8);
    for (const GuideLine& line : Guide) {
        if (!line.Text) {
            ContinuousBorder* divider = Blocks::Border(lines, {}, {QStringLiteral("softDivider")});
            Props::SetMargin(divider, 0, 4, 0, 4);
            lines->Add(divider);
            continue;
        }
        TextBlock* text =
            Blocks::Text(lines, QString::fromUtf8(line.Text), line.Command ? 13 : 12,
                         line.Command ? QStringLiteral("OztAccentBrush") : QStringLiteral("OztTextMutedBrush"));
        QFont font = text->font();
        font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("monospace")});
        text->setFont(font);
        Blocks::Note(text, QStringLiteral("font"), Mono);
        lines->Add(text);
    }
    box->SetChild(lines);
    card->Add(box);
}

} // namespace

QWidget* BuildActionsPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelActions"), true);
    // Tighter than the other pages: the tab strip belongs to its views.
    page->Layout()->setSpacing(16);
    TextBlock* title = Page::Classed(page, QStringLiteral("快捷键与动作"), QStringLiteral("pageTitle"));
    Props::SetMargin(title, 0, 0, 0, 2);
    page->Add(title);

    auto* toolbar = new Grid(page, {}, QStringLiteral("Auto,1*,Auto"));
    ContinuousBorder* tabs =
        Page::Choice(toolbar, {std::begin(Tabs), std::end(Tabs)}, QStringLiteral("GrpActionTabs"), true, page);
    toolbar->Add(tabs);
    auto* buttons = new StackPanel(toolbar, Qt::Horizontal, 8);
    Props::SetVerticalAlignment(buttons, Props::Alignment::Center);
    StyledButton* reset =
        Page::Button(buttons, QStringLiteral("BtnResetAllDefaults"), {}, QStringLiteral("恢复默认"), 80);
    reset->setToolTip(QStringLiteral("恢复默认快捷键设置"));
    buttons->Add(reset);
    StyledButton* add = Page::Button(buttons, QStringLiteral("BtnAddAction"), QStringLiteral("primary"),
                                     QStringLiteral("＋ 新增动作"), 96);
    Props::SetVisible(add, false);
    buttons->Add(add);
    toolbar->Add(buttons, 0, 2);
    page->Add(toolbar);

    bool first = true;
    for (const ShortcutView& view : ShortcutViews) {
        BuildShortcutView(page, view, first);
        first = false;
    }
    BuildGlobalView(page);
    BuildGuideView(page);

    // The capture tab starts checked, before any handler listens.
    QList<StyledButton*> radios;
    for (const Page::Segment& tab : Tabs)
        radios << page->findChild<StyledButton*>(QString::fromUtf8(tab.Name));
    radios.first()->setChecked(true);
    for (StyledButton* radio : radios)
        Events::CheckedChanged(radio, handlers, &Handlers::OnActionTabSelectionChanged, "OnActionTabSelectionChanged");
    Events::Click(reset, handlers, &Handlers::OnResetAllShortcutDefaultsClick, "OnResetAllShortcutDefaultsClick");
    Events::Click(add, handlers, &Handlers::OnAddActionClick, "OnAddActionClick");
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
