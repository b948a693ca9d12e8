// The choice and number normalisers of AppSettings: older English names in
// any case and Chinese labels map to the canonical member names.
#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"

#include <initializer_list>

namespace Ostrane::Core {
namespace {

struct Match
{
    enum Kind
    {
        AnyCase,
        Exact,
        Prefix, // ordinal prefix, ignoring case
    };
    Kind How;
    QString Text;
};

struct Rule
{
    QString Result;
    QList<Match> Matches;
};

Match Any(const char16_t* text)
{
    return {Match::AnyCase, QString::fromUtf16(text)};
}

Match Label(const char16_t* text)
{
    return {Match::Exact, QString::fromUtf16(text)};
}

Match StartsWith(const char16_t* text)
{
    return {Match::Prefix, QString::fromUtf16(text)};
}

bool Matches(const Match& match, const QString& input)
{
    switch (match.How) {
    case Match::AnyCase:
        return input.compare(match.Text, Qt::CaseInsensitive) == 0;
    case Match::Exact:
        return input == match.Text;
    case Match::Prefix:
        break;
    }
    return input.startsWith(match.Text, Qt::CaseInsensitive);
}

const Rule* FindRule(const QString& input, const QList<Rule>& rules)
{
    for (const Rule& rule : rules) {
        for (const Match& match : rule.Matches) {
            if (Matches(match, input))
                return &rule;
        }
    }
    return nullptr;
}

// The blank result for blank input, the first matching rule's result, else
// the fallback (and the warning, when there is one).
QString Choose(const QString& value, bool trim, const QString& blank, const QList<Rule>& rules, const QString& fallback,
               const std::function<QString(const QString&)>& warning = {})
{
    if (value.trimmed().isEmpty())
        return blank;
    const QString input = trim ? value.trimmed() : value;
    if (const Rule* rule = FindRule(input, rules))
        return rule->Result;
    if (warning)
        AppLogger::Warn(warning(input));
    return fallback;
}

} // namespace

QString AppSettings::NormalizeAutoDetectMode(const QString& value)
{
    const QString window = QStringLiteral("仅窗口");
    const QString element = QStringLiteral("检测元素");
    const QString input = value.trimmed();
    if (input.isEmpty())
        return window;
    static const QList<Rule> rules{
        {QStringLiteral("不检测"), {Any(u"None"), Label(u"不检测")}},
        {QStringLiteral("仅窗口"), {Any(u"Window"), Label(u"仅窗口")}},
        {QStringLiteral("检测元素"), {Any(u"Element"), Label(u"检测元素")}},
        {QStringLiteral("自动"), {Any(u"Auto"), Label(u"自动")}},
    };
    if (const Rule* rule = FindRule(input, rules))
        return rule->Result;
    // A label damaged by an earlier version still means element detection.
    if (input.startsWith(QStringLiteral("检测元"), Qt::CaseInsensitive)) {
        AppLogger::Warn(QStringLiteral("AppSettings: Recovered corrupted auto-detect mode '") + input +
                        QStringLiteral("' to '检测元素'"));
        return element;
    }
    AppLogger::Warn(QStringLiteral("AppSettings: Unknown auto-detect mode '") + input +
                    QStringLiteral("', falling back to '仅窗口'"));
    return window;
}

QString AppSettings::NormalizeGuidelineMode(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("关闭"), {Any(u"Off"), Any(u"None"), StartsWith(u"关")}},
        {QStringLiteral("始终显示"), {Any(u"Always"), StartsWith(u"始终")}},
        {QStringLiteral("开启"), {Any(u"On"), Any(u"HoldAlt"), StartsWith(u"开"), StartsWith(u"按")}},
    };
    return Choose(value, true, QStringLiteral("开启"), rules, QStringLiteral("开启"),
                  [](const QString& input) -> QString {
                      return QStringLiteral("AppSettings: Unknown guideline mode '") + input +
                             QStringLiteral("', falling back to '开启'");
                  });
}

QString AppSettings::NormalizeSelectionBorderStyle(const QString& value)
{
    static const QList<Rule> rules{{QStringLiteral("Solid"), {Any(u"Solid"), Label(u"实线")}}};
    return Choose(value, false, QStringLiteral("Dashed"), rules, QStringLiteral("Dashed"));
}

QString AppSettings::NormalizeMattingDefaultModel(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("Portrait"), {Any(u"Portrait"), Label(u"人像"), Label(u"人物肖像")}},
        {QStringLiteral("General"), {Any(u"General"), Label(u"通用"), Label(u"通用主体")}},
    };
    return Choose(
        value, true, QStringLiteral("General"), rules, QStringLiteral("General"), [](const QString& input) -> QString {
            return QStringLiteral("AppSettings: 未知的抠图模型「") + input + QStringLiteral("」，已回落 General。");
        });
}

QString AppSettings::NormalizeMattingResult(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("Clipboard"), {Any(u"Clipboard"), Label(u"剪贴板")}},
        {QStringLiteral("Sticker"), {Any(u"Sticker"), Label(u"贴图")}},
        {QStringLiteral("ClipboardAndSticker"),
         {Any(u"ClipboardAndSticker"), Label(u"剪贴板并贴图"), Label(u"两者"), Label(u"都")}},
    };
    return Choose(value, true, QStringLiteral("ClipboardAndSticker"), rules, QStringLiteral("ClipboardAndSticker"),
                  [](const QString& input) -> QString {
                      return QStringLiteral("AppSettings: 未知的抠图结果去向「") + input +
                             QStringLiteral("」，已回落 ClipboardAndSticker。");
                  });
}

QString AppSettings::NormalizeStickerDoubleClickAction(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("Close"), {Any(u"Close"), Label(u"关闭"), Label(u"关闭贴图")}},
        {QStringLiteral("Thumbnail"), {Any(u"Thumbnail"), Label(u"缩略图"), Label(u"折叠为缩略图")}},
        {QStringLiteral("Copy"), {Any(u"Copy"), Label(u"复制"), Label(u"复制图像")}},
        {QStringLiteral("None"), {Any(u"None"), Label(u"无"), Label(u"无操作")}},
    };
    return Choose(value, true, QStringLiteral("Close"), rules, QStringLiteral("Close"));
}

QString AppSettings::NormalizeStickerShadowMode(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("Off"), {Any(u"Off"), Any(u"False"), Label(u"关闭"), Label(u"关")}},
        {QStringLiteral("On"), {Any(u"On"), Any(u"True"), Label(u"开启"), Label(u"开")}},
        {QStringLiteral("Auto"), {Any(u"Auto"), Label(u"自动")}},
    };
    return Choose(value, true, QStringLiteral("Auto"), rules, QStringLiteral("Auto"));
}

QString AppSettings::NormalizeStickerRestoreSortMode(const QString& value)
{
    static const QList<Rule> rules{{QStringLiteral("Created"), {Any(u"Created"), Label(u"创建时间")}}};
    return Choose(value, true, QStringLiteral("ClosedAt"), rules, QStringLiteral("ClosedAt"));
}

QString AppSettings::NormalizeTranslateProvider(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("BilibiliIndex"), {Any(u"BilibiliIndex"), Any(u"bilibili-index"), Any(u"Index-Translate")}},
        {QStringLiteral("Baidu"), {Any(u"Baidu"), Label(u"百度")}},
        {QStringLiteral("Youdao"), {Any(u"Youdao"), Label(u"有道")}},
    };
    return Choose(value, true, QStringLiteral("None"), rules, QStringLiteral("None"));
}

QString AppSettings::NormalizeTranslateMode(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("ImageToImage"), {Any(u"ImageToImage"), Label(u"图片到图片")}},
        {QStringLiteral("ImageToText"), {Any(u"ImageToText"), Label(u"图片到文本")}},
    };
    return Choose(value, true, QStringLiteral("ImageToText"), rules, QStringLiteral("ImageToText"));
}

QString AppSettings::NormalizeTranslateMiniWindowPosition(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("CenterScreen"), {Any(u"CenterScreen")}},
        {QStringLiteral("BottomCenter"), {Any(u"BottomCenter")}},
    };
    return Choose(value, false, QStringLiteral("FollowSelection"), rules, QStringLiteral("FollowSelection"));
}

QString AppSettings::NormalizeAiPromptWindowPosition(const QString& value)
{
    static const QList<Rule> rules{{QStringLiteral("CenterScreen"), {Any(u"CenterScreen")}}};
    return Choose(value, false, QStringLiteral("FollowMouse"), rules, QStringLiteral("FollowMouse"));
}

QString AppSettings::NormalizeOcrOutputMode(const QString& value)
{
    static const QList<Rule> rules{{QStringLiteral("Clipboard"), {Any(u"Clipboard"), Label(u"静默复制")}}};
    return Choose(value, true, QStringLiteral("Window"), rules, QStringLiteral("Window"));
}

QString AppSettings::NormalizeOcrToastPosition(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("None"), {Any(u"None"), Label(u"无")}},
        {QStringLiteral("BottomCenter"), {Any(u"BottomCenter"), Label(u"中下")}},
        {QStringLiteral("TopCenter"), {Any(u"TopCenter"), Label(u"中上")}},
        {QStringLiteral("TopRight"), {Any(u"TopRight"), Label(u"右上")}},
        {QStringLiteral("BottomRight"), {Any(u"BottomRight"), Label(u"右下")}},
        {QStringLiteral("Center"), {Any(u"Center"), Label(u"居中")}},
    };
    return Choose(value, true, QStringLiteral("BottomCenter"), rules, QStringLiteral("BottomCenter"));
}

QString AppSettings::NormalizeCaptureHistoryMode(const QString& value)
{
    static const QList<Rule> rules{
        {QStringLiteral("Off"), {Any(u"Off"), Label(u"关闭"), Label(u"不收集")}},
        {QStringLiteral("On"),
         {Any(u"On"), Any(u"All"), Label(u"开启"), Label(u"全部"), Label(u"截图"), Label(u"全部截图"),
          Any(u"StickerOnly"), Any(u"Sticker"), Label(u"贴图"), Label(u"仅贴图")}},
    };
    return Choose(
        value, true, QStringLiteral("Off"), rules, QStringLiteral("Off"), [](const QString& input) -> QString {
            return QStringLiteral("AppSettings: 未知的截图历史模式「") + input + QStringLiteral("」，已回落 Off。");
        });
}

int AppSettings::NormalizeCaptureHistoryMaxCount(int value)
{
    if (value <= 0)
        return 200;
    return std::clamp(value, 20, 2000);
}

int AppSettings::NormalizeCaptureHistoryMaxMegabytes(int value)
{
    if (value <= 0)
        return 800;
    return std::clamp(value, 100, 8000);
}

int AppSettings::NormalizeOcrToastSeconds(int value)
{
    if (value < 5)
        return 3;
    return value <= 7 ? 5 : 10;
}

TranslationProvider AppSettings::ParseTranslateProvider(const QString& value)
{
    const QString provider = NormalizeTranslateProvider(value);
    if (provider == QLatin1String("Baidu"))
        return TranslationProvider::Baidu;
    if (provider == QLatin1String("Youdao"))
        return TranslationProvider::Youdao;
    if (provider == QLatin1String("BilibiliIndex"))
        return TranslationProvider::BilibiliIndex;
    return TranslationProvider::None;
}

} // namespace Ostrane::Core
