#include "windows/settings/layout/SettingsFrameLayout.h"

#include "controls/ContinuousBorder.h"
#include "controls/Ellipse.h"
#include "controls/Grid.h"
#include "controls/Image.h"
#include "controls/ScrollViewer.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "themes/AppIcon.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsLayoutHandlers.h"
#include "windows/settings/layout/SettingsStyleNames.h"

#include <QHBoxLayout>

namespace Ostrane::Windows {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Props = LayoutProperties;
using Handler = SettingsLayoutEvents::Plain;

using SettingsNames::MutedBrush;
using SettingsNames::WorkspaceIcon;

// One sidebar row: a page button, or a group caption without a name.
struct NavRow
{
    const char* Name;
    const char* Label;
    const char* Icon;
    Handler Click;
    const char* HandlerName;
};

// clang-format off
const NavRow SidebarRows[] = {
    {"BtnNavOverview", "概览", "M3 3h7v7H3z M14 3h7v7h-7z M3 14h7v7H3z M14 14h7v7h-7z", &SettingsLayoutHandlers::OnNavOverviewClick, "OnNavOverviewClick"},
    {nullptr, "常用设置", nullptr, nullptr, nullptr},
    {"BtnNavBasic", "通用与存储", "M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0 -8 M12 2v3 M12 19v3 M2 12h3 M19 12h3 M5 5l2 2 M17 17l2 2 M5 19l2 -2 M17 7l2 -2", &SettingsLayoutHandlers::OnNavBasicClick, "OnNavBasicClick"},
    {"BtnNavInteract", "交互与行为", "M5 3l14 9 -7 1 -3 7z", &SettingsLayoutHandlers::OnNavInteractClick, "OnNavInteractClick"},
    {"BtnNavAnnot", "标注", "M4 20l4 -1 12 -12 -3 -3 -12 12z M14 7l3 3", &SettingsLayoutHandlers::OnNavAnnotClick, "OnNavAnnotClick"},
    {"BtnNavActions", "快捷键与动作", "M4 5h16v14H4z M7 9h1 M11 9h1 M15 9h1 M7 12h1 M11 12h1 M15 12h1 M8 16h8", &SettingsLayoutHandlers::OnNavActionsClick, "OnNavActionsClick"},
    {"BtnNavToolbar", "工具栏与样式", "M4 6h16 M4 12h16 M4 18h16 M8 3v6 M16 9v6 M10 15v6", &SettingsLayoutHandlers::OnNavToolbarClick, "OnNavToolbarClick"},
    {nullptr, "扩展能力", nullptr, nullptr, nullptr},
    {"BtnNavTranslate", "OCR 与翻译", "M3 5h12 M9 3v2 M5 8c1 4 4 7 8 9 M13 5c0 5 -3 10 -9 13 M14 21l4 -10 4 10 M16 17h4", &SettingsLayoutHandlers::OnNavTranslateClick, "OnNavTranslateClick"},
    {"BtnNavAi", "AI 模型", "M12 2v4 M10 2h4 M7 6h10a3 3 0 0 1 3 3v9a3 3 0 0 1 -3 3H7a3 3 0 0 1 -3 -3V9a3 3 0 0 1 3 -3z M8 11v2 M16 11v2 M9 17h6 M1 11v5h3 M23 11v5h-3", &SettingsLayoutHandlers::OnNavAiClick, "OnNavAiClick"},
    {"BtnNavCloudSync", "云存储配置", "M6 18a4 4 0 0 1 -1 -8a7 7 0 0 1 13 -1a4.5 4.5 0 0 1 0 9 M12 12v9 M9 18l3 3 3 -3", &SettingsLayoutHandlers::OnNavCloudSyncClick, "OnNavCloudSyncClick"},
    {"BtnNavDeps", "依赖运行", "M12 3l9 5 -9 5 -9 -5z M3 8v9l9 5 9 -5V8 M12 13v9", &SettingsLayoutHandlers::OnNavDepsClick, "OnNavDepsClick"},
    {nullptr, "更多", nullptr, nullptr, nullptr},
    {"BtnNavStats", "使用统计", "M4 3v17h17 M8 15V9 M13 15V5 M18 15v-4", &SettingsLayoutHandlers::OnNavStatsClick, "OnNavStatsClick"},
    {"BtnNavAbout", "关于", "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0 -20 M12 10v7 M12 6v1", &SettingsLayoutHandlers::OnNavAboutClick, "OnNavAboutClick"},
};
// clang-format on

StackPanel* Row(QWidget* parent, int spacing, double left = 0, double right = 0)
{
    auto* row = new StackPanel(parent, Qt::Horizontal, spacing);
    if (left != 0 || right != 0)
        Props::SetMargin(row, left, 0, right, 0);
    Props::SetVerticalAlignment(row, Props::Alignment::Center);
    return row;
}

QWidget* TitleBar(QWidget* parent, SettingsLayoutHandlers& handlers)
{
    ContinuousBorder* bar = Blocks::Border(parent);
    // Transparent, not absent: the empty parts of the strip take presses too.
    bar->SetBackground(QColor::fromRgba(0x00FFFFFF));
    Blocks::Note(bar, QStringLiteral("bg"), QStringLiteral("#00FFFFFF"));
    auto* grid = new Grid(bar, {}, QStringLiteral("1*,Auto"));
    StackPanel* title = Row(grid, 8, 20, 20);
    title->Add(Blocks::Text(title, QStringLiteral("Tamrix"), 12, {}, 600));
    title->Add(Blocks::Text(title, QStringLiteral("/"), 12, MutedBrush));
    title->Add(Blocks::Text(title, QStringLiteral("设置"), 12, QStringLiteral("OztTextSecondaryBrush")));
    grid->Add(title);

    auto* buttons = new StackPanel(grid, Qt::Horizontal, 0);
    StyledButton* minimize = Blocks::Button(buttons, {}, {QStringLiteral("titleIcon"), QStringLiteral("titleBarBtn")});
    Blocks::Describe(minimize, QStringLiteral("最小化"), QStringLiteral("最小化"));
    StyledPath* bar1 = Blocks::Icon(minimize, QStringLiteral("M5 11.5h14v1H5z"), {WorkspaceIcon}, 12, 1);
    bar1->SetFillResource(MutedBrush);
    bar1->SetStrokeThickness(0);
    Blocks::Note(bar1, QStringLiteral("fill"), MutedBrush);
    Blocks::Note(bar1, QStringLiteral("strokeThickness"), QStringLiteral("0"));
    minimize->SetContent(bar1);
    buttons->Add(minimize);
    StyledButton* close = Blocks::Button(
        buttons, {}, {QStringLiteral("titleIcon"), QStringLiteral("titleBarBtn"), QStringLiteral("closeBtn")});
    Blocks::Describe(close, QStringLiteral("关闭"), QStringLiteral("关闭设置"));
    close->SetContent(Blocks::Icon(close, QStringLiteral("M6 6l12 12 M18 6L6 18"), {WorkspaceIcon}, 12, 12));
    buttons->Add(close);
    grid->Add(buttons, 0, 1);
    bar->SetChild(grid);

    Events::PointerPressed(bar, handlers, &SettingsLayoutHandlers::OnTitleBarPointerPressed,
                           "OnTitleBarPointerPressed");
    Events::Click(minimize, handlers, &SettingsLayoutHandlers::OnMinimizeClick, "OnMinimizeClick");
    Events::Click(close, handlers, &SettingsLayoutHandlers::OnCloseClick, "OnCloseClick");
    return bar;
}

StyledButton* NavButton(QWidget* parent, const NavRow& row)
{
    const QString label = QString::fromUtf8(row.Label);
    StyledButton* button = Blocks::Button(parent, QString::fromLatin1(row.Name), {QStringLiteral("nav")});
    if (qstrcmp(row.Name, "BtnNavOverview") == 0)
        SettingsLayoutBuilder::Name(button, {}, {QStringLiteral("active")});
    button->setAccessibleName(label);
    Props::SetHorizontalAlignment(button, Props::Alignment::Stretch);
    auto* grid = new Grid(button, {}, QStringLiteral("16,10,1*,10,3"));
    grid->Add(Blocks::Icon(grid, QString::fromLatin1(row.Icon), {WorkspaceIcon}));
    TextBlock* text = Blocks::Text(grid, label, 13);
    Props::SetVerticalAlignment(text, Props::Alignment::Center);
    grid->Add(text, 0, 2);
    ContinuousBorder* marker = Blocks::Border(grid, {}, {QStringLiteral("navIndicator")});
    Props::SetSize(marker, 3, 14);
    marker->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    Blocks::Note(marker, QStringLiteral("radius"), QStringLiteral("OztRadiusSmall"));
    Blocks::Background(marker, QStringLiteral("OztAccentBrush"));
    Props::SetVerticalAlignment(marker, Props::Alignment::Center);
    grid->Add(marker, 0, 4);
    // The content stretches across the button.
    button->ContentRow()->setAlignment(Qt::Alignment());
    button->ContentRow()->addWidget(grid, 1);
    return button;
}

QWidget* Sidebar(QWidget* parent, SettingsLayoutHandlers& handlers)
{
    ContinuousBorder* sidebar = Blocks::Border(parent, {}, {QStringLiteral("settingsSidebar")});
    Props::SetMargin(sidebar, 12, 8, 8, 12);
    auto* grid = new Grid(sidebar, QStringLiteral("76,1*,52"));

    StackPanel* brand = Row(grid, 10, 20, 20);
    auto* logo = new Image(brand);
    SettingsLayoutBuilder::Name(logo, QStringLiteral("ImgSidebarLogo"));
    Props::SetSize(logo, 30, 30);
    logo->resize(30, 30);
    logo->SetSource(Themes::AppIcon::Draw(true));
    brand->Add(logo);
    auto* names = new StackPanel(brand, Qt::Vertical, 2);
    names->Add(Blocks::Text(names, QStringLiteral("Tamrix"), 18, {}, 600));
    names->Add(Blocks::Text(names, QStringLiteral("让灵感，随手留存"), 10.5, MutedBrush));
    brand->Add(names);
    grid->Add(brand);

    auto* scroll = new ScrollViewer(grid, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff);
    SettingsLayoutBuilder::Name(scroll, QStringLiteral("SidebarNavScroll"));
    auto* list = new StackPanel(scroll, Qt::Vertical, 2);
    Props::SetMargin(list, 10, 0, 10, 8);
    // In the viewer before it fills: the viewer measures what it is given.
    scroll->SetContent(list);
    QList<std::pair<StyledButton*, const NavRow*>> buttons;
    for (const NavRow& row : SidebarRows) {
        if (row.Name == nullptr) {
            TextBlock* caption = Blocks::Text(list, QString::fromUtf8(row.Label));
            SettingsLayoutBuilder::Name(caption, {}, {QStringLiteral("settingsNavGroup")});
            list->Add(caption);
            continue;
        }
        StyledButton* button = NavButton(list, row);
        list->Add(button);
        buttons.append({button, &row});
    }
    grid->Add(scroll, 1, 0);

    ContinuousBorder* note = Blocks::Border(grid);
    note->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    Blocks::Note(note, QStringLiteral("borderBrush"), QStringLiteral("OztSoftBorderBrush"));
    note->SetBorderThickness(QMarginsF(0, 1, 0, 0));
    Blocks::Note(note, QStringLiteral("borderThickness"), QStringLiteral("0,1,0,0"));
    Props::SetMargin(note, 22, 0, 16, 0);
    auto* noteGrid = new Grid(note, {}, QStringLiteral("16,10,1*"));
    Props::SetVerticalAlignment(noteGrid, Props::Alignment::Center);
    StyledPath* check = Blocks::Icon(noteGrid, QStringLiteral("M4 12l5 5L20 6"), {WorkspaceIcon});
    SettingsLayoutBuilder::Name(check, QStringLiteral("IconSettingsAutoSave"));
    noteGrid->Add(check);
    TextBlock* saved = Blocks::Text(noteGrid, QStringLiteral("设置更改自动保存"), 11, MutedBrush);
    Props::SetVerticalAlignment(saved, Props::Alignment::Center);
    noteGrid->Add(saved, 0, 2);
    note->SetChild(noteGrid);
    grid->Add(note, 2, 0);
    sidebar->SetChild(grid);

    for (const auto& [button, row] : buttons)
        Events::Click(button, handlers, row->Click, row->HandlerName);
    return sidebar;
}

} // namespace

SettingsFrameLayout::Parts SettingsFrameLayout::Build(QWidget* window, SettingsLayoutHandlers& handlers)
{
    Parts parts;
    auto* windowLayout = new GridLayout(window);
    ContinuousBorder* root = Blocks::Border(window);
    // Clipping is the border's own: its child is always cut to its outline.
    Blocks::Note(root, QStringLiteral("clip"), QStringLiteral("true"));
    windowLayout->addWidget(root);
    parts.Root = new Grid(root, QStringLiteral("36,1*"));
    parts.Root->Add(TitleBar(parts.Root, handlers));

    auto* body = new Grid(parts.Root, {}, QStringLiteral("224,1*"));
    auto* glow = new Ellipse(body);
    Props::SetSize(glow, 640, 380);
    Props::SetMargin(glow, 0, -140, -140, 0);
    Props::SetHorizontalAlignment(glow, Props::Alignment::End);
    Props::SetVerticalAlignment(glow, Props::Alignment::Start);
    glow->SetFillResource(QStringLiteral("OztWorkspaceGlowBrush"));
    Props::SetHitTestVisible(glow, false);
    body->Add(glow, 0, 1);
    body->Add(Sidebar(body, handlers));

    parts.Content = new Grid(body, QStringLiteral("58,1*"));
    Props::SetMargin(parts.Content, 0, 0, 12, 12);
    parts.Header = new Grid(parts.Content, {}, QStringLiteral("1*,320"));
    Props::SetMargin(parts.Header, 28, 0, 28, 0);
    StackPanel* crumbs = Row(parts.Header, 8);
    crumbs->Add(Blocks::Text(crumbs, QStringLiteral("设置"), 12, MutedBrush));
    crumbs->Add(Blocks::Icon(crumbs, QStringLiteral("M9 5l7 7 -7 7"), {WorkspaceIcon}, 8, 8));
    TextBlock* breadcrumb = Blocks::Text(crumbs, QStringLiteral("通用与存储"), 12);
    SettingsLayoutBuilder::Name(breadcrumb, QStringLiteral("TxtPageBreadcrumb"));
    crumbs->Add(breadcrumb);
    parts.Header->Add(crumbs);
    parts.Content->Add(parts.Header);

    auto* scroll = new ScrollViewer(parts.Content, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff);
    SettingsLayoutBuilder::Name(scroll, QStringLiteral("MainScrollViewer"));
    parts.Pages = new StackPanel(scroll, Qt::Vertical, 0);
    SettingsLayoutBuilder::Name(parts.Pages, QStringLiteral("SettingsPages"));
    Props::SetMargin(parts.Pages, 28, 14, 28, 28);
    scroll->SetContent(parts.Pages);
    parts.Content->Add(scroll, 1, 0);
    body->Add(parts.Content, 0, 1);
    parts.Root->Add(body, 1, 0);
    root->SetChild(parts.Root);

    Events::ScrollChanged(scroll, handlers, &SettingsLayoutHandlers::OnMainScrollChanged, "OnMainScrollChanged");
    return parts;
}

} // namespace Ostrane::Windows
