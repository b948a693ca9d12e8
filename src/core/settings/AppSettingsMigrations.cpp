// The one-time migrations of AppSettings and the values derived from groups of settings.
#include "base/logging/AppLogger.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "core/toolbar/ToolbarScenes.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace Ostrane::Core {
namespace {

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool IsDecimalDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void FillWhenBlank(QString& field, const QString& value)
{
    if (IsBlank(field))
        field = value;
}

// Adds a tool to an earlier version's capture layout once.
bool InsertToolOnce(AppSettings& settings, bool AppSettings::*migrated, bool present, const QString& id,
                    const QStringList& anchors, const QString& message)
{
    if (present)
        return false;
    if (IsBlank(settings.ToolbarLayout)) {
        settings.ToolbarLayout = ToolbarRegistry::DefaultLayout();
    } else {
        QStringList tokens = ToolbarRegistry::Parse(settings.ToolbarLayout);
        if (ToolbarRegistry::InsertTokenAfter(&tokens, id, anchors)) {
            settings.ToolbarLayout = ToolbarRegistry::Normalize(tokens.join(u','));
            AppLogger::Info(message + settings.ToolbarLayout);
        }
    }
    settings.*migrated = true;
    return true;
}

} // namespace

const QString& AppSettings::BuiltinImagePrompt()
{
    static const QString prompt = QStringLiteral("你是专业的图像分析助手。请简洁清晰地分析这张图片：先用一两句话概括核"
                                                 "心内容；再以短句分点列出关键信息；完整提取图中出现的"
                                                 "文字（按原文简洁列出）。如涉及代码、图表或界面，简要说明其结构与用途"
                                                 "。只输出有价值的信息，避免长段落、空话与重复。使用 "
                                                 "Markdown 输出。");
    return prompt;
}

QString AppSettings::DefaultAiSearchEndpoint()
{
    return QStringLiteral("https://searx.be");
}

bool AppSettings::MigrateLegacyTranslateKeys()
{
    if (IsBlank(LegacyTranslateAppId) && IsBlank(LegacyTranslateSecretKey))
        return false;
    const TranslationProvider provider = ParseTranslateProvider(TranslateProvider);
    const bool toBaidu = provider == TranslationProvider::Baidu ||
                         (provider == TranslationProvider::None && !IsBlank(LegacyTranslateAppId) &&
                          IsDecimalDigits(LegacyTranslateAppId.trimmed()));
    if (toBaidu) {
        FillWhenBlank(BaiduAppId, LegacyTranslateAppId);
        FillWhenBlank(BaiduSecretKey, LegacyTranslateSecretKey);
    } else if (provider == TranslationProvider::Youdao) {
        FillWhenBlank(YoudaoAppId, LegacyTranslateAppId);
        FillWhenBlank(YoudaoSecretKey, LegacyTranslateSecretKey);
    }
    LegacyTranslateAppId = QStringLiteral("");
    LegacyTranslateSecretKey = QStringLiteral("");
    AppLogger::Info(QStringLiteral("AppSettings: 已将旧版通用翻译密钥迁移到分服务商独立字段，旧字段已清空。"));
    return true;
}

bool AppSettings::MigrateDefaultTranslateProvider()
{
    if (TranslateProviderDefaultApplied)
        return false;
    TranslateProviderDefaultApplied = true;
    const bool baiduComplete = !IsBlank(BaiduAppId) && !IsBlank(BaiduSecretKey);
    const bool youdaoComplete = !IsBlank(YoudaoAppId) && !IsBlank(YoudaoSecretKey);
    if (!baiduComplete && !youdaoComplete)
        TranslateProvider = QStringLiteral("BilibiliIndex");
    return true;
}

bool AppSettings::MigrateToolbarMatting()
{
    if (ToolbarMigratedPresent)
        return false;
    const QString matting = QStringLiteral("matting");
    if (!ToolbarRegistry::HasId(ToolbarRegistry::Parse(ToolbarLayout), matting) &&
        !ToolbarRegistry::HasId(ToolbarRegistry::ParseLibrary(ToolbarGroups), matting)) {
        if (IsBlank(ToolbarLayout)) {
            ToolbarLayout = ToolbarRegistry::DefaultLayout();
        } else {
            QStringList tokens = ToolbarRegistry::Parse(ToolbarLayout);
            if (ToolbarRegistry::MigrateTokens(&tokens)) {
                ToolbarLayout = ToolbarRegistry::Normalize(tokens.join(u','));
                AppLogger::Info(QStringLiteral("AppSettings: 老版本升级，已自动将「智能抠图」融入工具栏布局: ") +
                                ToolbarLayout);
            }
        }
    }
    ToolbarMigrated = true;
    return true;
}

bool AppSettings::MigrateToolbarWatermark()
{
    return InsertToolOnce(*this, &AppSettings::WatermarkMigrated, WatermarkMigratedPresent, QStringLiteral("watermark"),
                          {QStringLiteral("counter"), QStringLiteral("rectangle"), QStringLiteral("text"),
                           QStringLiteral("arrow"), QStringLiteral("brush")},
                          QStringLiteral("AppSettings: 老版本升级，已自动将「水印」融入工具栏布局: "));
}

bool AppSettings::MigrateToolbarRecord()
{
    return InsertToolOnce(*this, &AppSettings::RecMigrated, RecMigratedPresent, QStringLiteral("record"),
                          {QStringLiteral("longscroll"), QStringLiteral("spotlight"), QStringLiteral("mosaic")},
                          QStringLiteral("AppSettings: 老版本升级，已自动将「录屏」融入工具栏布局: "));
}

bool AppSettings::MigrateClearAllCell()
{
    const bool blank = IsBlank(ToolbarLayout);
    QStringList tokens;
    for (const QString& piece : (blank ? ToolbarRegistry::DefaultLayout() : ToolbarLayout).split(u','))
        tokens.append(piece.trimmed());
    const qsizetype before = tokens.size();
    tokens.removeIf(
        [](const QString& token) { return token.compare(QLatin1String("clearall"), Qt::CaseInsensitive) == 0; });
    const bool removed = tokens.size() != before;
    if (removed || blank)
        ToolbarLayout = ToolbarRegistry::Normalize(tokens.join(u','));
    if (removed)
        AppLogger::Info(
            QStringLiteral("AppSettings: 已从截图主工具栏布局摘掉独立的「清除全部标注」格（入口收进橡皮擦参数条）。"));
    const bool changed = removed || !ClearAllAnnotationsMigratedPresent || !ClearAllAnnotationsMigrated;
    ClearAllAnnotationsMigrated = true;
    return changed;
}

bool AppSettings::MigrateLongScrollSticker()
{
    if (LongScrollStickerMigrated)
        return false;
    if (LongScrollToolbarLayout == QLatin1String("axis,autoscroll,|,trim,quicksave,saveas,cancel,finish") &&
        IsBlank(LongScrollToolbarGroups))
        LongScrollToolbarLayout = ToolbarScenes::Definition(ToolbarScene::LongScroll).DefaultLayout();
    LongScrollStickerMigrated = true;
    return true;
}

bool AppSettings::MigrateCrosshairMode()
{
    if (CrosshairModePresent)
        return false;
    CrosshairMode = NormalizeGuidelineMode(GuidelineMode);
    AppLogger::Info(QStringLiteral("AppSettings: 十字准星已拆为独立设置项，沿用原「截图辅助线」档位「") +
                    CrosshairMode + QStringLiteral("」。"));
    return true;
}

QString AppSettings::GetEffectiveApiKey() const
{
    if (AiApiKey.size() >= 3 && AiApiKey.startsWith(QLatin1String("dp:")))
        return QStringLiteral("");
    return AiApiKey.isNull() ? QStringLiteral("") : AiApiKey;
}

void AppSettings::EnsureDefaultAiConfigs()
{
    if (AiConfigs.isEmpty()) {
        AiApiConfig config;
        config.Id = QStringLiteral("default");
        config.Name = QStringLiteral("默认配置");
        config.IsEnabled = true;
        config.Protocol = IsBlank(AiProtocol) ? QStringLiteral("OpenAI") : AiProtocol;
        config.BaseUrl = IsBlank(AiBaseUrl) ? AiApiConfig::DefaultBaseUrl() : AiBaseUrl;
        config.ApiKey = AiApiKey;
        config.DefaultModel = AiModel;
        if (!IsBlank(AiModel)) {
            config.CustomModels = {AiModel};
            config.CachedModels = {AiModel};
        }
        AiConfigs.append(config);
        AiActiveConfigId = config.Id;
    }
    for (AiApiConfig& config : AiConfigs) {
        if (config.CachedModels.isEmpty() && !config.CustomModels.isEmpty())
            config.CachedModels = config.CustomModels;
    }
}

void AppSettings::EnsureDefaultAiPrompts()
{
    if (AiPromptPresets.isEmpty()) {
        AiPromptPreset preset;
        preset.Id = QStringLiteral("default-prompt");
        preset.Name = QStringLiteral("通用识图");
        preset.Content = IsBlank(AiCustomPrompt) ? BuiltinImagePrompt() : AiCustomPrompt;
        preset.IsDefault = true;
        AiPromptPresets.append(preset);
    }
    if (std::none_of(AiPromptPresets.begin(), AiPromptPresets.end(),
                     [](const AiPromptPreset& preset) { return preset.IsDefault; }))
        AiPromptPresets.first().IsDefault = true;
}

QString AppSettings::GetDefaultAiPrompt()
{
    EnsureDefaultAiPrompts();
    const auto preset = std::find_if(AiPromptPresets.begin(), AiPromptPresets.end(),
                                     [](const AiPromptPreset& p) { return p.IsDefault; });
    if (preset == AiPromptPresets.end() || IsBlank(preset->Content))
        return BuiltinImagePrompt();
    return preset->Content;
}

std::optional<AiApiConfig> AppSettings::GetEffectiveApiConfig(const QString& modelName)
{
    EnsureDefaultAiConfigs();
    QList<const AiApiConfig*> enabled;
    for (const AiApiConfig& config : AiConfigs) {
        if (config.IsEnabled)
            enabled.append(&config);
    }
    if (enabled.isEmpty())
        return std::nullopt;
    if (!IsBlank(modelName)) {
        for (const AiApiConfig* config : enabled) {
            if (config->DefaultModel.compare(modelName, Qt::CaseInsensitive) == 0 ||
                config->CustomModels.contains(modelName, Qt::CaseInsensitive))
                return *config;
        }
    }
    for (const AiApiConfig* config : enabled) {
        if (config->Id.compare(AiActiveConfigId, Qt::CaseInsensitive) == 0)
            return *config;
    }
    return *enabled.constFirst();
}

TranslationConfig AppSettings::ToTranslationConfig() const
{
    const auto orEmpty = [](const QString& text) { return text.isNull() ? QStringLiteral("") : text; };
    const auto orDefault = [](const QString& text, const QString& fallback) { return IsBlank(text) ? fallback : text; };
    TranslationConfig config;
    config.Provider = ParseTranslateProvider(TranslateProvider);
    if (config.Provider == TranslationProvider::Baidu) {
        config.AppId = orEmpty(BaiduAppId);
        config.SecretKey = orEmpty(BaiduSecretKey);
    } else if (config.Provider == TranslationProvider::Youdao) {
        config.AppId = orEmpty(YoudaoAppId);
        config.SecretKey = orEmpty(YoudaoSecretKey);
    } else {
        config.AppId = QStringLiteral("");
        config.SecretKey = QStringLiteral("");
    }
    config.SourceLanguage = orDefault(TranslateSourceLanguage, QStringLiteral("auto"));
    config.TargetLanguage = orDefault(TranslateTargetLanguage, QStringLiteral("zh"));
    config.SecondaryTargetLanguage = orDefault(TranslateSecondaryTargetLanguage, QStringLiteral("en"));
    config.ImageToImage = NormalizeTranslateMode(TranslateMode) == QLatin1String("ImageToImage");
    return config;
}

MattingModelType AppSettings::GetMattingModelType() const
{
    return NormalizeMattingDefaultModel(MattingDefaultModel) == QLatin1String("Portrait") ? MattingModelType::Portrait
                                                                                          : MattingModelType::General;
}

::Ostrane::Core::MattingResultDestination AppSettings::GetMattingResultDestination() const
{
    using Destination = ::Ostrane::Core::MattingResultDestination;
    const QString destination = NormalizeMattingResult(MattingResultDestination);
    if (destination == QLatin1String("Clipboard"))
        return Destination::Clipboard;
    if (destination == QLatin1String("Sticker"))
        return Destination::Sticker;
    return Destination::ClipboardAndSticker;
}

QString AppSettings::ResolveRecordSaveDir(const QString& configured)
{
    if (IsBlank(configured) || !QDir(configured).exists())
        return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + QStringLiteral("/Tamrix 录屏");
    return configured;
}

} // namespace Ostrane::Core
