#include "controls/ContentControl.h"

#include "controls/ContinuousBorder.h"
#include "controls/Ellipse.h"
#include "controls/Grid.h"
#include "controls/LayoutProperties.h"
#include "controls/StackPanel.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBlocks.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"
#include "windows/settings/layout/SettingsPageBlocks.h"
#include "windows/settings/layout/SettingsStyleNames.h"

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Handlers = SettingsLayoutHandlers;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;

using SettingsNames::FieldHint;
const QString Label = QStringLiteral("fieldLabel");

// One button of the automatic-sync panel.
struct AutoButton
{
    const char* Name;
    const char* Class;
    const char* Content;
    bool Shown;
    const char* ToolTip;
    SettingsLayoutEvents::Plain Handler;
    const char* HandlerName;
};

// One row of the WebDAV card.
struct WebDavField
{
    const char* Label;
    const char* Name;
    const char* Watermark;
};

// clang-format off
const AutoButton AutoButtons[] = {
    {"BtnCloudVersions", "secondary", "云端版本", false, "打开云端版本管理：查看历史版本，本机与云端不一致时在这里选要用哪一份。", &Handlers::OnCloudVersionsClick, "OnCloudVersionsClick"},
    {"BtnGDriveDownload", nullptr, "恢复手动备份", false, "恢复单独上传的手动备份文件；自动同步历史请打开云端版本。", &Handlers::OnGDriveDownloadClick, "OnGDriveDownloadClick"},
    {"BtnGDriveUpload", "primary", "上传手动备份", false, nullptr, &Handlers::OnGDriveUploadClick, "OnGDriveUploadClick"},
    {"BtnWebDavDownload", nullptr, "恢复手动备份", false, "恢复单独上传的手动备份文件；自动同步历史请打开云端版本。", &Handlers::OnWebDavDownloadClick, "OnWebDavDownloadClick"},
    {"BtnWebDavUpload", "primary", "上传手动备份", false, nullptr, &Handlers::OnWebDavUploadClick, "OnWebDavUploadClick"},
    {"BtnCloudSyncNow", "primary", "立即同步", true, nullptr, &Handlers::OnCloudSyncNowClick, "OnCloudSyncNowClick"},
};

const WebDavField WebDavFields[] = {
    {"地址", "TxtWebDavUrl", "https://dav.example.com/dav/path"},
    {"用户名", "TxtWebDavUsername", "WebDAV 账号"},
    {"密码", "TxtWebDavPassword", "密码/ Token，WebDAV 认证凭据"},
    {"文件名", "TxtWebDavFileName", "Tamrix-config-v1.json"},
};

// clang-format on

QString CloudText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

StackPanel* Strip(QWidget* parent, int spacing)
{
    auto* strip = new StackPanel(parent, Qt::Horizontal, spacing);
    Props::SetVerticalAlignment(strip, Props::Alignment::Center);
    return strip;
}

StackPanel* ProviderCard(StackPanel* page, QList<StyledButton*>& providers, QList<StyledButton*>& secrets)
{
    StackPanel* card = Page::Card(page, 12);
    Page::HeadingRow(card, QStringLiteral("同步服务商"),
                     {{"RadCloudNone", "不启用"}, {"RadCloudGDrive", "Google Drive"}, {"RadCloudWebDav", "WebDAV"}},
                     QStringLiteral("GrpCloudProvider"), true, page);
    card->Add(
        Page::Classed(card, QStringLiteral("选 Google Drive 或 WebDAV 云同步，或不启用、只用本地配置。"), FieldHint));
    Page::Divider(card);
    Page::HeadingRow(card, QStringLiteral("密钥与凭据"),
                     {{"RadCloudSecretsOn", "同步"}, {"RadCloudSecretsOff", "不同步"}},
                     QStringLiteral("GrpCloudSecrets"), true, page);
    TextBlock* secretsHint = Page::Classed(
        card, QStringLiteral("控制 AI 与翻译密钥是否共享。自动同步始终保留本机的云端连接凭据；快捷键与动作始终同步。"),
        FieldHint);
    secretsHint->setWordWrap(true);
    card->Add(secretsHint);
    TextBlock* warn = Page::Classed(
        card,
        QStringLiteral(
            "关闭后，新的自动修订不再携带密钥。旧修订和手动备份仍可能包含密钥，需要在云端自行清理历史文件。"),
        FieldHint);
    SettingsLayoutBuilder::Name(warn, QStringLiteral("TxtCloudSecretsWarn"));
    warn->SetForegroundResource(QStringLiteral("OztWarnBrush"));
    warn->setWordWrap(true);
    Props::SetVisible(warn, false);
    card->Add(warn);
    for (const char* name : {"RadCloudNone", "RadCloudGDrive", "RadCloudWebDav"})
        providers << card->findChild<StyledButton*>(QString::fromLatin1(name));
    for (const char* name : {"RadCloudSecretsOn", "RadCloudSecretsOff"})
        secrets << card->findChild<StyledButton*>(QString::fromLatin1(name));
    return card;
}

StackPanel* AutoSyncPanel(QWidget* parent, QObject* scope, QList<std::pair<StyledButton*, const AutoButton*>>& buttons)
{
    auto* panel = new StackPanel(parent, Qt::Vertical, 8);
    SettingsLayoutBuilder::Name(panel, QStringLiteral("PnlCloudAuto"));
    TextBlock* status = Page::Classed(panel, QStringLiteral("自动同步已关闭。"), FieldHint);
    SettingsLayoutBuilder::Name(status, QStringLiteral("TxtCloudAutoStatus"));
    status->setWordWrap(true);
    status->setToolTip(
        QStringLiteral("自动同步：配置修改后约 10 秒同步到其他设备；启动、联网恢复及每 5 分钟检查云端。"));
    panel->Add(status);

    auto* grid = new Grid(panel, {}, QStringLiteral("Auto,1*,Auto"));
    StackPanel* toggle = Strip(grid, 8);
    Props::SetMargin(toggle, 0, 0, 20, 0);
    toggle->Add(Page::Classed(toggle, QStringLiteral("自动同步"), Label));
    ContinuousBorder* choice = Page::Choice(toggle, {{"RadCloudAutoOff", "关闭"}, {"RadCloudAutoOn", "开启"}},
                                            QStringLiteral("GrpCloudAuto"), false, scope);
    Props::SetVerticalAlignment(choice, Props::Alignment::Center);
    toggle->Add(choice);
    grid->Add(toggle);
    StackPanel* actions = Strip(grid, 8);
    for (const AutoButton& entry : AutoButtons) {
        StyledButton* button =
            Page::Button(actions, CloudText(entry.Name), CloudText(entry.Class), CloudText(entry.Content), 112);
        Props::SetWidth(button, 112);
        if (entry.ToolTip)
            button->setToolTip(CloudText(entry.ToolTip));
        if (!entry.Shown)
            Props::SetVisible(button, false);
        actions->Add(button);
        buttons.append({button, &entry});
    }
    grid->Add(actions, 0, 2);
    panel->Add(grid);
    return panel;
}

struct GDrive
{
    StyledButton* Login;
    StyledButton* Logout;
};

GDrive GDriveCard(StackPanel* page, QWidget* autoPanel)
{
    StackPanel* card = Page::Card(page, 12);
    SettingsLayoutBuilder::Name(card->parentWidget(), QStringLiteral("GDriveCard"));
    Props::SetVisible(card->parentWidget(), false);

    auto* connection = new Grid(card, {}, QStringLiteral("1*,Auto"));
    Props::SetLocal(connection, "MinHeight", 20.0);
    TextBlock* title = Page::Classed(connection, QStringLiteral("Google Drive 授权"), Label);
    Props::SetVerticalAlignment(title, Props::Alignment::Center);
    connection->Add(title);
    StackPanel* state = Strip(connection, 8);
    auto* dot = new Ellipse(state);
    SettingsLayoutBuilder::Name(dot, QStringLiteral("GDriveStatusDot"), {QStringLiteral("statusDot")});
    Props::SetSize(dot, 10, 10);
    Props::SetVerticalAlignment(dot, Props::Alignment::Center);
    state->Add(dot);
    TextBlock* connected = Page::Classed(state, QStringLiteral("未连接"), Label);
    SettingsLayoutBuilder::Name(connected, QStringLiteral("TxtGDriveConnected"));
    connected->SetFontWeight(500);
    Props::SetVerticalAlignment(connected, Props::Alignment::Center);
    state->Add(connected);
    connection->Add(state, 0, 1);
    card->Add(connection);
    Page::Divider(card);

    auto* account = new Grid(card, {}, QStringLiteral("Auto,1*,Auto"));
    SettingsLayoutBuilder::Name(account, {}, {QStringLiteral("fieldRow")});
    auto* avatar = new Ellipse(account);
    SettingsLayoutBuilder::Name(avatar, QStringLiteral("GDriveAvatar"));
    Props::SetSize(avatar, 56, 56);
    avatar->SetFillResource(QStringLiteral("OztRowBgBrush"));
    avatar->SetStroke(QStringLiteral("OztAccentBrush"), 2);
    Props::SetMargin(avatar, 0, 0, 16, 0);
    Props::SetVerticalAlignment(avatar, Props::Alignment::Center);
    account->Add(avatar);
    auto* who = new StackPanel(account, Qt::Vertical, 2);
    Props::SetVerticalAlignment(who, Props::Alignment::Center);
    Props::SetMargin(who, 0, 0, 20, 0);
    TextBlock* email =
        Blocks::Text(who, QStringLiteral("未连接 Google 账号"), 16, QStringLiteral("OztTextPrimaryBrush"), 500);
    SettingsLayoutBuilder::Name(email, QStringLiteral("TxtGDriveEmail"));
    email->SetCharacterEllipsis(true);
    email->SetToolTipFollowsText(true);
    who->Add(email);
    TextBlock* status = Page::Classed(who, QStringLiteral("点右侧按钮，在浏览器里完成 Google 授权。"), FieldHint);
    SettingsLayoutBuilder::Name(status, QStringLiteral("TxtGDriveStatus"));
    status->setWordWrap(true);
    who->Add(status);
    account->Add(who, 0, 1);
    StackPanel* signIn = Strip(account, 10);
    StyledButton* login = Page::Button(signIn, QStringLiteral("BtnGDriveLogin"), QStringLiteral("primary"),
                                       QStringLiteral("登录 Google Drive"), 160);
    signIn->Add(login);
    StyledButton* logout = Page::Button(signIn, QStringLiteral("BtnGDriveLogout"), {}, QStringLiteral("退出登录"), 96);
    Props::SetVisible(logout, false);
    signIn->Add(logout);
    account->Add(signIn, 0, 2);
    card->Add(account);

    auto* host = new ContentControl(card);
    SettingsLayoutBuilder::Name(host, QStringLiteral("GDriveSyncHost"));
    host->SetContent(autoPanel);
    card->Add(host);
    return {login, logout};
}

struct WebDav
{
    StyledButton* Eye;
    StyledButton* Test;
};

WebDav WebDavCard(StackPanel* page)
{
    StackPanel* card = Page::Card(page, 12);
    SettingsLayoutBuilder::Name(card->parentWidget(), QStringLiteral("WebDavCard"));
    Props::SetVisible(card->parentWidget(), false);
    StyledButton* eye = nullptr;
    for (const WebDavField& field : WebDavFields) {
        auto* row = new Grid(card, {}, QStringLiteral("96,1*"));
        SettingsLayoutBuilder::Name(row, {}, {QStringLiteral("fieldRow")});
        row->Add(Page::Classed(row, CloudText(field.Label), Label));
        const bool password = QByteArrayView(field.Name) == "TxtWebDavPassword";
        if (password) {
            const Page::Secret secret = Page::SecretBox(row, CloudText(field.Name), CloudText(field.Watermark));
            Props::SetVerticalAlignment(secret.Cell, Props::Alignment::Center);
            eye = secret.Eye;
            row->Add(secret.Cell, 0, 1);
        } else {
            auto* box = new StyledTextBox(QString(), row);
            SettingsLayoutBuilder::Name(box, CloudText(field.Name));
            box->setPlaceholderText(CloudText(field.Watermark));
            Props::SetVerticalAlignment(box, Props::Alignment::Center);
            row->Add(box, 0, 1);
        }
        card->Add(row);
    }
    Page::Divider(card);
    auto* testRow = new Grid(card, {}, QStringLiteral("1*,Auto"));
    SettingsLayoutBuilder::Name(testRow, {}, {QStringLiteral("fieldRow")});
    testRow->Add(Page::Classed(testRow, QStringLiteral("连接测试"), Label));
    StyledButton* test = Page::Button(testRow, QStringLiteral("BtnWebDavTest"), {}, QStringLiteral("测试连接"), 0);
    Props::SetVerticalAlignment(test, Props::Alignment::Center);
    testRow->Add(test, 0, 1);
    card->Add(testRow);
    auto* host = new ContentControl(card);
    SettingsLayoutBuilder::Name(host, QStringLiteral("WebDavSyncHost"));
    card->Add(host);
    return {eye, test};
}

struct Local
{
    StyledButton* Open;
    StyledButton* Export;
    StyledButton* Import;
};

Local LocalCard(StackPanel* page)
{
    StackPanel* card = Page::Card(page, 12);
    auto* info = new StackPanel(card, Qt::Vertical, 4);
    SettingsLayoutBuilder::Name(info, {}, {QStringLiteral("fieldInfo")});
    Props::SetVerticalAlignment(info, Props::Alignment::Center);
    info->Add(Page::Classed(info, QStringLiteral("配置文件路径"), Label));
    TextBlock* path = Page::Classed(info, QString(), FieldHint);
    SettingsLayoutBuilder::Name(path, QStringLiteral("TxtCloudConfigPath"));
    path->setWordWrap(true);
    info->Add(path);
    StyledButton* open = Page::Button(card, {}, QStringLiteral("primary"), QStringLiteral("打开目录"), 0);
    Page::FieldRow(card, info, open);
    Page::Divider(card);
    TextBlock* hint =
        Page::Classed(card, QStringLiteral("导出当前全部配置为备份文件，或从备份文件恢复配置。"), FieldHint);
    Props::SetVerticalAlignment(hint, Props::Alignment::Center);
    Props::SetMargin(hint, 0, 0, 0, 0);
    StackPanel* buttons = Strip(card, 8);
    StyledButton* exportButton = Page::Button(buttons, {}, {}, QStringLiteral("导出配置"), 96);
    buttons->Add(exportButton);
    StyledButton* importButton = Page::Button(buttons, {}, {}, QStringLiteral("导入配置"), 96);
    buttons->Add(importButton);
    Page::FieldRow(card, hint, buttons);
    return {open, exportButton, importButton};
}

} // namespace

QWidget* BuildCloudSyncPage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelCloudSync"), true);
    Page::Header(page, QStringLiteral("云存储配置"),
                 QStringLiteral("备份与恢复配置：Google Drive、WebDAV 云同步与本地文件。"));
    QList<StyledButton*> providers;
    QList<StyledButton*> secrets;
    ProviderCard(page, providers, secrets);
    QList<std::pair<StyledButton*, const AutoButton*>> autoButtons;
    // Built once; the window moves this instance between the two hosts.
    StackPanel* autoPanel = AutoSyncPanel(page, page, autoButtons);
    const GDrive gdrive = GDriveCard(page, autoPanel);
    const WebDav webdav = WebDavCard(page);
    const Local local = LocalCard(page);

    // Wired after every start value is set.
    for (StyledButton* radio : providers)
        Events::CheckedChanged(radio, handlers, &Handlers::OnCloudProviderChanged, "OnCloudProviderChanged");
    for (StyledButton* radio : secrets)
        Events::CheckedChanged(radio, handlers, &Handlers::OnCloudSecretsChanged, "OnCloudSecretsChanged");
    Events::Click(gdrive.Login, handlers, &Handlers::OnGDriveLoginClick, "OnGDriveLoginClick");
    Events::Click(gdrive.Logout, handlers, &Handlers::OnGDriveLogoutClick, "OnGDriveLogoutClick");
    for (const auto& [button, entry] : autoButtons)
        Events::Click(button, handlers, entry->Handler, entry->HandlerName);
    Events::Click(webdav.Eye, handlers, &Handlers::OnTogglePasswordVisibility, "OnTogglePasswordVisibility");
    Events::Click(webdav.Test, handlers, &Handlers::OnWebDavTestClick, "OnWebDavTestClick");
    Events::Click(local.Open, handlers, &Handlers::OnCloudOpenDirClick, "OnCloudOpenDirClick");
    Events::Click(local.Export, handlers, &Handlers::OnCloudExportClick, "OnCloudExportClick");
    Events::Click(local.Import, handlers, &Handlers::OnCloudImportClick, "OnCloudImportClick");
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
