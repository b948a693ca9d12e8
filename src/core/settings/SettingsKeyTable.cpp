#include "core/settings/SettingsKeyTable.h"

#include "core/recording/RecordCaptureSources.h"
#include "core/recording/RecordCountdown.h"
#include "core/recording/RecordEngines.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SettingsLineWriter.h"
#include "core/settings/SettingsValueFormat.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace Ostrane::Core {
namespace {

using Format = SettingsValueFormat;
using IntMap = std::function<int(int)>;
using Normalizer = QString (*)(const QString&);

QString OrEmpty(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool IsBlankText(const QString& text)
{
    return text.trimmed().isEmpty();
}

IntMap Clamp(int low, int high)
{
    return [low, high](int value) { return std::clamp(value, low, high); };
}

// How a text key treats blank, absent and empty values.
enum TextRule
{
    AsRead = 0,
    BlankReadsDefault = 1,
    AbsentWritesDefault = 2,
    EmptyWritesDefault = 4,
    BlankIgnored = 8,
    WrittenOnlyWhenNotEmpty = 16,
};

// Defaults that do not depend on the user's folders, for the key rules.
const AppSettings& Defaults()
{
    static const AppSettings defaults;
    return defaults;
}

SettingsKey Flag(const QString& name, bool AppSettings::*field)
{
    return {name, false,
            [field](AppSettings& s, const QString& v) {
                if (const auto flag = Format::ParseFlag(v))
                    s.*field = *flag;
            },
            [name, field](const AppSettings& s, SettingsLineWriter& w) { w.Add(name, Format::FormatFlag(s.*field)); },
            [field](AppSettings& to, const AppSettings& from, const AppSettings&) { to.*field = from.*field; }};
}

// A migration flag: its line counts as present even when the value is not a flag.
SettingsKey MarkedFlag(const QString& name, bool AppSettings::*field, bool AppSettings::*present)
{
    SettingsKey key = Flag(name, field);
    key.Read = [field, present](AppSettings& s, const QString& v) {
        s.*present = true;
        if (const auto flag = Format::ParseFlag(v))
            s.*field = *flag;
    };
    return key;
}

SettingsKey OptionalFlag(const QString& name, std::optional<bool> AppSettings::*field)
{
    return {name, false,
            [field](AppSettings& s, const QString& v) {
                if (const auto flag = Format::ParseFlag(v))
                    s.*field = *flag;
            },
            [name, field](const AppSettings& s, SettingsLineWriter& w) {
                if ((s.*field).has_value())
                    w.Add(name, Format::FormatFlag(*(s.*field)));
            },
            [field](AppSettings& to, const AppSettings& from, const AppSettings&) { to.*field = from.*field; }};
}

// Colours are integers too. readMap applies to a parsed value, writeMap to
// the written one, copyMap in CopyFrom.
SettingsKey Int(const QString& name, int AppSettings::*field, IntMap readMap = {}, IntMap writeMap = {},
                IntMap copyMap = {})
{
    return {name, false,
            [field, readMap](AppSettings& s, const QString& v) {
                if (const auto number = Format::ParseInt(v))
                    s.*field = readMap ? readMap(*number) : *number;
            },
            [name, field, writeMap](const AppSettings& s, SettingsLineWriter& w) {
                w.Add(name, QString::number(writeMap ? writeMap(s.*field) : s.*field));
            },
            [field, copyMap](AppSettings& to, const AppSettings& from, const AppSettings&) {
                to.*field = copyMap ? copyMap(from.*field) : from.*field;
            }};
}

SettingsKey OptionalInt(const QString& name, std::optional<int> AppSettings::*field, IntMap readMap)
{
    return {name, false,
            [field, readMap](AppSettings& s, const QString& v) {
                if (const auto number = Format::ParseInt(v))
                    s.*field = readMap(*number);
            },
            [name, field](const AppSettings& s, SettingsLineWriter& w) {
                if ((s.*field).has_value())
                    w.Add(name, QString::number(*(s.*field)));
            },
            [field](AppSettings& to, const AppSettings& from, const AppSettings&) { to.*field = from.*field; }};
}

SettingsKey Unsigned(const QString& name, quint32 AppSettings::*field)
{
    return {name, false,
            [field](AppSettings& s, const QString& v) {
                if (const auto number = Format::ParseUnsigned(v))
                    s.*field = *number;
            },
            [name, field](const AppSettings& s, SettingsLineWriter& w) { w.Add(name, QString::number(s.*field)); },
            [field](AppSettings& to, const AppSettings& from, const AppSettings&) { to.*field = from.*field; }};
}

SettingsKey Long(const QString& name, qint64 AppSettings::*field)
{
    return {name, false,
            [field](AppSettings& s, const QString& v) {
                if (const auto number = Format::ParseLong(v))
                    s.*field = *number;
            },
            [name, field](const AppSettings& s, SettingsLineWriter& w) { w.Add(name, QString::number(s.*field)); },
            [field](AppSettings& to, const AppSettings& from, const AppSettings&) { to.*field = from.*field; }};
}

// writePositive: a value of 0 or less is written as the default. CopyFrom
// always replaces such a value (window sizes).
SettingsKey Number(const QString& name, double AppSettings::*field, bool writePositive = false,
                   bool copyPositive = false)
{
    return {name, false,
            [field](AppSettings& s, const QString& v) {
                if (const auto number = Format::ParseNumber(v))
                    s.*field = *number;
            },
            [name, field, writePositive](const AppSettings& s, SettingsLineWriter& w) {
                const double value = s.*field;
                w.Add(name, Format::FormatNumber(writePositive && !(value > 0) ? Defaults().*field : value));
            },
            [field, copyPositive](AppSettings& to, const AppSettings& from, const AppSettings& defaults) {
                const double value = from.*field;
                to.*field = copyPositive && !(value > 0) ? defaults.*field : value;
            }};
}

SettingsKey Text(const QString& name, QString AppSettings::*field, int rules = AsRead)
{
    return {name, false,
            [field, rules](AppSettings& s, const QString& v) {
                if (IsBlankText(v) && (rules & BlankIgnored))
                    return;
                s.*field = IsBlankText(v) && (rules & BlankReadsDefault) ? Defaults().*field : v;
            },
            [name, field, rules](const AppSettings& s, SettingsLineWriter& w) {
                const QString& value = s.*field;
                if ((rules & WrittenOnlyWhenNotEmpty) && value.isEmpty())
                    return;
                const bool useDefault = (value.isNull() && (rules & AbsentWritesDefault)) ||
                                        (value.isEmpty() && (rules & EmptyWritesDefault));
                w.Add(name, useDefault ? Defaults().*field : OrEmpty(value));
            },
            [field](AppSettings& to, const AppSettings& from, const AppSettings& defaults) {
                to.*field = (from.*field).isNull() ? defaults.*field : from.*field;
            }};
}

SettingsKey Choice(const QString& name, QString AppSettings::*field, Normalizer normalize)
{
    return {name, false, [field, normalize](AppSettings& s, const QString& v) { s.*field = normalize(v); },
            [name, field, normalize](const AppSettings& s, SettingsLineWriter& w) { w.Add(name, normalize(s.*field)); },
            [field, normalize](AppSettings& to, const AppSettings& from, const AppSettings&) {
                to.*field = normalize(from.*field);
            }};
}

SettingsKey Secret(const QString& name, QString AppSettings::*field)
{
    return {name, true, [field](AppSettings& s, const QString& v) { s.*field = v; },
            [name, field](const AppSettings& s, SettingsLineWriter& w) { w.AddSecret(name, OrEmpty(s.*field)); },
            [field](AppSettings& to, const AppSettings& from, const AppSettings&) { to.*field = from.*field; }};
}

// A recording enumeration stored as the member name of its normalised value.
template<typename Normalize, typename ToSetting>
SettingsKey RecordChoice(const QString& name, QString AppSettings::*field, Normalize normalize, ToSetting toSetting)
{
    const auto canonical = [normalize, toSetting](const QString& v) { return toSetting(normalize(v)); };
    return {name, false, [field, canonical](AppSettings& s, const QString& v) { s.*field = canonical(v); },
            [name, field](const AppSettings& s, SettingsLineWriter& w) { w.Add(name, OrEmpty(s.*field)); },
            [field, canonical](AppSettings& to, const AppSettings& from, const AppSettings&) {
                to.*field = canonical(from.*field);
            }};
}

SettingsKey SceneLayout(ToolbarScene scene)
{
    const QString name = ToolbarScenes::SettingKey(scene);
    return {name, false, [scene](AppSettings& s, const QString& v) { ToolbarScenes::Write(s, scene, v); },
            [name, scene](const AppSettings& s, SettingsLineWriter& w) {
                w.Add(name, ToolbarScenes::Definition(scene).Normalize(ToolbarScenes::Read(s, scene)));
            },
            [scene](AppSettings& to, const AppSettings& from, const AppSettings&) {
                ToolbarScenes::Write(to, scene, ToolbarScenes::Read(from, scene));
            }};
}

SettingsKey SceneGroups(ToolbarScene scene)
{
    const QString name = ToolbarScenes::GroupsKey(scene);
    return {name, false, [scene](AppSettings& s, const QString& v) { ToolbarScenes::WriteGroups(s, scene, v, false); },
            [name, scene](const AppSettings& s, SettingsLineWriter& w) {
                const ToolbarSceneDefinition& definition = ToolbarScenes::Definition(scene);
                const QStringList bar = definition.Parse(ToolbarScenes::Read(s, scene));
                w.Add(name, definition.ParseLibrary(OrEmpty(ToolbarScenes::ReadGroups(s, scene)), &bar).join(u','));
            },
            [scene](AppSettings& to, const AppSettings& from, const AppSettings&) {
                ToolbarScenes::WriteGroups(to, scene, OrEmpty(ToolbarScenes::ReadGroups(from, scene)), false);
            }};
}

// The number of list entries, followed by the entries' own numbered keys.
SettingsKey AiConfigsKey()
{
    const QString name = QStringLiteral("AiConfigsCount");
    return {name,
            false,
            {},
            [name](const AppSettings& s, SettingsLineWriter& w) {
                w.Add(name, QString::number(s.AiConfigs.size()));
                for (qsizetype i = 0; i < s.AiConfigs.size(); ++i) {
                    const AiApiConfig& c = s.AiConfigs[i];
                    const QString p = QStringLiteral("AiProfile_") + QString::number(i) + u'_';
                    w.Add(p + QLatin1String("Id"), OrEmpty(c.Id));
                    w.Add(p + QLatin1String("Name"), OrEmpty(c.Name));
                    w.Add(p + QLatin1String("IsEnabled"), Format::FormatFlag(c.IsEnabled));
                    w.Add(p + QLatin1String("Protocol"), c.Protocol.isNull() ? QStringLiteral("OpenAI") : c.Protocol);
                    w.Add(p + QLatin1String("BaseUrl"), OrEmpty(c.BaseUrl));
                    w.AddSecret(p + QLatin1String("ApiKey"), OrEmpty(c.ApiKey));
                    w.Add(p + QLatin1String("DefaultModel"), OrEmpty(c.DefaultModel));
                    w.Add(p + QLatin1String("CustomModels"), c.CustomModels.join(u','));
                    w.Add(p + QLatin1String("CachedModels"), c.CachedModels.join(u','));
                }
            },
            [](AppSettings& to, const AppSettings& from, const AppSettings&) {
                to.AiConfigs.clear();
                for (const AiApiConfig& c : from.AiConfigs)
                    to.AiConfigs.append(c.Clone());
            }};
}

SettingsKey AiPromptPresetsKey()
{
    const QString name = QStringLiteral("AiPromptPresetsCount");
    return {name,
            false,
            {},
            [name](const AppSettings& s, SettingsLineWriter& w) {
                w.Add(name, QString::number(s.AiPromptPresets.size()));
                for (qsizetype i = 0; i < s.AiPromptPresets.size(); ++i) {
                    const AiPromptPreset& p = s.AiPromptPresets[i];
                    const QString prefix = QStringLiteral("AiPrompt_") + QString::number(i) + u'_';
                    w.Add(prefix + QLatin1String("Id"), OrEmpty(p.Id));
                    w.Add(prefix + QLatin1String("Name"), OrEmpty(p.Name));
                    w.Add(prefix + QLatin1String("Content"), Format::EncodeMultiline(OrEmpty(p.Content)));
                    w.Add(prefix + QLatin1String("IsDefault"), Format::FormatFlag(p.IsDefault));
                }
            },
            [](AppSettings& to, const AppSettings& from, const AppSettings&) {
                to.AiPromptPresets.clear();
                for (const AiPromptPreset& p : from.AiPromptPresets)
                    to.AiPromptPresets.append(p.Clone());
            }};
}

void AddCaptureAndOutput(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(Text(QStringLiteral("SaveDirectory"), &S::SaveDirectory));
    keys.append(Text(QStringLiteral("FileNameTemplate"), &S::FileNameTemplate));
    keys.append(
        {QStringLiteral("ImageFormat"), false,
         [](AppSettings& s, const QString&) { s.ImageFormat = QStringLiteral("PNG"); },
         [](const AppSettings&, SettingsLineWriter& w) { w.Add(QStringLiteral("ImageFormat"), QStringLiteral("PNG")); },
         [](AppSettings& to, const AppSettings& from, const AppSettings& defaults) {
             to.ImageFormat = from.ImageFormat.isNull() ? defaults.ImageFormat : from.ImageFormat;
         }});
    keys.append(Int(QStringLiteral("JpegQuality"), &S::JpegQuality, Clamp(1, 100)));
    keys.append(Choice(QStringLiteral("AutoDetectMode"), &S::AutoDetectMode, &S::NormalizeAutoDetectMode));
    keys.append(Int(QStringLiteral("ElementDwellMs"), &S::ElementDwellMs, Clamp(0, 100), {}, Clamp(0, 100)));
    keys.append(
        Int(QStringLiteral("ElementDwellDeadbandPx"), &S::ElementDwellDeadbandPx, Clamp(0, 100), {}, Clamp(0, 100)));
    keys.append(Flag(QStringLiteral("CopyToClipboardAfterSave"), &S::CopyToClipboardAfterSave));
    keys.append(Flag(QStringLiteral("ShowSaveNotification"), &S::ShowSaveNotification));
    keys.append(Flag(QStringLiteral("PlaySaveSound"), &S::PlaySaveSound));
    keys.append(Flag(QStringLiteral("ShowLongScrollPreview"), &S::ShowLongScrollPreview));
    keys.append(Choice(QStringLiteral("GuidelineMode"), &S::GuidelineMode, &S::NormalizeGuidelineMode));
    SettingsKey crosshair = Choice(QStringLiteral("CrosshairMode"), &S::CrosshairMode, &S::NormalizeGuidelineMode);
    crosshair.Read = [](AppSettings& s, const QString& v) {
        s.CrosshairModePresent = true;
        s.CrosshairMode = AppSettings::NormalizeGuidelineMode(v);
    };
    keys.append(crosshair);
    keys.append(Flag(QStringLiteral("ShowCaptureHints"), &S::ShowCaptureHints));
    keys.append(
        Int(QStringLiteral("CaptureCornerRadius"), &S::CaptureCornerRadius, Clamp(0, 50), Clamp(0, 50), Clamp(0, 50)));
    keys.append(Flag(QStringLiteral("CaptureShadow"), &S::CaptureShadow));
    keys.append(
        Int(QStringLiteral("CaptureStrokeWidth"), &S::CaptureStrokeWidth, Clamp(0, 20), Clamp(0, 20), Clamp(0, 20)));
    keys.append(Int(QStringLiteral("CaptureStrokeColor"), &S::CaptureStrokeColor));
    keys.append(
        Choice(QStringLiteral("SelectionBorderStyle"), &S::SelectionBorderStyle, &S::NormalizeSelectionBorderStyle));
    keys.append(Int(QStringLiteral("SelectionBorderColorArgb"), &S::SelectionBorderColorArgb));
    keys.append(Int(QStringLiteral("SelectionBorderThickness"), &S::SelectionBorderThickness, Clamp(0, 5), Clamp(0, 5),
                    Clamp(0, 5)));
    keys.append(Flag(QStringLiteral("ReuseLastAnnotationTool"), &S::ReuseLastAnnotationTool));
    keys.append(Text(QStringLiteral("LastAnnotationTool"), &S::LastAnnotationTool));
    keys.append(
        Choice(QStringLiteral("MattingDefaultModel"), &S::MattingDefaultModel, &S::NormalizeMattingDefaultModel));
    keys.append(
        Choice(QStringLiteral("MattingResultDestination"), &S::MattingResultDestination, &S::NormalizeMattingResult));
    keys.append(Text(QStringLiteral("ThemeMode"), &S::ThemeMode));
}

void AddToolbars(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(
        {QStringLiteral("ToolbarLayout"), false,
         [](AppSettings& s, const QString& v) { s.ToolbarLayout = ToolbarRegistry::Normalize(v); },
         [](const AppSettings& s, SettingsLineWriter& w) {
             w.Add(QStringLiteral("ToolbarLayout"), ToolbarRegistry::Normalize(s.ToolbarLayout));
         },
         [](AppSettings& to, const AppSettings& from, const AppSettings&) { to.ToolbarLayout = from.ToolbarLayout; }});
    const auto library = [](const QString& v) {
        return ToolbarRegistry::SerializeLibrary(ToolbarRegistry::ParseLibrary(v));
    };
    keys.append(
        {QStringLiteral("ToolbarGroups"), false,
         [library](AppSettings& s, const QString& v) { s.ToolbarGroups = library(v); },
         [library](const AppSettings& s, SettingsLineWriter& w) {
             w.Add(QStringLiteral("ToolbarGroups"), library(s.ToolbarGroups));
         },
         [](AppSettings& to, const AppSettings& from, const AppSettings&) { to.ToolbarGroups = from.ToolbarGroups; }});
    for (const ToolbarScene scene :
         {ToolbarScene::StickerAnnotation, ToolbarScene::RecordPreparation, ToolbarScene::RecordControl,
          ToolbarScene::VideoPreview, ToolbarScene::LongScroll}) {
        keys.append(SceneLayout(scene));
        keys.append(SceneGroups(scene));
    }
    keys.append(MarkedFlag(QStringLiteral("ToolbarMigrated"), &S::ToolbarMigrated, &S::ToolbarMigratedPresent));
    keys.append(MarkedFlag(QStringLiteral("WatermarkMigrated"), &S::WatermarkMigrated, &S::WatermarkMigratedPresent));
    keys.append(MarkedFlag(QStringLiteral("RecMigrated"), &S::RecMigrated, &S::RecMigratedPresent));
    keys.append(MarkedFlag(QStringLiteral("ClearAllAnnotationsMigrated"), &S::ClearAllAnnotationsMigrated,
                           &S::ClearAllAnnotationsMigratedPresent));
    keys.append(Flag(QStringLiteral("LongScrollStickerMigrated"), &S::LongScrollStickerMigrated));
}

void AddStartupAndStickers(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(Flag(QStringLiteral("RunOnStartup"), &S::RunOnStartup));
    keys.append(Flag(QStringLiteral("RunAsAdmin"), &S::RunAsAdmin));
    keys.append(Flag(QStringLiteral("ShowStartupNotification"), &S::ShowStartupNotification));
    keys.append(Flag(QStringLiteral("CheckUpdateOnStartup"), &S::CheckUpdateOnStartup));
    keys.append(Unsigned(QStringLiteral("HotKeyModifiers"), &S::HotKeyModifiers));
    keys.append(Unsigned(QStringLiteral("HotKeyVirtualKey"), &S::HotKeyVirtualKey));
    keys.append(Unsigned(QStringLiteral("StickerHotKeyModifiers"), &S::StickerHotKeyModifiers));
    keys.append(Unsigned(QStringLiteral("StickerHotKeyVirtualKey"), &S::StickerHotKeyVirtualKey));

    keys.append(Choice(QStringLiteral("StickerDoubleClickAction"), &S::StickerDoubleClickAction,
                       &S::NormalizeStickerDoubleClickAction));
    SettingsKey shadow = Flag(QStringLiteral("StickerDefaultShadow"), &S::StickerDefaultShadow);
    shadow.Read = [](AppSettings& s, const QString& v) {
        if (const auto flag = Format::ParseFlag(v)) {
            s.StickerDefaultShadow = *flag;
            s.StickerShadowMode = *flag ? QStringLiteral("On") : QStringLiteral("Off");
        }
    };
    keys.append(shadow);
    SettingsKey shadowMode =
        Choice(QStringLiteral("StickerShadowMode"), &S::StickerShadowMode, &S::NormalizeStickerShadowMode);
    shadowMode.Read = [](AppSettings& s, const QString& v) {
        s.StickerShadowMode = AppSettings::NormalizeStickerShadowMode(v);
        s.StickerDefaultShadow = s.StickerShadowMode != QLatin1String("Off");
    };
    keys.append(shadowMode);
    keys.append(Flag(QStringLiteral("StickerTransparentCheckerboard"), &S::StickerTransparentCheckerboard));
    keys.append(Flag(QStringLiteral("StickerTextSelectable"), &S::StickerTextSelectable));
    keys.append(Flag(QStringLiteral("StickerGrabSelectedText"), &S::StickerGrabSelectedText));
    keys.append(Flag(QStringLiteral("StickerResizeReflowsText"), &S::StickerResizeReflowsText));
    keys.append(Flag(QStringLiteral("StickerColorPickerEnabled"), &S::StickerColorPickerEnabled));
    keys.append(Flag(QStringLiteral("StickerSelectionToolbar"), &S::StickerSelectionToolbar));
    keys.append(Choice(QStringLiteral("StickerRestoreSortMode"), &S::StickerRestoreSortMode,
                       &S::NormalizeStickerRestoreSortMode));
}

void AddTranslation(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(Choice(QStringLiteral("TranslateProvider"), &S::TranslateProvider, &S::NormalizeTranslateProvider));
    keys.append({QStringLiteral("TranslateProviderDefaultVersion"), false,
                 [](AppSettings& s, const QString& v) {
                     const auto version = Format::ParseInt(v);
                     s.TranslateProviderDefaultApplied = version && *version > 0;
                 },
                 [](const AppSettings&, SettingsLineWriter& w) {
                     w.Add(QStringLiteral("TranslateProviderDefaultVersion"), QStringLiteral("1"));
                 },
                 [](AppSettings& to, const AppSettings& from, const AppSettings&) {
                     to.TranslateProviderDefaultApplied = from.TranslateProviderDefaultApplied;
                 }});
    keys.append({QStringLiteral("TranslateAppId"), false,
                 [](AppSettings& s, const QString& v) { s.LegacyTranslateAppId = v; },
                 [](const AppSettings&, SettingsLineWriter& w) { w.Add(QStringLiteral("TranslateAppId"), QString()); },
                 [](AppSettings& to, const AppSettings&, const AppSettings&) {
                     to.LegacyTranslateAppId = QStringLiteral("");
                 }});
    keys.append(
        {QStringLiteral("TranslateSecretKey"), true,
         [](AppSettings& s, const QString& v) { s.LegacyTranslateSecretKey = v; },
         [](const AppSettings&, SettingsLineWriter& w) { w.Add(QStringLiteral("TranslateSecretKey"), QString()); },
         [](AppSettings& to, const AppSettings&, const AppSettings&) {
             to.LegacyTranslateSecretKey = QStringLiteral("");
         }});
    keys.append(Text(QStringLiteral("BaiduAppId"), &S::BaiduAppId));
    keys.append(Secret(QStringLiteral("BaiduSecretKey"), &S::BaiduSecretKey));
    keys.append(Text(QStringLiteral("YoudaoAppId"), &S::YoudaoAppId));
    keys.append(Secret(QStringLiteral("YoudaoSecretKey"), &S::YoudaoSecretKey));
    const int language = BlankReadsDefault | AbsentWritesDefault;
    keys.append(Text(QStringLiteral("TranslateSourceLanguage"), &S::TranslateSourceLanguage, language));
    keys.append(Text(QStringLiteral("TranslateTargetLanguage"), &S::TranslateTargetLanguage, language));
    keys.append(
        Text(QStringLiteral("TranslateSecondaryTargetLanguage"), &S::TranslateSecondaryTargetLanguage, language));
    keys.append(Choice(QStringLiteral("TranslateMode"), &S::TranslateMode, &S::NormalizeTranslateMode));
    keys.append(Flag(QStringLiteral("TranslateStreamEnabled"), &S::TranslateStreamEnabled));
    keys.append(Choice(QStringLiteral("TranslateMiniWindowPosition"), &S::TranslateMiniWindowPosition,
                       &S::NormalizeTranslateMiniWindowPosition));
    keys.append(Flag(QStringLiteral("TranslateMiniWindowAutoClose"), &S::TranslateMiniWindowAutoClose));
    keys.append(Flag(QStringLiteral("TranslateMiniWindowAutoCopy"), &S::TranslateMiniWindowAutoCopy));
    keys.append(Number(QStringLiteral("TranslationEditWindowWidth"), &S::TranslationEditWindowWidth, false, true));
    keys.append(Number(QStringLiteral("TranslationEditWindowHeight"), &S::TranslationEditWindowHeight, false, true));
    keys.append(Number(QStringLiteral("TranslationEditDrawerWidth"), &S::TranslationEditDrawerWidth, false, true));
    keys.append(Number(QStringLiteral("TranslationEditDrawerHeight"), &S::TranslationEditDrawerHeight, false, true));
}

void AddRecognitionAndHistory(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(Choice(QStringLiteral("OcrOutputMode"), &S::OcrOutputMode, &S::NormalizeOcrOutputMode));
    keys.append(Choice(QStringLiteral("OcrToastPosition"), &S::OcrToastPosition, &S::NormalizeOcrToastPosition));
    keys.append(Int(QStringLiteral("OcrToastSeconds"), &S::OcrToastSeconds, &S::NormalizeOcrToastSeconds,
                    &S::NormalizeOcrToastSeconds, &S::NormalizeOcrToastSeconds));
    keys.append(Choice(QStringLiteral("CaptureHistoryMode"), &S::CaptureHistoryMode, &S::NormalizeCaptureHistoryMode));
    keys.append(Int(QStringLiteral("CaptureHistoryMaxCount"), &S::CaptureHistoryMaxCount,
                    &S::NormalizeCaptureHistoryMaxCount, &S::NormalizeCaptureHistoryMaxCount,
                    &S::NormalizeCaptureHistoryMaxCount));
    keys.append(Int(QStringLiteral("CaptureHistoryMaxMegabytes"), &S::CaptureHistoryMaxMegabytes,
                    &S::NormalizeCaptureHistoryMaxMegabytes, &S::NormalizeCaptureHistoryMaxMegabytes,
                    &S::NormalizeCaptureHistoryMaxMegabytes));
    keys.append(Number(QStringLiteral("CaptureHistoryWindowWidth"), &S::CaptureHistoryWindowWidth, true, true));
    keys.append(Number(QStringLiteral("CaptureHistoryWindowHeight"), &S::CaptureHistoryWindowHeight, true, true));
    keys.append(Text(QStringLiteral("CaptureRectHistory"), &S::CaptureRectHistory));
    keys.append(Flag(QStringLiteral("CaptureAutoOcr"), &S::CaptureAutoOcr));
}

void AddAi(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(Flag(QStringLiteral("AiUseDefaultPrompt"), &S::AiUseDefaultPrompt));
    keys.append(Choice(QStringLiteral("AiPromptWindowPosition"), &S::AiPromptWindowPosition,
                       &S::NormalizeAiPromptWindowPosition));
    keys.append(Text(QStringLiteral("AiActiveConfigId"), &S::AiActiveConfigId));
    keys.append(AiConfigsKey());
    keys.append(Text(QStringLiteral("AiProtocol"), &S::AiProtocol, BlankReadsDefault | AbsentWritesDefault));
    keys.append(Text(QStringLiteral("AiBaseUrl"), &S::AiBaseUrl, AbsentWritesDefault));
    keys.append(Secret(QStringLiteral("AiApiKey"), &S::AiApiKey));
    keys.append(Text(QStringLiteral("AiModel"), &S::AiModel));
    keys.append(Text(QStringLiteral("AiCustomPrompt"), &S::AiCustomPrompt, AbsentWritesDefault));
    keys.append(AiPromptPresetsKey());
    keys.append(Flag(QStringLiteral("AiSearchEnabled"), &S::AiSearchEnabled));
    keys.append(Flag(QStringLiteral("AiThinkingEnabled"), &S::AiThinkingEnabled));
    keys.append(
        Text(QStringLiteral("AiSearchEndpoint"), &S::AiSearchEndpoint, BlankReadsDefault | AbsentWritesDefault));
    keys.append(Int(QStringLiteral("AiTimeoutSeconds"), &S::AiTimeoutSeconds, {}, {},
                    [](int value) { return value <= 0 ? 60 : value; }));
    keys.append(Number(QStringLiteral("AiVisionWindowWidth"), &S::AiVisionWindowWidth, true, true));
    keys.append(Number(QStringLiteral("AiVisionWindowHeight"), &S::AiVisionWindowHeight, true, true));
}

void AddAnnotationStyles(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(Int(QStringLiteral("AnnotationColor"), &S::AnnotationColor));
    keys.append(Number(QStringLiteral("StrokeThickness"), &S::StrokeThickness));
    keys.append(Text(QStringLiteral("BrushLineStyle"), &S::BrushLineStyle, AbsentWritesDefault));
    keys.append(Number(QStringLiteral("BrushOpacity"), &S::BrushOpacity));
    keys.append(Number(QStringLiteral("BrushHardness"), &S::BrushHardness));
    keys.append(Text(QStringLiteral("BrushTaperMode"), &S::BrushTaperMode, AbsentWritesDefault));
    keys.append(Number(QStringLiteral("BrushTaperStrength"), &S::BrushTaperStrength));
    keys.append(Number(QStringLiteral("BrushSmoothing"), &S::BrushSmoothing));
    keys.append(Number(QStringLiteral("BrushMinWidthRatio"), &S::BrushMinWidthRatio));
    keys.append(Text(QStringLiteral("ArrowStyle"), &S::ArrowStyle, AbsentWritesDefault));
    keys.append(Text(QStringLiteral("ShapeKind"), &S::ShapeKind, AbsentWritesDefault));
    keys.append(Text(QStringLiteral("ShapeLineStyle"), &S::ShapeLineStyle));
    keys.append(Number(QStringLiteral("ShapeCornerRadius"), &S::ShapeCornerRadius));
    keys.append(Flag(QStringLiteral("ShapeFill"), &S::ShapeFill));
    keys.append(Number(QStringLiteral("ShapeFillOpacity"), &S::ShapeFillOpacity));
    keys.append(Text(QStringLiteral("BlurMode"), &S::BlurMode, AbsentWritesDefault));
    keys.append(Int(QStringLiteral("BlurUiLevel"), &S::BlurUiLevel));
    keys.append(Number(QStringLiteral("SpotlightDarkness"), &S::SpotlightDarkness));
    keys.append(Number(QStringLiteral("SpotlightStrokeThickness"), &S::SpotlightStrokeThickness));
    keys.append(Number(QStringLiteral("SpotlightCornerRadius"), &S::SpotlightCornerRadius));
    keys.append(Number(QStringLiteral("CounterRadius"), &S::CounterRadius));
    keys.append(Number(QStringLiteral("CounterCapsuleCorner"), &S::CounterCapsuleCorner));
    keys.append(Text(QStringLiteral("CounterSerial"), &S::CounterSerial, AbsentWritesDefault));
    keys.append(Text(QStringLiteral("CounterGlyph"), &S::CounterGlyph, AbsentWritesDefault));
    keys.append(Text(QStringLiteral("CounterFill"), &S::CounterFill));
    keys.append(Text(QStringLiteral("CounterTailHead"), &S::CounterTailHead, AbsentWritesDefault));
    keys.append(Flag(QStringLiteral("CounterRenumberOnDelete"), &S::CounterRenumberOnDelete));
    keys.append(Flag(QStringLiteral("CounterRememberStyle"), &S::CounterRememberStyle));
    keys.append(Number(QStringLiteral("TextFontSize"), &S::TextFontSize));
    keys.append(Text(QStringLiteral("TextFontFamily"), &S::TextFontFamily, AbsentWritesDefault));
    keys.append(Flag(QStringLiteral("TextIsBold"), &S::TextIsBold));
    keys.append(Flag(QStringLiteral("TextIsItalic"), &S::TextIsItalic));
    keys.append(Flag(QStringLiteral("TextHasStroke"), &S::TextHasStroke));
    keys.append(Flag(QStringLiteral("TextHasBackground"), &S::TextHasBackground));
    keys.append(Number(QStringLiteral("TextStrokeThickness"), &S::TextStrokeThickness));
    keys.append(Int(QStringLiteral("TextStrokeColor"), &S::TextStrokeColor));
    keys.append(Int(QStringLiteral("TextFillColor"), &S::TextFillColor));
    keys.append(Number(QStringLiteral("TextFillOpacity"), &S::TextFillOpacity));
    keys.append(Number(QStringLiteral("TextFillCornerRadius"), &S::TextFillCornerRadius));
    keys.append(Number(QStringLiteral("TextFillPadding"), &S::TextFillPadding));
}

void AddWatermarkAndRecording(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(Text(QStringLiteral("WatermarkText"), &S::WatermarkText));
    keys.append(Text(QStringLiteral("WatermarkPosition"), &S::WatermarkPosition,
                     BlankReadsDefault | AbsentWritesDefault | EmptyWritesDefault));
    keys.append(Int(QStringLiteral("WatermarkOpacity"), &S::WatermarkOpacity));
    keys.append(Int(QStringLiteral("WatermarkSize"), &S::WatermarkSize));
    keys.append(Int(QStringLiteral("WatermarkSpacing"), &S::WatermarkSpacing));

    keys.append(Text(QStringLiteral("RecQuality"), &S::RecQuality, BlankIgnored));
    keys.append(Text(QStringLiteral("RecFormat"), &S::RecFormat, BlankIgnored));
    keys.append(Int(QStringLiteral("RecCountdownSec"), &S::RecCountdownSec, &RecordCountdown::Normalize));
    keys.append(Flag(QStringLiteral("RecSystemAudio"), &S::RecSystemAudio));
    keys.append(Flag(QStringLiteral("RecMicAudio"), &S::RecMicAudio));
    keys.append(Text(QStringLiteral("RecAudioMix"), &S::RecAudioMix, BlankIgnored));
    keys.append(Int(QStringLiteral("RecMicVolume"), &S::RecMicVolume, Clamp(20, 100)));
    keys.append(Flag(QStringLiteral("RecVisCursor"), &S::RecVisCursor));
    keys.append(Flag(QStringLiteral("RecVisRipple"), &S::RecVisRipple));
    keys.append(Flag(QStringLiteral("RecVisKeycap"), &S::RecVisKeycap));
    keys.append(Flag(QStringLiteral("RecShowBadge"), &S::RecShowBadge));
    keys.append(Flag(QStringLiteral("RecPreviewLoop"), &S::RecPreviewLoop));
    keys.append(Flag(QStringLiteral("RecBurnProgressBar"), &S::RecBurnProgressBar));
    keys.append(Text(QStringLiteral("RecFfmpegPath"), &S::RecFfmpegPath));
    keys.append(RecordChoice(QStringLiteral("RecCaptureSource"), &S::RecCaptureSource, &RecordCaptureSources::Normalize,
                             &RecordCaptureSources::ToSetting));
    keys.append(
        RecordChoice(QStringLiteral("RecEngine"), &S::RecEngine, &RecordEngines::Normalize, &RecordEngines::ToSetting));
    keys.append(Text(QStringLiteral("RecLastQuality"), &S::RecLastQuality, BlankIgnored | WrittenOnlyWhenNotEmpty));
    keys.append(Text(QStringLiteral("RecLastFormat"), &S::RecLastFormat, BlankIgnored | WrittenOnlyWhenNotEmpty));
    keys.append(
        OptionalInt(QStringLiteral("RecLastCountdownSec"), &S::RecLastCountdownSec, &RecordCountdown::Normalize));
    keys.append(OptionalFlag(QStringLiteral("RecLastSystemAudio"), &S::RecLastSystemAudio));
    keys.append(OptionalFlag(QStringLiteral("RecLastMicAudio"), &S::RecLastMicAudio));
    keys.append(OptionalFlag(QStringLiteral("RecLastVisKeycap"), &S::RecLastVisKeycap));
    keys.append(OptionalFlag(QStringLiteral("RecLastVisRipple"), &S::RecLastVisRipple));
    keys.append(Text(QStringLiteral("RecSaveDirectory"), &S::RecSaveDirectory));
}

void AddCloudSync(QList<SettingsKey>& keys)
{
    using S = AppSettings;
    keys.append(
        Text(QStringLiteral("CloudSyncProvider"), &S::CloudSyncProvider, BlankReadsDefault | AbsentWritesDefault));
    keys.append(Flag(QStringLiteral("CloudSyncSecrets"), &S::CloudSyncSecrets));
    keys.append(Flag(QStringLiteral("CloudAutoSync"), &S::CloudAutoSync));
    keys.append(Text(QStringLiteral("WebDavUrl"), &S::WebDavUrl));
    keys.append(Text(QStringLiteral("WebDavUsername"), &S::WebDavUsername));
    keys.append(Secret(QStringLiteral("WebDavPassword"), &S::WebDavPassword));
    keys.append(Text(QStringLiteral("WebDavFileName"), &S::WebDavFileName, BlankReadsDefault | AbsentWritesDefault));
    keys.append(Text(QStringLiteral("GoogleDriveClientId"), &S::GoogleDriveClientId));
    keys.append(Secret(QStringLiteral("GoogleDriveClientSecret"), &S::GoogleDriveClientSecret));
    keys.append(Secret(QStringLiteral("GoogleDriveRefreshToken"), &S::GoogleDriveRefreshToken));
    keys.append(Secret(QStringLiteral("GoogleDriveAccessToken"), &S::GoogleDriveAccessToken));
    keys.append(Long(QStringLiteral("GoogleDriveTokenExpiry"), &S::GoogleDriveTokenExpiry));
    keys.append(Text(QStringLiteral("GoogleDriveFileId"), &S::GoogleDriveFileId));
    keys.append(Text(QStringLiteral("GoogleDriveUserEmail"), &S::GoogleDriveUserEmail));
    keys.append(Text(QStringLiteral("GoogleDriveUserAvatar"), &S::GoogleDriveUserAvatar));
    keys.append(Long(QStringLiteral("GoogleDriveLastSync"), &S::GoogleDriveLastSync));
}

QList<SettingsKey> BuildKeys()
{
    QList<SettingsKey> keys;
    AddCaptureAndOutput(keys);
    AddToolbars(keys);
    AddStartupAndStickers(keys);
    AddTranslation(keys);
    AddRecognitionAndHistory(keys);
    AddAi(keys);
    AddAnnotationStyles(keys);
    AddWatermarkAndRecording(keys);
    AddCloudSync(keys);
    return keys;
}

} // namespace

const QList<SettingsKey>& SettingsKeyTable::Keys()
{
    static const QList<SettingsKey> keys = BuildKeys();
    return keys;
}

const SettingsKey* SettingsKeyTable::Find(const QString& name)
{
    struct Index
    {
        QHash<QString, qsizetype> Exact;
        QHash<QString, qsizetype> Folded;
    };
    static const Index index = [] {
        Index built;
        const QList<SettingsKey>& keys = Keys();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            built.Exact.insert(keys[i].Name, i);
            built.Folded.insert(keys[i].Name.toCaseFolded(), i);
        }
        return built;
    }();
    // The file holds the names as written: folding, which costs more than
    // the lookup, is left to a name in another case.
    auto found = index.Exact.constFind(name);
    if (found == index.Exact.constEnd()) {
        found = index.Folded.constFind(name.toCaseFolded());
        if (found == index.Folded.constEnd())
            return nullptr;
    }
    return &Keys()[*found];
}

bool SettingsKeyTable::IsProtected(const QString& name)
{
    static const QRegularExpression profileKey(QStringLiteral("^AiProfile_[0-9]+_ApiKey$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const SettingsKey* key = Find(name);
    return key ? key->Secret : profileKey.match(name).hasMatch();
}

const QStringList& SettingsKeyTable::ProfileFields()
{
    static const QStringList fields{
        QStringLiteral("Id"),           QStringLiteral("Name"),         QStringLiteral("IsEnabled"),
        QStringLiteral("Protocol"),     QStringLiteral("BaseUrl"),      QStringLiteral("ApiKey"),
        QStringLiteral("DefaultModel"), QStringLiteral("CustomModels"), QStringLiteral("CachedModels")};
    return fields;
}

const QStringList& SettingsKeyTable::PromptFields()
{
    static const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Content"),
                                    QStringLiteral("IsDefault")};
    return fields;
}

} // namespace Ostrane::Core
