// The handlers the translation page's layout wires, and the provider and
// mode rules that keep its cards in step.
#include "windows/settings/SettingsWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/LayoutProperties.h"
#include "controls/StyleClasses.h"
#include "controls/TextBlock.h"
#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationService.h"

#include <QAbstractButton>
#include <QCoroFuture>
#include <QLineEdit>
#include <QPointer>

#include <exception>

namespace Ostrane::Windows {
namespace {

using Controls::LayoutProperties;
using Controls::StyleClasses;

const QString PlainModeHint =
    QStringLiteral("图片到文本：OCR 识别后翻译为纯文本；图片到图片：将译文覆盖回原图对应位置。");
const QString IndexModeHint =
    QStringLiteral("图片到图片：本机识别横排文字、修复背景并回填译文；文字译文通过 bilibili-index 获取。");
const QString IndexImageTip = QStringLiteral("复用本机 OCR，翻译文字后在本机生成译文图片");
// The key pages of the two paid services.
const QString BaiduKeyPage = QStringLiteral("https://fanyi-api.baidu.com/manage/developer");
const QString YoudaoKeyPage = QStringLiteral("https://ai.youdao.com/");

// The names of one credentials card's elements.
struct CardNames
{
    QString Id;
    QString Secret;
    QString Status;
    QString OkIcon;
    QString ErrIcon;
    QString Text;
    QString Validate;
    QString ValidateText;
};

CardNames NamesOf(bool baidu)
{
    const QString stem = baidu ? QStringLiteral("Baidu") : QStringLiteral("Youdao");
    return {QStringLiteral("Txt") + stem + QStringLiteral("AppId"),
            QStringLiteral("Txt") + stem + QStringLiteral("SecretKey"),
            stem + QStringLiteral("ValidateStatus"),
            stem + QStringLiteral("ValidateStatusOkIcon"),
            stem + QStringLiteral("ValidateStatusErrIcon"),
            stem + QStringLiteral("ValidateStatusText"),
            QStringLiteral("BtnTranslate") + stem + QStringLiteral("Validate"),
            baidu ? QStringLiteral("验证凭证") : QStringLiteral("验证密钥")};
}

bool Checked(const QAbstractButton* radio)
{
    return radio && radio->isChecked();
}

} // namespace

void SettingsWindow::WireTranslatePage()
{
    for (const QString& name :
         {QStringLiteral("RadTranslateImageToText"), QStringLiteral("RadTranslateImageToImage")}) {
        if (QAbstractButton* radio = Radio(name))
            connect(radio, &QAbstractButton::toggled, this, [this] { UpdateTranslateModeUi(); });
    }
}

void SettingsWindow::OnTranslateProviderChanged(QObject* sender)
{
    const auto* radio = qobject_cast<QAbstractButton*>(sender);
    if (m_loading || !radio || !radio->isChecked())
        return;
    UpdateTranslateProviderUi();
}

void SettingsWindow::UpdateTranslateProviderUi()
{
    const bool index = Checked(Radio(QStringLiteral("RadTranslateIndex")));
    const bool baidu = Checked(Radio(QStringLiteral("RadTranslateBaidu")));
    const bool youdao = Checked(Radio(QStringLiteral("RadTranslateYoudao")));
    for (const auto& [name, shown] :
         {std::pair{QStringLiteral("BaiduKeyCard"), baidu}, std::pair{QStringLiteral("YoudaoKeyCard"), youdao},
          std::pair{QStringLiteral("TranslateOptionsCard"), index || baidu || youdao}}) {
        if (QWidget* card = Control(name))
            LayoutProperties::SetVisible(card, shown);
    }
    if (auto* hint = Control<Controls::TextBlock>(QStringLiteral("TxtTranslateModeHint")))
        hint->setText(index ? IndexModeHint : PlainModeHint);
    if (QWidget* image = Control(QStringLiteral("RadTranslateImageToImage")))
        image->setToolTip(index ? IndexImageTip : QString());
    ShowTranslateStatus(true, {}, false);
    ShowTranslateStatus(false, {}, false);
    UpdateTranslateModeUi();
}

void SettingsWindow::UpdateTranslateModeUi()
{
    if (QWidget* rows = Control(QStringLiteral("PnlTranslateTextOnly")))
        LayoutProperties::SetVisible(rows, Checked(Radio(QStringLiteral("RadTranslateImageToText"))));
}

void SettingsWindow::ShowTranslateStatus(bool baidu, const QString& message, bool ok)
{
    const CardNames names = NamesOf(baidu);
    QWidget* panel = Control(names.Status);
    if (!panel)
        return;
    if (message.isEmpty()) {
        LayoutProperties::SetVisible(panel, false);
        return;
    }
    if (auto* text = Control<Controls::TextBlock>(names.Text))
        text->setText(message);
    if (QWidget* icon = Control(names.OkIcon))
        LayoutProperties::SetVisible(icon, ok);
    if (QWidget* icon = Control(names.ErrIcon))
        LayoutProperties::SetVisible(icon, !ok);
    StyleClasses::Set(panel, QStringLiteral("ok"), ok);
    StyleClasses::Set(panel, QStringLiteral("err"), !ok);
    LayoutProperties::SetVisible(panel, true);
}

void SettingsWindow::OnBaiduLinkClick(QObject*)
{
    OpenUrl(BaiduKeyPage);
}

void SettingsWindow::OnYoudaoLinkClick(QObject*)
{
    OpenUrl(YoudaoKeyPage);
}

void SettingsWindow::OnTranslateValidateClick(QObject* sender)
{
    if (m_loading || !sender)
        return;
    if (sender == Control(QStringLiteral("BtnTranslateBaiduValidate")))
        (void)ValidateTranslateCredentialsAsync(true);
    else if (sender == Control(QStringLiteral("BtnTranslateYoudaoValidate")))
        (void)ValidateTranslateCredentialsAsync(false);
}

QCoro::Task<void> SettingsWindow::ValidateTranslateCredentialsAsync(bool baidu)
{
    const CardNames names = NamesOf(baidu);
    QLineEdit* idBox = Box(names.Id);
    QLineEdit* secretBox = Box(names.Secret);
    auto* button = Control<QAbstractButton>(names.Validate);
    if (!idBox || !secretBox || !button)
        co_return;
    Core::TranslationConfig config;
    config.Provider = baidu ? Core::TranslationProvider::Baidu : Core::TranslationProvider::Youdao;
    config.AppId = idBox->text().trimmed();
    config.SecretKey = secretBox->text().trimmed();
    config.SourceLanguage = QStringLiteral("auto");
    config.TargetLanguage = QStringLiteral("zh");
    if (config.AppId.isEmpty() || config.SecretKey.isEmpty()) {
        ShowTranslateStatus(baidu, QStringLiteral("请先填写 APP ID 和 API Key/密钥。"), false);
        co_return;
    }
    button->setEnabled(false);
    button->setText(QStringLiteral("验证中…"));
    ShowTranslateStatus(baidu, {}, false);
    const QPointer<SettingsWindow> self(this);
    const QPointer<QAbstractButton> guard(button);
    bool ok = false;
    QString message;
    try {
        const Core::TranslationService service(config);
        QFuture<std::pair<bool, QString>> check = service.ValidateAsync();
        const std::pair<bool, QString> result = co_await check;
        ok = result.first;
        message = result.second;
    } catch (const std::exception& error) {
        Core::AppLogger::Error(QStringLiteral("翻译凭证验证失败"), error);
        message = QString::fromUtf8(error.what());
    } catch (...) {
        Core::AppLogger::Error(QStringLiteral("翻译凭证验证失败"));
    }
    if (!self || self->m_closed || !guard)
        co_return;
    ShowTranslateStatus(baidu, ok ? QStringLiteral("验证成功！API 凭证可用。") : QStringLiteral("验证失败：") + message,
                        ok);
    button->setEnabled(true);
    button->setText(names.ValidateText);
}

} // namespace Ostrane::Windows
