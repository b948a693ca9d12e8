#include "controls/ContinuousBorder.h"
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

#include <QComboBox>

namespace Ostrane::Windows::SettingsLayout {
namespace {

using namespace Controls;
using Blocks = SettingsLayoutBlocks;
using Events = SettingsLayoutEvents;
using Handlers = SettingsLayoutHandlers;
using Page = SettingsPageBlocks;
using Props = LayoutProperties;
using Row = SettingsPageBlocks::ChoiceRow;
using Look = SettingsPageBlocks::HintLook;

// The names and texts of one credentials card.
struct KeyCard
{
    const char* Card;
    const char* IdLabel;
    const char* IdBox;
    const char* IdWatermark;
    const char* SecretLabel;
    const char* SecretBox;
    const char* SecretWatermark;
    const char* Link;
    const char* LinkText;
    const char* Status;
    const char* OkIcon;
    const char* ErrIcon;
    const char* StatusText;
    const char* Validate;
    const char* ValidateText;
    SettingsLayoutEvents::Plain LinkHandler;
    const char* LinkHandlerName;
};

// A choice row whose control is a language list.
struct LanguageRow
{
    const char* Label;
    const char* Hint;
    const char* List;
};

Page::Segment Off(const char* name)
{
    return {name, "关闭"};
}
Page::Segment On(const char* name)
{
    return {name, "开启"};
}

// clang-format off
const KeyCard KeyCards[] = {
    {"BaiduKeyCard", "APP ID (百度翻译)", "TxtBaiduAppId", "输入百度翻译 APP ID (来自开发者信息)", "API Key (百度翻译)", "TxtBaiduSecretKey", "输入百度翻译 API Key (来自 API Key 管理)", "BtnTranslateBaiduLink", "获取 API Key (百度翻译开放平台)", "BaiduValidateStatus", "BaiduValidateStatusOkIcon", "BaiduValidateStatusErrIcon", "BaiduValidateStatusText", "BtnTranslateBaiduValidate", "验证凭证", &Handlers::OnBaiduLinkClick, "OnBaiduLinkClick"},
    {"YoudaoKeyCard", "应用 ID (有道智云)", "TxtYoudaoAppId", "输入有道智云应用 ID", "应用密钥 (有道智云)", "TxtYoudaoSecretKey", "输入有道智云应用密钥", "BtnTranslateYoudaoLink", "获取 API 密钥 (有道智云)", "YoudaoValidateStatus", "YoudaoValidateStatusOkIcon", "YoudaoValidateStatusErrIcon", "YoudaoValidateStatusText", "BtnTranslateYoudaoValidate", "验证密钥", &Handlers::OnYoudaoLinkClick, "OnYoudaoLinkClick"},
};

const QList<Page::Segment> OutputButtons = {{"RadOcrOutputWindow", "打开编辑窗口"}, {"RadOcrOutputClipboard", "静默复制"}};
const QList<Row> ToastRows = {
    {"提示窗位置", "静默复制成功时在屏幕上弹出的提示卡片位置。", "GrpOcrToastPos", {{"RadOcrToastPosTopCenter", "中上"}, {"RadOcrToastPosBottomCenter", "中下"}, {"RadOcrToastPosTopRight", "右上"}, {"RadOcrToastPosBottomRight", "右下"}, {"RadOcrToastPosNone", "无"}}, true},
    {"提示窗等待时间", "提示卡片自动消失前的停留时长，鼠标悬停期间暂停计时。", "GrpOcrToastSec", {{"RadOcrToastSec3", "3秒"}, {"RadOcrToastSec5", "5秒"}, {"RadOcrToastSec10", "10秒"}}, true},
};
const QList<Page::Segment> ProviderButtons = {{"RadTranslateNone", "不启用"}, {"RadTranslateIndex", "bilibili-index"}, {"RadTranslateBaidu", "百度翻译"}, {"RadTranslateYoudao", "有道智云"}};
const LanguageRow LanguageRows[] = {
    {"源语言", "默认自动检测，可手动指定源语言以提高精度。", "CmbTranslateSourceLang"},
    {"目标语言", "翻译结果默认显示的语言。", "CmbTranslateTargetLang"},
    {"次级目标语言", "当源语言与目标语言相同时（如中文译中文），自动切换至该语言（默认英语）。", "CmbTranslateSecondaryTargetLang"},
};
const Row ModeRow = {"翻译模式", "图片到文本：OCR 识别后翻译为纯文本；图片到图片：将译文覆盖回原图对应位置。", "GrpTranslateMode", {{"RadTranslateImageToText", "图片到文本"}, {"RadTranslateImageToImage", "图片到图片"}}, false, Look::Plain, nullptr, "TxtTranslateModeHint"};
const QList<Row> TextOnlyRows = {
    {"流式翻译", "整段一次送译，返回后本地整理双语；支持的服务边收边显示", "GrpTranslateStream", {Off("RadTranslateStreamOff"), On("RadTranslateStreamOn")}},
    {"极简浮窗位置", "译文浮窗弹出在鼠标旁、屏幕正中还是中下位置", "GrpTranslateMiniPos", {{"RadTranslateMiniPosFollow", "跟随鼠标", "在鼠标光标右下角弹出，越界时自动翻到光标左侧或上方"}, {"RadTranslateMiniPosCenter", "屏幕居中", "在当前屏幕工作区正中央弹出"}, {"RadTranslateMiniPosBottomCenter", "中下", "在当前屏幕工作区水平居中、贴近底部弹出"}}, true},
    {"失去焦点后自动关闭", "关闭后译文便签常驻，直到按 Esc 或双击进入编辑窗", "GrpTranslateMiniAutoClose", {Off("RadTranslateMiniAutoCloseOff"), On("RadTranslateMiniAutoCloseOn")}},
    {"翻译后写入剪贴板", "全部翻译完成后自动复制，会覆盖剪贴板原有内容；关闭则需手动复制。", "GrpTranslateMiniCopy", {Off("RadTranslateMiniCopyOff"), On("RadTranslateMiniCopyOn")}, false, Look::WideWrap},
};

const char* const OpenInNewIcon = "M19 19H5V5h7V3H5c-1.11 0-2 .9-2 2v14c0 1.1.89 2 2 2h14c1.1 0 2-.9 2-2v-7h-2v7zM14 3v2h3.59l-9.83 9.83 1.41 1.41L19 6.41V10h2V3h-7z";
const char* const CheckCircleIcon = "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z";
const char* const ErrorCircleIcon = "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-2h2v2zm0-4h-2V7h2v6z";
// clang-format on

QString TranslateText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

TextBlock* Hint(StackPanel* list, const QString& text, bool wrap)
{
    TextBlock* hint = Page::Classed(list, text, QStringLiteral("fieldHint"));
    hint->setWordWrap(wrap);
    list->Add(hint);
    return hint;
}

void RecognitionCard(StackPanel* page)
{
    StackPanel* card = Page::Card(page, 12);
    Page::HeadingRow(card, QStringLiteral("OCR 结果处理"), OutputButtons, QStringLiteral("GrpOcrOutput"), false, page);
    Hint(card, QStringLiteral("识别完怎么处理。静默复制＝不开窗口，结果直接进剪贴板并短暂提示。"), true);
    Page::Divider(card);
    // The two toast rows belong together: no divider between them.
    for (const Row& row : ToastRows)
        Page::Row(card, row, page);
}

QList<StyledButton*> ProviderCard(StackPanel* page)
{
    StackPanel* card = Page::Card(page, 12);
    Page::HeadingRow(card, QStringLiteral("翻译服务商"), ProviderButtons, QStringLiteral("GrpTranslateProvider"), true,
                     page);
    Hint(card, QStringLiteral("bilibili-index 免费使用，无需密钥；百度翻译或有道智云需配置各自的 API 密钥。"), false);
    QList<StyledButton*> providers;
    for (const Page::Segment& button : ProviderButtons)
        providers << card->findChild<StyledButton*>(TranslateText(button.Name));
    return providers;
}

struct KeyCardButtons
{
    StyledButton* Eye;
    StyledButton* Link;
    StyledButton* Validate;
};

StackPanel* LabelledBlock(StackPanel* card, const char* label)
{
    auto* block = new StackPanel(card, Qt::Vertical, 6);
    block->Add(Page::Classed(block, TranslateText(label), QStringLiteral("secondary")));
    card->Add(block);
    return block;
}

KeyCardButtons BuildKeyCard(StackPanel* page, const KeyCard& entry)
{
    StackPanel* card = Page::Card(page, 12);
    SettingsLayoutBuilder::Name(card->parentWidget(), TranslateText(entry.Card));

    StackPanel* id = LabelledBlock(card, entry.IdLabel);
    auto* idBox = new StyledTextBox(QString(), id);
    SettingsLayoutBuilder::Name(idBox, TranslateText(entry.IdBox));
    idBox->setPlaceholderText(TranslateText(entry.IdWatermark));
    id->Add(idBox);

    StackPanel* secret = LabelledBlock(card, entry.SecretLabel);
    const Page::Secret box =
        Page::SecretBox(secret, TranslateText(entry.SecretBox), TranslateText(entry.SecretWatermark));
    secret->Add(box.Cell);

    auto* actions = new Grid(card, {}, QStringLiteral("Auto,1*,Auto"));
    StyledButton* link = Blocks::Button(actions, TranslateText(entry.Link), {QStringLiteral("apiKeyEntry")});
    auto* linkContent = new StackPanel(link, Qt::Horizontal, 6);
    linkContent->Add(Blocks::Icon(linkContent, TranslateText(OpenInNewIcon), {QStringLiteral("apiKeyEntryIcon")}));
    TextBlock* linkText = Blocks::Text(linkContent, TranslateText(entry.LinkText));
    Props::SetVerticalAlignment(linkText, Props::Alignment::Center);
    linkContent->Add(linkText);
    link->ContentRow()->addWidget(linkContent);
    actions->Add(link);

    auto* status = new StackPanel(actions, Qt::Horizontal, 6);
    SettingsLayoutBuilder::Name(status, TranslateText(entry.Status), {QStringLiteral("translateStatus")});
    Props::SetHorizontalAlignment(status, Props::Alignment::End);
    Props::SetVerticalAlignment(status, Props::Alignment::Center);
    Props::SetMargin(status, 14, 0, 14, 0);
    Props::SetVisible(status, false);
    StyledPath* ok = Blocks::Icon(status, TranslateText(CheckCircleIcon), {});
    SettingsLayoutBuilder::Name(ok, TranslateText(entry.OkIcon));
    status->Add(ok);
    StyledPath* err = Blocks::Icon(status, TranslateText(ErrorCircleIcon), {});
    SettingsLayoutBuilder::Name(err, TranslateText(entry.ErrIcon));
    Props::SetVisible(err, false);
    status->Add(err);
    TextBlock* message = Blocks::Text(status, QString());
    SettingsLayoutBuilder::Name(message, TranslateText(entry.StatusText));
    message->SetCharacterEllipsis(true);
    message->SetToolTipFollowsText(true);
    status->Add(message);
    actions->Add(status, 0, 1);

    StyledButton* validate = Page::Button(actions, TranslateText(entry.Validate), QStringLiteral("primary"),
                                          TranslateText(entry.ValidateText), 96);
    Props::SetVerticalAlignment(validate, Props::Alignment::Center);
    actions->Add(validate, 0, 2);
    card->Add(actions);
    return {box.Eye, link, validate};
}

void OptionsCard(StackPanel* page)
{
    StackPanel* card = Page::Card(page, 12);
    SettingsLayoutBuilder::Name(card->parentWidget(), QStringLiteral("TranslateOptionsCard"));
    Props::SetVisible(card->parentWidget(), false);
    for (const LanguageRow& row : LanguageRows) {
        if (row.List != LanguageRows[0].List)
            Page::Divider(card);
        QWidget* info = Page::Info(card, TranslateText(row.Label), TranslateText(row.Hint));
        auto* list = new QComboBox(card);
        SettingsLayoutBuilder::Name(list, TranslateText(row.List));
        Props::SetMinWidth(list, 140);
        Page::FieldRow(card, info, list);
    }
    Page::Divider(card);
    Page::Row(card, ModeRow, page);
    Page::Divider(card);
    auto* textOnly = new StackPanel(card, Qt::Vertical, 12);
    SettingsLayoutBuilder::Name(textOnly, QStringLiteral("PnlTranslateTextOnly"));
    Props::SetVisible(textOnly, false);
    Page::Rows(textOnly, TextOnlyRows, page);
    card->Add(textOnly);
}

} // namespace

QWidget* BuildTranslatePage(QWidget* pages, SettingsLayoutHandlers& handlers)
{
    StackPanel* page = Page::Page(pages, QStringLiteral("PanelTranslate"), true);
    Page::Header(page, QStringLiteral("OCR与翻译"),
                 QStringLiteral("配置文字识别结果与翻译服务（bilibili-index / 百度翻译 / 有道智云）。"));
    RecognitionCard(page);
    const QList<StyledButton*> providers = ProviderCard(page);
    QList<std::pair<KeyCardButtons, const KeyCard*>> cards;
    for (const KeyCard& entry : KeyCards)
        cards.append({BuildKeyCard(page, entry), &entry});
    OptionsCard(page);

    // Wired after every start value is set; the handlers tell the cards apart by the sender.
    for (StyledButton* radio : providers)
        Events::CheckedChanged(radio, handlers, &Handlers::OnTranslateProviderChanged, "OnTranslateProviderChanged");
    for (const auto& [buttons, entry] : cards) {
        Events::Click(buttons.Eye, handlers, &Handlers::OnTogglePasswordVisibility, "OnTogglePasswordVisibility");
        Events::Click(buttons.Link, handlers, entry->LinkHandler, entry->LinkHandlerName);
        Events::Click(buttons.Validate, handlers, &Handlers::OnTranslateValidateClick, "OnTranslateValidateClick");
    }
    return page;
}

} // namespace Ostrane::Windows::SettingsLayout
