#include "windows/settings/layout/SettingsLayout.h"
#include "windows/settings/layout/SettingsLayoutBuilder.h"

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
    page.RadioRow(QStringLiteral("翻译服务"), {{QStringLiteral("RadTranslateNone"), QStringLiteral("不使用")},
                                               {QStringLiteral("RadTranslateIndex"), QStringLiteral("bilibili-index")},
                                               {QStringLiteral("RadTranslateBaidu"), QStringLiteral("百度翻译")},
                                               {QStringLiteral("RadTranslateYoudao"), QStringLiteral("有道翻译")}});
    page.TextBox(QStringLiteral("百度 App ID"), QStringLiteral("TxtBaiduAppId"));
    page.TextBox(QStringLiteral("百度密钥"), QStringLiteral("TxtBaiduSecretKey"));
    page.TextBox(QStringLiteral("有道应用 ID"), QStringLiteral("TxtYoudaoAppId"));
    page.TextBox(QStringLiteral("有道密钥"), QStringLiteral("TxtYoudaoSecretKey"));

    page.Section(QStringLiteral("翻译方式"));
    page.RadioRow(QStringLiteral("翻译模式"),
                  {{QStringLiteral("RadTranslateImageToText"), QStringLiteral("图片转文字")},
                   {QStringLiteral("RadTranslateImageToImage"), QStringLiteral("图片转图片")}});
    page.OnOffRow(QStringLiteral("流式输出"), QStringLiteral("RadTranslateStream"));
    page.RadioRow(QStringLiteral("小窗位置"),
                  {{QStringLiteral("RadTranslateMiniPosFollow"), QStringLiteral("跟随选区")},
                   {QStringLiteral("RadTranslateMiniPosCenter"), QStringLiteral("屏幕居中")},
                   {QStringLiteral("RadTranslateMiniPosBottomCenter"), QStringLiteral("底部居中")}});
    page.OnOffRow(QStringLiteral("小窗自动关闭"), QStringLiteral("RadTranslateMiniAutoClose"));
    page.OnOffRow(QStringLiteral("小窗自动复制"), QStringLiteral("RadTranslateMiniCopy"));

    page.Section(QStringLiteral("语言"));
    page.List(QStringLiteral("源语言"), QStringLiteral("CmbTranslateSourceLang"));
    page.List(QStringLiteral("目标语言"), QStringLiteral("CmbTranslateTargetLang"));
    page.List(QStringLiteral("第二目标语言"), QStringLiteral("CmbTranslateSecondaryTargetLang"));
    return page.Panel();
}

} // namespace Ostrane::Windows::SettingsLayout
