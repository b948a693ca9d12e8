#include "core/settings/AppSettings.h"

#include "support/TestSupport.h"

#include <QTest>

using Ostrane::Core::AppSettings;
using Ostrane::Core::TranslationProvider;

using Normalizer = QString (*)(const QString&);
Q_DECLARE_METATYPE(Normalizer)

class tst_AppSettingsNormalizers : public QObject
{
    Q_OBJECT

private slots:
    void choices_data();
    void choices();
    void historyLimits_data();
    void historyLimits();
    void toastSeconds_data();
    void toastSeconds();
    void translateProviderNumbers();
};

void tst_AppSettingsNormalizers::choices_data()
{
    QTest::addColumn<Normalizer>("normalize");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("warning"); // empty: no WARN line

    const Normalizer autoDetect = &AppSettings::NormalizeAutoDetectMode;
    QTest::newRow("auto-detect: element, lower case, blanks")
        << autoDetect << u"  element "_qs << u"检测元素"_qs << QString();
    QTest::newRow("auto-detect: corrupted label")
        << autoDetect << u"检测元X"_qs << u"检测元素"_qs
        << u"AppSettings: Recovered corrupted auto-detect mode '检测元X' to '检测元素'"_qs;
    QTest::newRow("auto-detect: unknown")
        << autoDetect << u"sometimes"_qs << u"仅窗口"_qs
        << u"AppSettings: Unknown auto-detect mode 'sometimes', falling back to '仅窗口'"_qs;
    QTest::newRow("auto-detect: absent") << autoDetect << QString() << u"仅窗口"_qs << QString();
    QTest::newRow("auto-detect: none") << autoDetect << u"NONE"_qs << u"不检测"_qs << QString();
    QTest::newRow("auto-detect: auto label") << autoDetect << u"自动"_qs << u"自动"_qs << QString();

    const Normalizer guideline = &AppSettings::NormalizeGuidelineMode;
    QTest::newRow("guideline: holdalt") << guideline << u"holdalt"_qs << u"开启"_qs << QString();
    QTest::newRow("guideline: starts with 按") << guideline << u"按住 Alt"_qs << u"开启"_qs << QString();
    QTest::newRow("guideline: starts with 关") << guideline << u"关掉"_qs << u"关闭"_qs << QString();
    QTest::newRow("guideline: always") << guideline << u"ALWAYS"_qs << u"始终显示"_qs << QString();
    QTest::newRow("guideline: unknown") << guideline << u"x"_qs << u"开启"_qs
                                        << u"AppSettings: Unknown guideline mode 'x', falling back to '开启'"_qs;

    const Normalizer border = &AppSettings::NormalizeSelectionBorderStyle;
    QTest::newRow("border: solid label") << border << u"实线"_qs << u"Solid"_qs << QString();
    QTest::newRow("border: not trimmed") << border << u" Solid"_qs << u"Dashed"_qs << QString();
    QTest::newRow("border: blank") << border << u"  "_qs << u"Dashed"_qs << QString();

    const Normalizer model = &AppSettings::NormalizeMattingDefaultModel;
    QTest::newRow("matting model: label") << model << u"人物肖像"_qs << u"Portrait"_qs << QString();
    QTest::newRow("matting model: unknown")
        << model << u"cat"_qs << u"General"_qs << u"AppSettings: 未知的抠图模型「cat」，已回落 General。"_qs;
    const Normalizer result = &AppSettings::NormalizeMattingResult;
    QTest::newRow("matting result: 两者") << result << u"两者"_qs << u"ClipboardAndSticker"_qs << QString();
    QTest::newRow("matting result: sticker") << result << u"STICKER"_qs << u"Sticker"_qs << QString();
    QTest::newRow("matting result: unknown")
        << result << u"disk"_qs << u"ClipboardAndSticker"_qs
        << u"AppSettings: 未知的抠图结果去向「disk」，已回落 ClipboardAndSticker。"_qs;

    const Normalizer doubleClick = &AppSettings::NormalizeStickerDoubleClickAction;
    QTest::newRow("double click: label") << doubleClick << u"折叠为缩略图"_qs << u"Thumbnail"_qs << QString();
    QTest::newRow("double click: unknown, silent") << doubleClick << u"zoom"_qs << u"Close"_qs << QString();
    const Normalizer shadow = &AppSettings::NormalizeStickerShadowMode;
    QTest::newRow("shadow: true") << shadow << u"true"_qs << u"On"_qs << QString();
    QTest::newRow("shadow: maybe, silent") << shadow << u"maybe"_qs << u"Auto"_qs << QString();
    QTest::newRow("shadow: 关") << shadow << u"关"_qs << u"Off"_qs << QString();
    QTest::newRow("restore sort") << Normalizer(&AppSettings::NormalizeStickerRestoreSortMode) << u"创建时间"_qs
                                  << u"Created"_qs << QString();

    const Normalizer provider = &AppSettings::NormalizeTranslateProvider;
    QTest::newRow("provider: older name") << provider << u"index-translate"_qs << u"BilibiliIndex"_qs << QString();
    QTest::newRow("provider: label") << provider << u"有道"_qs << u"Youdao"_qs << QString();
    QTest::newRow("provider: unknown") << provider << u"google"_qs << u"None"_qs << QString();
    QTest::newRow("translate mode") << Normalizer(&AppSettings::NormalizeTranslateMode) << u"图片到图片"_qs
                                    << u"ImageToImage"_qs << QString();
    const Normalizer mini = &AppSettings::NormalizeTranslateMiniWindowPosition;
    QTest::newRow("mini window: any case") << mini << u"bottomcenter"_qs << u"BottomCenter"_qs << QString();
    QTest::newRow("mini window: not trimmed") << mini << u"CenterScreen "_qs << u"FollowSelection"_qs << QString();
    QTest::newRow("prompt window") << Normalizer(&AppSettings::NormalizeAiPromptWindowPosition) << u"centerscreen"_qs
                                   << u"CenterScreen"_qs << QString();
    QTest::newRow("ocr output") << Normalizer(&AppSettings::NormalizeOcrOutputMode) << u"静默复制"_qs << u"Clipboard"_qs
                                << QString();
    const Normalizer toast = &AppSettings::NormalizeOcrToastPosition;
    QTest::newRow("toast: label") << toast << u"右上"_qs << u"TopRight"_qs << QString();
    QTest::newRow("toast: none") << toast << u"none"_qs << u"None"_qs << QString();
    const Normalizer history = &AppSettings::NormalizeCaptureHistoryMode;
    QTest::newRow("history: StickerOnly") << history << u"StickerOnly"_qs << u"On"_qs << QString();
    QTest::newRow("history: label") << history << u"不收集"_qs << u"Off"_qs << QString();
    QTest::newRow("history: unknown") << history << u"weekly"_qs << u"Off"_qs
                                      << u"AppSettings: 未知的截图历史模式「weekly」，已回落 Off。"_qs;
}

void tst_AppSettingsNormalizers::choices()
{
    QFETCH(Normalizer, normalize);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QString, warning);
    const Tamrix::Test::LogWatch log;
    QCOMPARE(normalize(input), expected);
    QCOMPARE(log.Messages(u"WARN"_qs), warning.isEmpty() ? QStringList() : QStringList{warning});
    // Canonical names are fixed points.
    QCOMPARE(normalize(expected), expected);
}

void tst_AppSettingsNormalizers::historyLimits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("zero") << 0 << 200 << 800;
    QTest::newRow("negative") << -5 << 200 << 800;
    QTest::newRow("small") << 5 << 20 << 100;
    QTest::newRow("in range") << 500 << 500 << 500;
    QTest::newRow("large") << 5000 << 2000 << 5000;
    QTest::newRow("huge") << 9000 << 2000 << 8000;
}

void tst_AppSettingsNormalizers::historyLimits()
{
    QFETCH(int, value);
    QFETCH(int, count);
    QFETCH(int, megabytes);
    QCOMPARE(AppSettings::NormalizeCaptureHistoryMaxCount(value), count);
    QCOMPARE(AppSettings::NormalizeCaptureHistoryMaxMegabytes(value), megabytes);
}

void tst_AppSettingsNormalizers::toastSeconds_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("4") << 4 << 3;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("7") << 7 << 5;
    QTest::newRow("8") << 8 << 10;
    QTest::newRow("30") << 30 << 10;
    QTest::newRow("negative") << -1 << 3;
}

void tst_AppSettingsNormalizers::toastSeconds()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(AppSettings::NormalizeOcrToastSeconds(value), expected);
}

void tst_AppSettingsNormalizers::translateProviderNumbers()
{
    QCOMPARE(AppSettings::ParseTranslateProvider(u"百度"_qs), TranslationProvider::Baidu);
    QCOMPARE(AppSettings::ParseTranslateProvider(u"youdao"_qs), TranslationProvider::Youdao);
    QCOMPARE(AppSettings::ParseTranslateProvider(u"bilibili-index"_qs), TranslationProvider::BilibiliIndex);
    QCOMPARE(AppSettings::ParseTranslateProvider(QString()), TranslationProvider::None);
}

QTEST_GUILESS_MAIN(tst_AppSettingsNormalizers)
#include "tst_AppSettingsNormalizers.moc"
