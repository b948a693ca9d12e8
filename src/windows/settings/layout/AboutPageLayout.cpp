#include "controls/ContinuousBorder.h"

#include "controls/Grid.h"
#include "controls/Image.h"
#include "controls/LayoutProperties.h"
#include "controls/ScrollViewer.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "windows/settings/layout/AboutFacts.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"
#include "windows/settings/layout/SettingsStyleNames.h"

#include <QIcon>

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Handlers = SettingsLayoutHandlers;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

using SettingsNames::FieldHint;
const QString SupportPicture = QStringLiteral(":/Assets/WeChatAppreciation.jpg");

QString Utf8(const char* text)
{
    return QString::fromUtf8(text);
}

void Pad(ContinuousBorder* border, double padding)
{
    border->SetPadding(QMarginsF(padding, padding, padding, padding));
    Blocks::Note(border, QStringLiteral("padding"), QString::number(padding));
}

void Frame(ContinuousBorder* border)
{
    border->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    Blocks::Note(border, QStringLiteral("borderBrush"), QStringLiteral("OztSoftBorderBrush"));
    border->SetBorderThickness(1);
    Blocks::Note(border, QStringLiteral("borderThickness"), QStringLiteral("1"));
}

void Radius(ContinuousBorder* border, const QString& key)
{
    border->SetCornerRadiusResource(key);
    Blocks::Note(border, QStringLiteral("radius"), key);
}

// The six facts rows and their link buttons, in row order.
struct Links
{
    StyledButton* Community;
    StyledButton* Website;
    StyledButton* Repository;
    StyledButton* Feedback;
    StyledButton* Notices;
};

StyledButton* LinkButton(Grid* facts, const QString& name, const QString& text, const QString& toolTip)
{
    StyledButton* button = Blocks::Button(facts, name, {QStringLiteral("link")}, text);
    Props::SetHorizontalAlignment(button, Props::Alignment::Start);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    return button;
}

// The rows whose fact is empty stay out of the grid, hidden.
Links Facts(Grid* facts)
{
    const QString community = Utf8(AboutFacts::Community);
    const QString group = Utf8(AboutFacts::GroupNumber);
    StyledButton* join =
        LinkButton(facts, {}, {}, QStringLiteral("加入「%1」QQ 群（群号 %2），与其他用户交流").arg(community, group));
    TextBlock* joinText = Blocks::Text(join, community + QStringLiteral(" · ") + group);
    joinText->setWordWrap(true);
    join->ContentRow()->addWidget(joinText);
    const Links links{join, LinkButton(facts, {}, Utf8(AboutFacts::WebsiteHost), Utf8(AboutFacts::WebsiteUrl)),
                      LinkButton(facts, {}, Utf8(AboutFacts::RepoOwner) + u'/' + Utf8(AboutFacts::RepoName), {}),
                      LinkButton(facts, {}, QStringLiteral("提交问题与建议"), Utf8(AboutFacts::IssuesUrl)),
                      LinkButton(facts, QStringLiteral("BtnThirdPartyNotices"), QStringLiteral("开源组件与许可"), {})};
    TextBlock* author = Blocks::Text(facts, Utf8(AboutFacts::Author));
    Props::SetVerticalAlignment(author, Props::Alignment::Center);

    const std::pair<const char*, QWidget*> rows[] = {
        {"作者", author},
        {"交流社区", *AboutFacts::GroupUrl ? links.Community : nullptr},
        {"官方网站", *AboutFacts::WebsiteUrl ? links.Website : nullptr},
        {"GitHub", *AboutFacts::RepoUrl ? links.Repository : nullptr},
        {"建议反馈", *AboutFacts::IssuesUrl ? links.Feedback : nullptr},
        {"第三方致谢", links.Notices},
    };
    int row = 0;
    for (const auto& [text, value] : rows) {
        if (!value)
            continue;
        TextBlock* label = Page::Classed(facts, Utf8(text), QStringLiteral("fieldLabel"));
        Props::SetMargin(label, 0, 0, 20, 0);
        label->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
        facts->Add(label, row, 0);
        facts->Add(value, row, 1);
        ++row;
    }
    for (QWidget* button : {static_cast<QWidget*>(links.Community), static_cast<QWidget*>(links.Website),
                            static_cast<QWidget*>(links.Repository), static_cast<QWidget*>(links.Feedback)}) {
        if (facts->Layout()->indexOf(button) < 0) {
            Props::SetVisible(button, false);
            button->hide();
        }
    }
    return links;
}

Links IdentityCard(Grid* top)
{
    ContinuousBorder* card = Blocks::Border(top, {}, {QStringLiteral("overviewCard")});
    Pad(card, 24);
    auto* grid = new Grid(card, QStringLiteral("Auto,12,Auto,20,1*,16,Auto"), {});

    auto* brand = new StackPanel(grid, Qt::Horizontal, 14);
    auto* logo = new Image(brand);
    SettingsLayoutBuilder::Name(logo, QStringLiteral("ImgAppLogo"));
    Blocks::Note(logo, QStringLiteral("source"), QStringLiteral("/Assets/Black.ico"));
    Props::SetSize(logo, 52, 52);
    Props::SetVerticalAlignment(logo, Props::Alignment::Center);
    brand->Add(logo);
    auto* names = new StackPanel(brand, Qt::Vertical, 4);
    Props::SetVerticalAlignment(names, Props::Alignment::Center);
    names->Add(Blocks::Text(names, QStringLiteral("Tamrix"), 28, {}, 700));
    names->Add(Page::Classed(names, QStringLiteral("让截图与贴图更顺手"), QStringLiteral("secondary")));
    brand->Add(names);
    grid->Add(brand, 0);

    grid->Add(Blocks::Border(grid, QStringLiteral("AboutIdentityDivider"), {QStringLiteral("softDivider")}), 2);

    int shown = 2;
    for (const char* address :
         {AboutFacts::GroupUrl, AboutFacts::WebsiteUrl, AboutFacts::RepoUrl, AboutFacts::IssuesUrl})
        shown += *address ? 1 : 0;
    QStringList heights;
    for (int i = 0; i < shown; ++i)
        heights.append(QStringLiteral("32"));
    auto* facts = new Grid(grid, heights.join(u','), QStringLiteral("Auto,1*"));
    Props::SetVerticalAlignment(facts, Props::Alignment::Center);
    const Links links = Facts(facts);
    grid->Add(facts, 4);

    auto* runtime = new StackPanel(grid, Qt::Vertical, 12);
    Page::Divider(runtime);
    TextBlock* line = Page::Classed(runtime, Utf8(AboutFacts::Runtime), FieldHint);
    Props::SetMargin(line, 0, 0, 0, 0);
    line->setWordWrap(true);
    runtime->Add(line);
    grid->Add(runtime, 6);

    card->SetChild(grid);
    top->Add(card, 0, 0);
    return links;
}

void SupportCard(Grid* top)
{
    ContinuousBorder* card = Blocks::Border(top, QStringLiteral("AboutSupportCard"), {QStringLiteral("overviewCard")});
    Pad(card, 20);
    // Without a donation picture of the project's own the card stays hidden.
    if (!*AboutFacts::DonationPicture)
        Props::SetVisible(card, false);
    auto* list = new StackPanel(card, Qt::Vertical, 16);
    Props::SetVerticalAlignment(list, Props::Alignment::Center);

    auto* heading = new StackPanel(list, Qt::Vertical, 4);
    Props::SetHorizontalAlignment(heading, Props::Alignment::Center);
    TextBlock* title = Blocks::Text(heading, QStringLiteral("支持 Tamrix"), 18, {}, 600);
    Props::SetHorizontalAlignment(title, Props::Alignment::Center);
    heading->Add(title);
    TextBlock* scan = Page::Classed(heading, QStringLiteral("微信扫码赞赏"), FieldHint);
    Props::SetMargin(scan, 0, 0, 0, 0);
    Props::SetHorizontalAlignment(scan, Props::Alignment::Center);
    heading->Add(scan);
    list->Add(heading);

    ContinuousBorder* frame = Blocks::Border(list, QStringLiteral("AboutSupportCodeFrame"));
    Frame(frame);
    Radius(frame, QStringLiteral("OztRadiusCard"));
    Props::SetHorizontalAlignment(frame, Props::Alignment::Center);
    auto* code = new Image(frame);
    SettingsLayoutBuilder::Name(code, QStringLiteral("ImgSupportCode"));
    // The picture is scaled into the box with its aspect kept.
    code->SetSource(QIcon(*AboutFacts::DonationPicture ? Utf8(AboutFacts::DonationPicture) : SupportPicture));
    Blocks::Note(code, QStringLiteral("source"), QStringLiteral("/Assets/WeChatAppreciation.jpg"));
    Blocks::Note(code, QStringLiteral("stretch"), QStringLiteral("Uniform"));
    Props::SetSize(code, 216, 216);
    code->setAccessibleName(QStringLiteral("微信赞赏码"));
    frame->SetChild(code);
    list->Add(frame);

    auto* thanks = new StackPanel(list, Qt::Vertical, 8);
    TextBlock* plea = Blocks::Text(thanks, QStringLiteral("如果 Tamrix 对你有所帮助，\n欢迎扫码，送来一份鼓励。"), 13,
                                   QStringLiteral("OztTextSecondaryBrush"));
    plea->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Blocks::Note(plea, QStringLiteral("textAlignment"), QStringLiteral("Center"));
    plea->setWordWrap(true);
    thanks->Add(plea);
    TextBlock* grateful = Page::Classed(thanks, QStringLiteral("衷心感谢你的慷慨赞赏与支持。"), FieldHint);
    Props::SetMargin(grateful, 0, 0, 0, 0);
    grateful->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Blocks::Note(grateful, QStringLiteral("textAlignment"), QStringLiteral("Center"));
    thanks->Add(grateful);
    list->Add(thanks);

    card->SetChild(list);
    top->Add(card, 0, 2);
}

struct Version
{
    StyledButton* Changelog;
    StyledButton* Check;
};

Version VersionCard(StackPanel* page)
{
    StackPanel* card = Page::Card(page, 10);
    auto* head = new Grid(card, {}, QStringLiteral("1*,Auto"));
    auto* title = new StackPanel(head, Qt::Horizontal, 12);
    Props::SetVerticalAlignment(title, Props::Alignment::Center);
    TextBlock* caption = Blocks::Text(title, QStringLiteral("版本与更新"), 16, {}, 600);
    Props::SetVerticalAlignment(caption, Props::Alignment::Center);
    title->Add(caption);
    TextBlock* version = Page::Classed(title, QStringLiteral("v1.0.0"), FieldHint);
    SettingsLayoutBuilder::Name(version, QStringLiteral("TxtAboutVersion"));
    Props::SetMargin(version, 0, 0, 0, 0);
    Props::SetVerticalAlignment(version, Props::Alignment::Center);
    title->Add(version);
    head->Add(title);
    auto* buttons = new StackPanel(head, Qt::Horizontal, 8);
    Props::SetVerticalAlignment(buttons, Props::Alignment::Center);
    StyledButton* changelog =
        Page::Button(buttons, QStringLiteral("BtnAboutToggleChangelog"), {}, QStringLiteral("更新日志"), 80);
    buttons->Add(changelog);
    StyledButton* check = Page::Button(buttons, {}, QStringLiteral("primary"), QStringLiteral("检查更新"), 96);
    buttons->Add(check);
    head->Add(buttons, 0, 1);
    card->Add(head);

    ContinuousBorder* panel = Blocks::Border(card, QStringLiteral("PnlAboutChangelog"));
    Props::SetVisible(panel, false);
    Blocks::Background(panel, QStringLiteral("OztTitleBarBrush"));
    Radius(panel, QStringLiteral("OztRadiusControl"));
    panel->SetPadding(QMarginsF(14, 12, 14, 12));
    Blocks::Note(panel, QStringLiteral("padding"), QStringLiteral("14,12,14,12"));
    Frame(panel);
    Props::SetMargin(panel, 0, 2, 0, 2);
    auto* scroll = new ScrollViewer(panel);
    Props::SetMaxHeight(scroll, 260);
    // The panel's own box layout reads no local limit.
    scroll->setMaximumHeight(260);
    auto* log = new SelectableMarkdownTextBlock();
    log->setObjectName(QStringLiteral("TxtAboutChangelog"));
    log->SetBaseFontSize(13);
    Blocks::Note(log, QStringLiteral("baseFontSize"), QStringLiteral("13"));
    scroll->SetContent(log);
    panel->SetChild(scroll);
    card->Add(panel);

    Page::Divider(card);
    auto* startup = new Grid(card, {}, QStringLiteral("1*,Auto"));
    TextBlock* label = Page::Classed(startup, QStringLiteral("启动时自动检查更新"), QStringLiteral("fieldLabel"));
    Props::SetVerticalAlignment(label, Props::Alignment::Center);
    startup->Add(label);
    startup->Add(Page::Choice(startup, {{"RadCheckUpdateOff", "关闭"}, {"RadCheckUpdateOn", "开启"}},
                              QStringLiteral("GrpCheckUpdate"), false, page),
                 0, 1);
    card->Add(startup);
    return {changelog, check};
}

StyledButton* RestoreRow(StackPanel* page)
{
    auto* row = new Grid(page, {}, QStringLiteral("1*,Auto"));
    Props::SetMargin(row, 4, 4, 4, 4);
    auto* info = new StackPanel(row, Qt::Vertical, 4);
    Props::SetVerticalAlignment(info, Props::Alignment::Center);
    Props::SetMargin(info, 0, 0, 16, 0);
    info->Add(Page::Classed(info, QStringLiteral("恢复默认设置"), QStringLiteral("fieldLabel")));
    TextBlock* hint = Page::Classed(info, QStringLiteral("将各项设置恢复为初始状态。"), FieldHint);
    Props::SetMargin(hint, 0, 0, 0, 0);
    info->Add(hint);
    row->Add(info);
    StyledButton* restore = Page::Button(row, {}, QStringLiteral("secondary"), QStringLiteral("恢复默认设置"), 0);
    Props::SetVerticalAlignment(restore, Props::Alignment::Center);
    row->Add(restore, 0, 1);
    page->Add(row);
    return restore;
}

} // namespace

QWidget* BuildAboutPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelAbout"), true);
    page->Layout()->setSpacing(16);
    auto* header = new StackPanel(page, Qt::Vertical, 8);
    Props::SetMargin(header, 0, 0, 0, 12);
    header->Add(Page::Classed(header, QStringLiteral("关于"), QStringLiteral("pageTitle")));
    header->Add(
        Page::Classed(header, QStringLiteral("让灵感随手留存，感谢一路有你。"), QStringLiteral("pageDescription")));
    page->Add(header);

    auto* top = new Grid(page, {}, QStringLiteral("1*,20,280"));
    const Links links = IdentityCard(top);
    SupportCard(top);
    page->Add(top);
    const Version version = VersionCard(page);
    StyledButton* restore = RestoreRow(page);

    // Wired after every start value is set.
    Events::Click(links.Community, handlers, &Handlers::OnJoinQQGroupClick, "OnJoinQQGroupClick");
    Events::Click(links.Website, handlers, &Handlers::OnOpenWebsiteClick, "OnOpenWebsiteClick");
    Events::Click(links.Repository, handlers, &Handlers::OnOpenGitHubClick, "OnOpenGitHubClick");
    Events::Click(links.Feedback, handlers, &Handlers::OnOpenFeedbackClick, "OnOpenFeedbackClick");
    Events::Click(links.Notices, handlers, &Handlers::OnOpenThirdPartyNoticesClick, "OnOpenThirdPartyNoticesClick");
    Events::Click(version.Changelog, handlers, &Handlers::OnAboutToggleChangelogClick, "OnAboutToggleChangelogClick");
    Events::Click(version.Check, handlers, &Handlers::OnCheckUpdateClick, "OnCheckUpdateClick");
    Events::Click(restore, handlers, &Handlers::OnRestoreDefaultsClick, "OnRestoreDefaultsClick");
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
