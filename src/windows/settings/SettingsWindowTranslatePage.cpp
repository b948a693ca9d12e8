// The translation page's own handlers: which provider cards show, the
// credential check of the two keyed services with its result row, and the
// links to their key pages.
#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationService.h"
#include "windows/settings/layout/SettingsLayoutEvents.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace Ostrane::Windows {
namespace {

const QString BaiduKeyPage = QStringLiteral("https://fanyi-api.baidu.com/manage/apiKey");
const QString YoudaoHomePage = QStringLiteral("https://ai.youdao.com/");

void Show(QWidget* widget, bool visible)
{
    if (widget)
        Controls::LayoutProperties::SetVisible(widget, visible);
}

} // namespace

void SettingsWindow::WireTranslatePage()
{
    // Only what the layout left unwired: a button it wired has its handler already.
    const auto wire = [this](const QString& name, void (SettingsWindow::*handler)(QObject*)) {
        auto* button = Control<QAbstractButton>(name);
        if (!button || !SettingsLayoutEvents::Of(button).isEmpty())
            return;
        if (name.startsWith(u"Rad"))
            connect(button, &QAbstractButton::toggled, this, [this, button, handler] { (this->*handler)(button); });
        else
            connect(button, &QAbstractButton::clicked, this, [this, button, handler] { (this->*handler)(button); });
    };
    for (const QString& name : {QStringLiteral("RadTranslateNone"), QStringLiteral("RadTranslateIndex"),
                                QStringLiteral("RadTranslateBaidu"), QStringLiteral("RadTranslateYoudao")})
        wire(name, &SettingsWindow::OnTranslateProviderChanged);
    wire(QStringLiteral("BtnTranslateBaiduValidate"), &SettingsWindow::OnTranslateValidateClick);
    wire(QStringLiteral("BtnTranslateYoudaoValidate"), &SettingsWindow::OnTranslateValidateClick);
    wire(QStringLiteral("BtnTranslateBaiduLink"), &SettingsWindow::OnBaiduLinkClick);
    wire(QStringLiteral("BtnTranslateYoudaoLink"), &SettingsWindow::OnYoudaoLinkClick);
    for (const QString& name :
         {QStringLiteral("RadTranslateImageToText"), QStringLiteral("RadTranslateImageToImage")}) {
        if (auto* radio = Radio(name))
            connect(radio, &QAbstractButton::toggled, this, [this] { UpdateTranslateTextOnlyRows(); });
    }
}

void SettingsWindow::OnTranslateProviderChanged(QObject*)
{
    UpdateProviderCardHighlight();
}

void SettingsWindow::UpdateProviderCardHighlight()
{
    const auto on = [this](const QString& name) {
        const QAbstractButton* radio = Radio(name);
        return radio && radio->isChecked();
    };
    const bool baidu = on(QStringLiteral("RadTranslateBaidu"));
    const bool youdao = on(QStringLiteral("RadTranslateYoudao"));
    const bool index = on(QStringLiteral("RadTranslateIndex"));
    if (auto* hint = Control<QLabel>(QStringLiteral("TxtTranslateModeHint")))
        hint->setText(
            index
                ? QStringLiteral("图片到图片：本机识别横排文字、修复背景并回填译文；文字译文通过 bilibili-index 获取。")
                : QStringLiteral("图片到文本：OCR 识别后翻译为纯文本；图片到图片：将译文覆盖回原图对应位置。"));
    Show(Control(QStringLiteral("BaiduKeyCard")), baidu);
    Show(Control(QStringLiteral("YoudaoKeyCard")), youdao);
    Show(Control(QStringLiteral("TranslateOptionsCard")), baidu || youdao || index);
    if (QAbstractButton* image = Radio(QStringLiteral("RadTranslateImageToImage"))) {
        image->setEnabled(true);
        image->setToolTip(index ? QStringLiteral("复用本机 OCR，翻译文字后在本机生成译文图片") : QString());
    }
    // A provider change clears the results of earlier checks.
    Show(Control(QStringLiteral("BaiduValidateStatus")), false);
    Show(Control(QStringLiteral("YoudaoValidateStatus")), false);
    UpdateTranslateTextOnlyRows();
}

void SettingsWindow::UpdateTranslateTextOnlyRows()
{
    const QAbstractButton* text = Radio(QStringLiteral("RadTranslateImageToText"));
    Show(Control(QStringLiteral("PnlTranslateTextOnly")), text && text->isChecked());
}

void SettingsWindow::OnTranslateValidateClick(QObject* sender)
{
    auto* baiduButton = Control<QAbstractButton>(QStringLiteral("BtnTranslateBaiduValidate"));
    auto* youdaoButton = Control<QAbstractButton>(QStringLiteral("BtnTranslateYoudaoValidate"));
    bool baidu = false;
    if (sender && sender == baiduButton) {
        baidu = true;
    } else if (sender && sender == youdaoButton) {
        baidu = false;
    } else if (const QAbstractButton* radio = Radio(QStringLiteral("RadTranslateBaidu")); radio && radio->isChecked()) {
        baidu = true;
    } else if (const QAbstractButton* other = Radio(QStringLiteral("RadTranslateYoudao"));
               !other || !other->isChecked()) {
        ShowError(QStringLiteral("请先选择翻译服务商。"));
        return;
    }
    QAbstractButton* button = baidu ? baiduButton : youdaoButton;
    const QLineEdit* idBox = Box(baidu ? QStringLiteral("TxtBaiduAppId") : QStringLiteral("TxtYoudaoAppId"));
    const QLineEdit* keyBox = Box(baidu ? QStringLiteral("TxtBaiduSecretKey") : QStringLiteral("TxtYoudaoSecretKey"));
    const QString appId = idBox ? idBox->text().trimmed() : QString();
    const QString key = keyBox ? keyBox->text().trimmed() : QString();
    if (appId.isEmpty() || key.isEmpty()) {
        ShowTranslateValidationResult(button, QStringLiteral("请先填写 APP ID 和 API Key/密钥。"), false);
        return;
    }
    (void)ValidateTranslationAsync(button, baidu, appId, key);
}

QCoro::Task<void> SettingsWindow::ValidateTranslationAsync(QPointer<QAbstractButton> button, bool baidu, QString appId,
                                                           QString key)
{
    const QPointer<SettingsWindow> self(this);
    if (button) {
        button->setEnabled(false);
        button->setText(QStringLiteral("验证中…"));
    }
    Show(Control(baidu ? QStringLiteral("BaiduValidateStatus") : QStringLiteral("YoudaoValidateStatus")), false);
    Core::TranslationConfig config;
    config.Provider = baidu ? Core::TranslationProvider::Baidu : Core::TranslationProvider::Youdao;
    config.AppId = appId;
    config.SecretKey = key;
    config.SourceLanguage = QStringLiteral("auto");
    config.TargetLanguage = QStringLiteral("zh");
    QString message;
    bool success = false;
    try {
        const Core::TranslationService service(config);
        QFuture<std::pair<bool, QString>> check = service.ValidateAsync();
        const std::pair<bool, QString> result = co_await check;
        success = result.first;
        message = success ? QStringLiteral("验证成功！API 凭证可用。") : QStringLiteral("验证失败：") + result.second;
    } catch (const std::exception& error) {
        message = QStringLiteral("验证异常：") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (button) {
        button->setEnabled(true);
        button->setText(baidu ? QStringLiteral("验证凭证") : QStringLiteral("验证密钥"));
    }
    self->ShowTranslateValidationResult(button, message, success);
}

void SettingsWindow::ShowTranslateValidationResult(QObject* button, const QString& message, bool success)
{
    const bool baidu = button && button == Control(QStringLiteral("BtnTranslateBaiduValidate"));
    const QString stem = baidu ? QStringLiteral("BaiduValidateStatus") : QStringLiteral("YoudaoValidateStatus");
    QWidget* row = Control(stem);
    if (!row)
        return;
    if (message.isEmpty()) {
        Show(row, false);
        return;
    }
    if (auto* text = Control<QLabel>(stem + QStringLiteral("Text"))) {
        text->setText(message);
        text->setToolTip(message);
    }
    Show(Control(stem + QStringLiteral("OkIcon")), success);
    Show(Control(stem + QStringLiteral("ErrIcon")), !success);
    Controls::StyleClasses::Set(row, QStringLiteral("ok"), success);
    Controls::StyleClasses::Set(row, QStringLiteral("err"), !success);
    Show(row, true);
}

void SettingsWindow::OnBaiduLinkClick(QObject*)
{
    OpenUrl(BaiduKeyPage);
}

void SettingsWindow::OnYoudaoLinkClick(QObject*)
{
    OpenUrl(YoudaoHomePage);
}

} // namespace Ostrane::Windows
