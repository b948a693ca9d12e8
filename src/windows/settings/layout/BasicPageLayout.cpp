#include "controls/ContinuousBorder.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/RadioGroups.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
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
using Page = SettingsPageBlocks;
using Props = LayoutProperties;
using Row = SettingsPageBlocks::ChoiceRow;
using Look = SettingsPageBlocks::HintLook;

// One theme tile: its name, accessible name, caption and sample brushes.
struct ThemeTile
{
    const char* Name;
    const char* AccessibleName;
    const char* Caption;
    const char* Canvas;
    const char* Line;
    const char* Sidebar;
    const char* Card;
};

// clang-format off
const ThemeTile ThemeTiles[] = {
    {"RadThemeLight", "浅色主题", "浅色", "OztWorkspaceSampleLightCanvasBrush", "OztWorkspaceSampleLightLineBrush", "OztWorkspaceSampleLightSidebarBrush", "OztWorkspaceSampleLightCardBrush"},
    {"RadThemeDark", "深色主题", "深色", "OztWorkspaceSampleDarkCanvasBrush", "OztWorkspaceSampleDarkLineBrush", "OztWorkspaceSampleDarkSidebarBrush", "OztWorkspaceSampleDarkCardBrush"},
    // A light window with a dark sidebar, in either variant.
    {"RadThemeSystem", "跟随系统主题", "跟随系统", "OztWorkspaceSampleLightCanvasBrush", "OztWorkspaceSampleLightLineBrush", "OztWorkspaceSampleDarkSidebarBrush", "OztWorkspaceSampleLightCardBrush"},
};

SettingsPageBlocks::Segment Off(const char* name) { return {name, "关闭"}; }
SettingsPageBlocks::Segment On(const char* name) { return {name, "开启"}; }

const QList<Row> StartupRows = {
    {"开机启动", "开机自动启动 Tamrix；管理员模式开启时自动改走计划任务提权启动。", "GrpRunOnStartup", {Off("RadRunOnStartupOff"), On("RadRunOnStartupOn")}},
    {"管理员模式", "始终以管理员权限运行，快捷键不再被任务管理器等高权限窗口挡住；开机自启改走计划任务，免每次 UAC。", "GrpAdminMode", {Off("RadAdminModeOff"), On("RadAdminModeOn")}, false, Look::Plain, nullptr, "TxtElevationHint"},
    {"保存成功后显示通知", nullptr, "GrpShowSaveNotification", {Off("RadShowSaveNotificationOff"), On("RadShowSaveNotificationOn")}},
    {"启动时显示提示", nullptr, "GrpShowStartupNotification", {Off("RadShowStartupNotificationOff"), On("RadShowStartupNotificationOn")}},
    {"保存时播放提示音", nullptr, "GrpPlaySaveSound", {Off("RadPlaySaveSoundOff"), On("RadPlaySaveSoundOn")}},
};
const Row ClipboardRow =
    {"截图保存后自动复制到剪贴板", nullptr, "GrpCopyToClipboard", {Off("RadCopyToClipboardOff"), On("RadCopyToClipboardOn")}};
const QList<Row> HistoryRows = {
    {"截图历史", "产出图片留本机副本，在托盘菜单「截图历史」里回看与再次使用。", "GrpCaptureHistory", {Off("RadHistoryOff"), On("RadHistoryOn")}, true},
    {"截图自动识别文字", "截图产出后后台静默识别文字，供历史关键字检索（会增加后台占用）。", "GrpCaptureAutoOcr", {Off("RadCaptureAutoOcrOff"), On("RadCaptureAutoOcrOn")}, true},
};
// The Linux example folder stands where the Windows one would.
const SettingsPageBlocks::FolderRow CaptureFolder = {"截图保存目录", "TxtSaveDirectory", "例如：~/Pictures/Screenshots", nullptr};
const SettingsPageBlocks::FolderRow RecordingFolder = {"录屏保存目录", "TxtRecSaveDir", "留空则用 视频\\Tamrix 录屏", "BtnBrowseRecSaveDir"};
// clang-format on

ContinuousBorder* SampleBorder(QWidget* parent, const QString& background)
{
    ContinuousBorder* border = Blocks::Border(parent);
    border->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    Blocks::Note(border, QStringLiteral("radius"), QStringLiteral("OztRadiusSmall"));
    Blocks::Background(border, background);
    return border;
}

void Line(ContinuousBorder* border, const QString& key)
{
    border->SetBorderBrushResource(key);
    Blocks::Note(border, QStringLiteral("borderBrush"), key);
    border->SetBorderThickness(1);
    Blocks::Note(border, QStringLiteral("borderThickness"), QStringLiteral("1"));
}

StyledButton* Tile(QWidget* parent, const ThemeTile& tile, QObject* scope)
{
    auto* button = new StyledButton(QStringLiteral("RadioButton"), parent);
    SettingsLayoutBuilder::Name(button, QString::fromLatin1(tile.Name), {QStringLiteral("themeTile")});
    RadioGroups::Join(button, QStringLiteral("GrpTheme"), scope);
    button->setAccessibleName(QString::fromUtf8(tile.AccessibleName));
    Props::SetHorizontalAlignment(button, Props::Alignment::Stretch);

    auto* content = new StackPanel(button, Qt::Vertical, 10);
    ContinuousBorder* sample = SampleBorder(content, QString::fromLatin1(tile.Canvas));
    Props::SetHeight(sample, 52);
    Line(sample, QString::fromLatin1(tile.Line));
    sample->SetPadding(QMarginsF(5, 5, 5, 5));
    Blocks::Note(sample, QStringLiteral("padding"), QStringLiteral("5"));
    auto* window = new Grid(sample, {}, QStringLiteral("24,6,1*"));
    window->Add(SampleBorder(window, QString::fromLatin1(tile.Sidebar)));
    auto* body = new StackPanel(window, Qt::Vertical, 5);
    Props::SetMargin(body, 0, 3, 0, 3);
    ContinuousBorder* accent = SampleBorder(body, QStringLiteral("OztAccentBrush"));
    Props::SetSize(accent, 38, 5);
    Props::SetHorizontalAlignment(accent, Props::Alignment::Start);
    body->Add(accent);
    ContinuousBorder* card = SampleBorder(body, QString::fromLatin1(tile.Card));
    Props::SetHeight(card, 19);
    Line(card, QString::fromLatin1(tile.Line));
    body->Add(card);
    window->Add(body, 0, 2);
    sample->SetChild(window);
    content->Add(sample);
    TextBlock* caption = Blocks::Text(content, QString::fromUtf8(tile.Caption), 12);
    Props::SetHorizontalAlignment(caption, Props::Alignment::Center);
    content->Add(caption);
    button->ContentRow()->setAlignment(Qt::Alignment());
    button->ContentRow()->addWidget(content, 1);
    return button;
}

} // namespace

QWidget* BuildBasicPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelBasic"), false);
    Page::Header(page, QStringLiteral("通用与存储"), QStringLiteral("启动行为、通知提示与文件保存选项。"));

    StackPanel* look = Page::Card(page, 16, QStringLiteral("界面外观"));
    look->Add(
        Page::Classed(look, QStringLiteral("选择适合当前环境的外观，切换后立即生效。"), QStringLiteral("fieldHint")));
    auto* tiles = new Grid(look, {}, QStringLiteral("1*,12,1*,12,1*"));
    QList<StyledButton*> themeTiles;
    for (int i = 0; i < 3; ++i) {
        themeTiles << Tile(tiles, ThemeTiles[i], page);
        tiles->Add(themeTiles.last(), 0, i * 2);
    }
    look->Add(tiles);

    StackPanel* startup = Page::Card(page, 14, QStringLiteral("启动与通知"));
    Page::Rows(startup, StartupRows, page);

    StackPanel* files = Page::Card(page, 12, QStringLiteral("文件与存储"));
    const auto [browseCapture, openCapture] = Page::Folder(files, CaptureFolder);
    const auto [browseRecording, openRecording] = Page::Folder(files, RecordingFolder);
    auto* naming = new StackPanel(files, Qt::Vertical, 6);
    naming->Add(Page::Classed(naming, QStringLiteral("文件名模板"), QStringLiteral("secondary")));
    auto* nameBox = new StyledTextBox(QString(), naming);
    SettingsLayoutBuilder::Name(nameBox, QStringLiteral("TxtFileNameTemplate"));
    nameBox->setPlaceholderText(QStringLiteral("Screenshot_{yyyyMMdd_HHmmss}"));
    naming->Add(nameBox);
    naming->Add(
        Page::Classed(naming, QStringLiteral("支持 {yyyyMMdd_HHmmss} 等时间占位符。"), QStringLiteral("fieldHint")));
    files->Add(naming);
    Page::Divider(files);
    Page::Row(files, ClipboardRow, page);

    StackPanel* history = Page::Card(page, 10);
    Page::Rows(history, HistoryRows, page);
    Page::Divider(history);
    // The usage line is empty until the window writes it.
    QWidget* usage =
        Page::Info(history, QStringLiteral("历史存储"), QString(), Look::Plain, QStringLiteral("TxtHistoryUsage"));
    auto* historyButtons = new StackPanel(history, Qt::Horizontal, 8);
    Props::SetVerticalAlignment(historyButtons, Props::Alignment::Center);
    StyledButton* openHistory =
        Page::Button(historyButtons, QStringLiteral("BtnHistoryOpen"), {}, QStringLiteral("查看历史"), 88);
    historyButtons->Add(openHistory);
    StyledButton* clearHistory =
        Page::Button(historyButtons, QStringLiteral("BtnHistoryClear"), {}, QStringLiteral("清空历史"), 88);
    historyButtons->Add(clearHistory);
    Page::FieldRow(history, usage, historyButtons);

    // Wired after every start value is set.
    for (StyledButton* tile : themeTiles)
        Events::CheckedChanged(tile, handlers, &SettingsLayoutHandlers::OnThemeChanged, "OnThemeChanged");
    Events::Click(browseCapture, handlers, &SettingsLayoutHandlers::OnBrowseSaveDirectoryClick,
                  "OnBrowseSaveDirectoryClick");
    Events::Click(openCapture, handlers, &SettingsLayoutHandlers::OnOpenSaveDirectoryClick, "OnOpenSaveDirectoryClick");
    Events::Click(browseRecording, handlers, &SettingsLayoutHandlers::OnBrowseRecSaveDirClick,
                  "OnBrowseRecSaveDirClick");
    Events::Click(openRecording, handlers, &SettingsLayoutHandlers::OnOpenRecSaveDirClick, "OnOpenRecSaveDirClick");
    Events::Click(openHistory, handlers, &SettingsLayoutHandlers::OnHistoryOpenClick, "OnHistoryOpenClick");
    Events::Click(clearHistory, handlers, &SettingsLayoutHandlers::OnHistoryClearClick, "OnHistoryClearClick");
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
