#pragma once

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiPromptPreset.h"
#include "core/capture/annotations/AnnotationEnums.h"
#include "core/matting/MattingModelType.h"
#include "core/matting/MattingResultDestination.h"
#include "core/settings/SettingsLineWriter.h"
#include "core/translation/TranslationConfig.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ostrane::Core {

// The program's one settings object and the reader and writer of
// settings.ini. Fields of Current are read and changed on the UI thread
// only; other threads work on a Load() copy. Choices hold canonical member
// names; an absent (null) text is written as its default where a key has one.
class AppSettings : public std::enable_shared_from_this<AppSettings>
{
public:
    // Every default.
    AppSettings();
    AppSettings(const AppSettings&) = default;
    AppSettings& operator=(const AppSettings&) = default;

    // The shared instance, loaded on first use.
    static std::shared_ptr<AppSettings> Current();
    // $XDG_CONFIG_HOME/Tamrix; not created by asking.
    static QString SettingsDirectory();
    static QString SettingsPath();

    // A fresh, independent instance read from the file.
    static std::shared_ptr<AppSettings> Load();
    // Writes this instance to the file and makes its values Current's.
    // False (and an ERROR line) when it could not be written.
    bool Save();
    // Load, then the loaded instance becomes Current.
    static std::shared_ptr<AppSettings> Reload();
    // Load, then Current takes the loaded values in place. From another
    // thread the values reach Current through the UI thread's event loop, as
    // they do after a Save there.
    static std::shared_ptr<AppSettings> ReloadInPlace();
    // Sets RunAsAdmin on Current when it exists; does not save.
    static void SyncRunAsAdmin(bool value);

    void CopyFrom(const AppSettings* other);
    // One line of the file; unknown keys are ignored (false).
    bool Apply(const QString& key, const QString& value);

    static QString EncodeMultiline(const QString& text);
    static QString DecodeMultiline(const QString& text);

    // Choice normalisers: any text (null too) to a canonical member name.
    static QString NormalizeAutoDetectMode(const QString& value);
    static QString NormalizeGuidelineMode(const QString& value);
    static QString NormalizeSelectionBorderStyle(const QString& value);
    static QString NormalizeMattingDefaultModel(const QString& value);
    static QString NormalizeMattingResult(const QString& value);
    static QString NormalizeStickerDoubleClickAction(const QString& value);
    static QString NormalizeStickerShadowMode(const QString& value);
    static QString NormalizeStickerRestoreSortMode(const QString& value);
    static QString NormalizeTranslateProvider(const QString& value);
    static QString NormalizeTranslateMode(const QString& value);
    static QString NormalizeTranslateMiniWindowPosition(const QString& value);
    static QString NormalizeAiPromptWindowPosition(const QString& value);
    static QString NormalizeOcrOutputMode(const QString& value);
    static QString NormalizeOcrToastPosition(const QString& value);
    static QString NormalizeCaptureHistoryMode(const QString& value);
    static int NormalizeCaptureHistoryMaxCount(int value);
    static int NormalizeCaptureHistoryMaxMegabytes(int value);
    // 3, 5 or 10 seconds.
    static int NormalizeOcrToastSeconds(int value);
    static TranslationProvider ParseTranslateProvider(const QString& value);

    // Derived values.
    QString GetEffectiveApiKey() const;
    std::optional<AiApiConfig> GetEffectiveApiConfig(const QString& modelName = {});
    void EnsureDefaultAiConfigs();
    void EnsureDefaultAiPrompts();
    QString GetDefaultAiPrompt();
    TranslationConfig ToTranslationConfig() const;
    MattingModelType GetMattingModelType() const;
    ::Ostrane::Core::MattingResultDestination GetMattingResultDestination() const;
    // The configured folder, or "Tamrix 录屏" in the Videos folder when it is
    // blank or gone (not created here).
    static QString ResolveRecordSaveDir(const QString& configured);

    // Migrations of earlier versions' settings; each is true when it changed
    // something that must be saved.
    bool MigrateLegacyTranslateKeys();
    bool MigrateDefaultTranslateProvider();
    bool MigrateToolbarMatting();
    bool MigrateToolbarWatermark();
    bool MigrateToolbarRecord();
    bool MigrateClearAllCell();
    bool MigrateLongScrollSticker();
    bool MigrateCrosshairMode();

    static const QString& BuiltinImagePrompt();
    static QString DefaultAiSearchEndpoint();

    // Forgets the shared instance, so a test starts from the file again.
    static void ResetCurrentForTesting();

    // Capture and output.
    QString SaveDirectory;
    QString FileNameTemplate = QStringLiteral("Screenshot_{yyyyMMdd_HHmmss}");
    QString ImageFormat = QStringLiteral("PNG");
    int JpegQuality = 92;
    QString AutoDetectMode = QStringLiteral("仅窗口");
    int ElementDwellMs = 10;
    int ElementDwellDeadbandPx = 20;
    bool CopyToClipboardAfterSave = true;
    bool ShowSaveNotification = true;
    bool PlaySaveSound = false;
    bool ShowLongScrollPreview = true;
    QString GuidelineMode = QStringLiteral("开启");
    QString CrosshairMode = QStringLiteral("开启");
    bool ShowCaptureHints = true;
    int CaptureCornerRadius = 0;
    bool CaptureShadow = false;
    int CaptureStrokeWidth = 0;
    int CaptureStrokeColor = -12445198;
    QString SelectionBorderStyle = QStringLiteral("Dashed");
    int SelectionBorderColorArgb = -1;
    int SelectionBorderThickness = 2;
    bool ReuseLastAnnotationTool = false;
    QString LastAnnotationTool = QStringLiteral("");
    QString MattingDefaultModel = QStringLiteral("General");
    QString MattingResultDestination = QStringLiteral("ClipboardAndSticker");
    QString ThemeMode = QStringLiteral("跟随系统");

    // Toolbars.
    QString ToolbarLayout;
    QString ToolbarGroups = QStringLiteral("");
    QString StickerAnnotationToolbarLayout;
    QString StickerAnnotationToolbarGroups = QStringLiteral("");
    QString RecordPreparationToolbarLayout;
    QString RecordPreparationToolbarGroups = QStringLiteral("");
    QString RecordControlToolbarLayout;
    QString RecordControlToolbarGroups = QStringLiteral("");
    QString VideoPreviewToolbarLayout;
    QString VideoPreviewToolbarGroups = QStringLiteral("");
    QString LongScrollToolbarLayout;
    QString LongScrollToolbarGroups = QStringLiteral("");
    bool ToolbarMigrated = false;
    bool WatermarkMigrated = false;
    bool RecMigrated = false;
    bool ClearAllAnnotationsMigrated = false;
    bool LongScrollStickerMigrated = false;

    // Start-up and hotkeys.
    bool RunOnStartup = false;
    bool RunAsAdmin = false;
    bool ShowStartupNotification = true;
    bool CheckUpdateOnStartup = true;
    quint32 HotKeyModifiers = 3;
    quint32 HotKeyVirtualKey = 65;
    quint32 StickerHotKeyModifiers = 0;
    quint32 StickerHotKeyVirtualKey = 114;

    // Stickers.
    QString StickerDoubleClickAction = QStringLiteral("Close");
    bool StickerDefaultShadow = true;
    QString StickerShadowMode = QStringLiteral("Auto");
    bool StickerTransparentCheckerboard = true;
    bool StickerTextSelectable = false;
    bool StickerGrabSelectedText = false;
    bool StickerResizeReflowsText = false;
    bool StickerColorPickerEnabled = false;
    bool StickerSelectionToolbar = true;
    QString StickerRestoreSortMode = QStringLiteral("ClosedAt");

    // Translation.
    QString TranslateProvider = QStringLiteral("BilibiliIndex");
    // Stored as TranslateProviderDefaultVersion.
    bool TranslateProviderDefaultApplied = false;
    // Legacy shared credentials of earlier versions; always written empty.
    QString LegacyTranslateAppId = QStringLiteral("");
    QString LegacyTranslateSecretKey = QStringLiteral("");
    QString BaiduAppId = QStringLiteral("");
    QString BaiduSecretKey = QStringLiteral("");
    QString YoudaoAppId = QStringLiteral("");
    QString YoudaoSecretKey = QStringLiteral("");
    QString TranslateSourceLanguage = QStringLiteral("auto");
    QString TranslateTargetLanguage = QStringLiteral("zh");
    QString TranslateSecondaryTargetLanguage = QStringLiteral("en");
    QString TranslateMode = QStringLiteral("ImageToText");
    bool TranslateStreamEnabled = false;
    QString TranslateMiniWindowPosition = QStringLiteral("FollowSelection");
    bool TranslateMiniWindowAutoClose = true;
    bool TranslateMiniWindowAutoCopy = true;
    double TranslationEditWindowWidth = 760;
    double TranslationEditWindowHeight = 520;
    double TranslationEditDrawerWidth = 200;
    double TranslationEditDrawerHeight = 96;

    // Text recognition output and history.
    QString OcrOutputMode = QStringLiteral("Window");
    QString OcrToastPosition = QStringLiteral("BottomCenter");
    int OcrToastSeconds = 5;
    QString CaptureHistoryMode = QStringLiteral("Off");
    int CaptureHistoryMaxCount = 200;
    int CaptureHistoryMaxMegabytes = 800;
    double CaptureHistoryWindowWidth = 1000;
    double CaptureHistoryWindowHeight = 680;
    QString CaptureRectHistory = QStringLiteral("");
    bool CaptureAutoOcr = false;

    // AI.
    bool AiUseDefaultPrompt = true;
    QString AiPromptWindowPosition = QStringLiteral("FollowMouse");
    QString AiActiveConfigId = QStringLiteral("");
    QList<AiApiConfig> AiConfigs;
    QString AiProtocol = QStringLiteral("OpenAI");
    QString AiBaseUrl = AiApiConfig::DefaultBaseUrl();
    QString AiApiKey = QStringLiteral("");
    QString AiModel = QStringLiteral("");
    QString AiCustomPrompt = BuiltinImagePrompt();
    QList<AiPromptPreset> AiPromptPresets;
    bool AiSearchEnabled = false;
    bool AiThinkingEnabled = true;
    QString AiSearchEndpoint = DefaultAiSearchEndpoint();
    int AiTimeoutSeconds = 60;
    double AiVisionWindowWidth = 480;
    double AiVisionWindowHeight = 640;

    // Annotation styles, kept as read (member names of the annotation
    // enumerations); the tools parse and bound them.
    int AnnotationColor = -13399809;
    double StrokeThickness = 15;
    QString BrushLineStyle = Capture::Annotations::MemberName(Capture::Annotations::AnnotationLineStyle::Solid);
    double BrushOpacity = 100;
    double BrushHardness = 100;
    QString BrushTaperMode = QStringLiteral("Velocity");
    double BrushTaperStrength = 35;
    double BrushSmoothing = 40;
    double BrushMinWidthRatio = 25;
    QString ArrowStyle = Capture::Annotations::MemberName(Capture::Annotations::ArrowAnnotationStyle::Designed);
    QString ShapeKind = Capture::Annotations::MemberName(Capture::Annotations::ShapeAnnotationKind::Rectangle);
    QString ShapeLineStyle = Capture::Annotations::MemberName(Capture::Annotations::AnnotationLineStyle::Solid);
    double ShapeCornerRadius = 0;
    bool ShapeFill = false;
    double ShapeFillOpacity = 30;
    QString BlurMode = Capture::Annotations::MemberName(Capture::Annotations::BlurMode::Blur);
    int BlurUiLevel = 10;
    double SpotlightDarkness = 55;
    double SpotlightStrokeThickness = 3;
    double SpotlightCornerRadius = 0;
    double CounterRadius = 14;
    double CounterCapsuleCorner = 100;
    QString CounterSerial = Capture::Annotations::MemberName(Capture::Annotations::CounterSerialKind::Number);
    QString CounterGlyph = Capture::Annotations::MemberName(Capture::Annotations::CounterGlyphShape::Circle);
    QString CounterFill = Capture::Annotations::MemberName(Capture::Annotations::CounterFillMode::Solid);
    QString CounterTailHead = Capture::Annotations::MemberName(Capture::Annotations::ArrowAnnotationStyle::Sharp);
    bool CounterRenumberOnDelete = true;
    bool CounterRememberStyle = true;
    double TextFontSize = 24;
    QString TextFontFamily = QStringLiteral("Microsoft YaHei UI");
    bool TextIsBold = false;
    bool TextIsItalic = false;
    bool TextHasStroke = false;
    bool TextHasBackground = false;
    double TextStrokeThickness = 4;
    int TextStrokeColor = -1;
    int TextFillColor = -13312;
    double TextFillOpacity = 100;
    double TextFillCornerRadius = 4;
    double TextFillPadding = 4;

    // Watermark.
    QString WatermarkText = QStringLiteral("");
    QString WatermarkPosition = QStringLiteral("Tile");
    int WatermarkOpacity = 30;
    int WatermarkSize = 24;
    int WatermarkSpacing = 300;

    // Recording.
    QString RecQuality = QStringLiteral("Standard");
    QString RecFormat = QStringLiteral("Mp4");
    int RecCountdownSec = 3;
    bool RecSystemAudio = true;
    bool RecMicAudio = true;
    QString RecAudioMix = QStringLiteral("Mixed");
    int RecMicVolume = 40;
    bool RecVisCursor = true;
    bool RecVisRipple = false;
    bool RecVisKeycap = false;
    bool RecShowBadge = true;
    bool RecPreviewLoop = true;
    bool RecBurnProgressBar = false;
    QString RecFfmpegPath = QStringLiteral("");
    QString RecCaptureSource = QStringLiteral("Auto");
    QString RecEngine = QStringLiteral("Auto");
    QString RecLastQuality = QStringLiteral("");
    QString RecLastFormat = QStringLiteral("");
    std::optional<int> RecLastCountdownSec;
    std::optional<bool> RecLastSystemAudio;
    std::optional<bool> RecLastMicAudio;
    std::optional<bool> RecLastVisKeycap;
    std::optional<bool> RecLastVisRipple;
    QString RecSaveDirectory = QStringLiteral("");

    // Cloud sync.
    QString CloudSyncProvider = QStringLiteral("none");
    bool CloudSyncSecrets = true;
    bool CloudAutoSync = false;
    QString WebDavUrl = QStringLiteral("");
    QString WebDavUsername = QStringLiteral("");
    QString WebDavPassword = QStringLiteral("");
    QString WebDavFileName = QStringLiteral("Tamrix-config-v1.json");
    QString GoogleDriveClientId = QStringLiteral("");
    QString GoogleDriveClientSecret = QStringLiteral("");
    QString GoogleDriveRefreshToken = QStringLiteral("");
    QString GoogleDriveAccessToken = QStringLiteral("");
    qint64 GoogleDriveTokenExpiry = 0;
    QString GoogleDriveFileId = QStringLiteral("");
    QString GoogleDriveUserEmail = QStringLiteral("");
    QString GoogleDriveUserAvatar = QStringLiteral("");
    qint64 GoogleDriveLastSync = 0;

    // True when the loaded file had the key's line; they drive the
    // migrations and are never written or copied.
    bool CrosshairModePresent = false;
    bool ToolbarMigratedPresent = false;
    bool WatermarkMigratedPresent = false;
    bool RecMigratedPresent = false;
    bool ClearAllAnnotationsMigratedPresent = false;

private:
    void ApplyListKey(const QString& key, const QString& value, bool profile);
    QString OpenSecret(const QString& key, const QString& value);
    QStringList BuildLines(StoredSecrets& written) const;
    // Whether a save of these values would write exactly these bytes.
    bool WritesAs(const QByteArray& bytes) const;
    void PublishToCurrent();

    // Protected texts last read or written, by key.
    StoredSecrets m_storedSecrets;
    // A protected value of the loaded file could not be opened.
    bool m_metUnreadableSecret = false;
    bool m_warnedKeyUnavailable = false;
};

} // namespace Ostrane::Core
