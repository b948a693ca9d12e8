#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace Ostrane::Windows::SettingsLayout {

QWidget* BuildTranslatePage(QWidget* pages)
{
    SettingsLayoutBuilder page(SettingsLayoutBuilder::Page(QStringLiteral("PanelTranslate"), pages));
    page.Section(QStringLiteral("文字识别"));
    page.RadioRow(QStringLiteral("识别结果"), {{QStringLiteral("RadOcrOutputWindow"), QStringLiteral("窗口")},
                                               {QStringLiteral("RadOcrOutputClipboard"), QStringLiteral("剪贴板")}});
    page.RadioRow(QStringLiteral("气泡位置"),
                  {{QStringLiteral("RadOcrToastPosTopCenter"), QStringLiteral("顶部居中")},
                   {QStringLiteral("RadOcrToastPosBottomCenter"), QStringLiteral("底部居中")},
                   {QStringLiteral("RadOcrToastPosTopRight"), QStringLiteral("右上角")},
                   {QStringLiteral("RadOcrToastPosBottomRight"), QStringLiteral("右下角")},
                   {QStringLiteral("RadOcrToastPosNone"), QStringLiteral("不显示")}});
    page.RadioRow(QStringLiteral("气泡时长"), {{QStringLiteral("RadOcrToastSec3"), QStringLiteral("3 秒")},
                                               {QStringLiteral("RadOcrToastSec5"), QStringLiteral("5 秒")},
                                               {QStringLiteral("RadOcrToastSec10"), QStringLiteral("10 秒")}});

    page.Section(QStringLiteral("翻译服务"));
    page.RadioRow(QStringLiteral("翻译服务商"),
                  {{QStringLiteral("RadTranslateNone"), QStringLiteral("不启用")},
                   {QStringLiteral("RadTranslateIndex"), QStringLiteral("bilibili-index")},
                   {QStringLiteral("RadTranslateBaidu"), QStringLiteral("百度翻译")},
                   {QStringLiteral("RadTranslateYoudao"), QStringLiteral("有道智云")}});

    // The two keyed services' cards: boxes, check button, result row, key page link.
    for (const auto& [stem, title, check, link] :
         {std::tuple{QStringLiteral("Baidu"), QStringLiteral("百度翻译"), QStringLiteral("验证凭证"),
                     QStringLiteral("获取 API Key (百度翻译开放平台)")},
          std::tuple{QStringLiteral("Youdao"), QStringLiteral("有道智云"), QStringLiteral("验证密钥"),
                     QStringLiteral("获取 API 密钥 (有道智云)")}}) {
        page.Section(title, stem + QStringLiteral("KeyCard"));
        page.TextBox(QStringLiteral("APP ID"), QStringLiteral("Txt") + stem + QStringLiteral("AppId"));
        page.TextBox(QStringLiteral("密钥"), QStringLiteral("Txt") + stem + QStringLiteral("SecretKey"))
            ->setEchoMode(QLineEdit::Password);
        page.Button(QStringLiteral("BtnTranslate") + stem + QStringLiteral("Validate"), check);
        QWidget* status = page.Container(stem + QStringLiteral("ValidateStatus"));
        SettingsLayoutBuilder::Name(status, stem + QStringLiteral("ValidateStatus"),
                                    {QStringLiteral("translateStatus")});
        status->hide();
        QVBoxLayout* previous = page.Enter(status);
        page.Text(stem + QStringLiteral("ValidateStatusOkIcon"), QStringLiteral("✓"));
        page.Text(stem + QStringLiteral("ValidateStatusErrIcon"), QStringLiteral("✕"))->hide();
        page.Text(stem + QStringLiteral("ValidateStatusText"), QString());
        page.Leave(previous);
        page.Button(QStringLiteral("BtnTranslate") + stem + QStringLiteral("Link"), link);
    }

    page.Section(QStringLiteral("翻译选项"), QStringLiteral("TranslateOptionsCard"))->hide();
    page.List(QStringLiteral("源语言"), QStringLiteral("CmbTranslateSourceLang"));
    page.List(QStringLiteral("目标语言"), QStringLiteral("CmbTranslateTargetLang"));
    page.List(QStringLiteral("第二目标语言"), QStringLiteral("CmbTranslateSecondaryTargetLang"));
    page.RadioRow(QStringLiteral("翻译模式"),
                  {{QStringLiteral("RadTranslateImageToText"), QStringLiteral("图片到文本")},
                   {QStringLiteral("RadTranslateImageToImage"), QStringLiteral("图片到图片")}});
    page.Text(QStringLiteral("TxtTranslateModeHint"),
              QStringLiteral("图片到文本：OCR 识别后翻译为纯文本；图片到图片：将译文覆盖回原图对应位置。"),
              {QStringLiteral("hint")});
    QWidget* textOnly = page.Container(QStringLiteral("PnlTranslateTextOnly"));
    textOnly->hide();
    QVBoxLayout* outside = page.Enter(textOnly);
    page.OnOffRow(QStringLiteral("流式输出"), QStringLiteral("RadTranslateStream"));
    page.RadioRow(QStringLiteral("小窗位置"),
                  {{QStringLiteral("RadTranslateMiniPosFollow"), QStringLiteral("跟随选区")},
                   {QStringLiteral("RadTranslateMiniPosCenter"), QStringLiteral("屏幕居中")},
                   {QStringLiteral("RadTranslateMiniPosBottomCenter"), QStringLiteral("底部居中")}});
    page.OnOffRow(QStringLiteral("小窗自动关闭"), QStringLiteral("RadTranslateMiniAutoClose"));
    page.OnOffRow(QStringLiteral("小窗自动复制"), QStringLiteral("RadTranslateMiniCopy"));
    page.Leave(outside);
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
