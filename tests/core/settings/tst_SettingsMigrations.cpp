#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarRegistry.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Ostrane::Core::AiApiConfig;
using Ostrane::Core::AppSettings;
using Ostrane::Core::MattingModelType;
using Ostrane::Core::MattingResultDestination;
using Ostrane::Core::ToolbarRegistry;
using Ostrane::Core::TranslationProvider;
using Tamrix::Test::LogWatch;

namespace {

const QString Header = u"# Tamrix settings\r\n"_qs;
// Every migration mark, so that a load of these lines has nothing to migrate.
const QString Settled = Header + u"CrosshairMode=开启\r\nToolbarMigrated=True\r\nWatermarkMigrated=True\r\n"
                                 u"RecMigrated=True\r\nClearAllAnnotationsMigrated=True\r\n"
                                 u"LongScrollStickerMigrated=True\r\nTranslateProviderDefaultVersion=1\r\n"_qs;

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteSettings(const QString& text)
{
    QDir().mkpath(AppSettings::SettingsDirectory());
    QFile file(AppSettings::SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The "AppSettings: " information lines since the watch.
QStringList SettingsInfo(const LogWatch& log)
{
    QStringList lines;
    for (const QString& message : log.Messages(u"INFO"_qs)) {
        if (message.startsWith(u"AppSettings: "_qs))
            lines.append(message);
    }
    return lines;
}

// Loads, and tells what the load wrote and logged.
struct LoadOutcome
{
    std::shared_ptr<AppSettings> Settings;
    bool Rewrote = false;
    QStringList Info;
};

LoadOutcome LoadAndWatch()
{
    const QByteArray before = ReadBytes(AppSettings::SettingsPath());
    const LogWatch log;
    LoadOutcome outcome;
    outcome.Settings = AppSettings::Load();
    outcome.Rewrote = ReadBytes(AppSettings::SettingsPath()) != before;
    outcome.Info = SettingsInfo(log);
    return outcome;
}

} // namespace

class tst_SettingsMigrations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshLoadWritesTheGoldenFile();
    void headerOnlyFileMigratesOnce();
    void oldCaptureLayoutGainsNewToolsOnce();
    void legacyTranslateKeys_data();
    void legacyTranslateKeys();
    void clearAllMigration_data();
    void clearAllMigration();
    void crosshairMode_data();
    void crosshairMode();
    void longScrollLayout_data();
    void longScrollLayout();

    void effectiveApiConfig_data();
    void effectiveApiConfig();
    void defaultAiEntriesFromLegacyFields();
    void translationConfig();
    void mattingAndRecordingFolders();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_home;
};

void tst_SettingsMigrations::init()
{
    m_dir = std::make_unique<QTemporaryDir>(Tamrix::Test::ScratchPath(u"migrate-XXXXXX"_qs));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(u"config"_qs)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(u"data"_qs)));
    m_home = qgetenv("HOME");
    AppSettings::ResetCurrentForTesting();
}

void tst_SettingsMigrations::cleanup()
{
    qputenv("HOME", m_home);
}

void tst_SettingsMigrations::freshLoadWritesTheGoldenFile()
{
    // The folder defaults follow HOME; a fixed one keeps the bytes fixed.
    qputenv("HOME", "/home/tamrix");
    const LoadOutcome first = LoadAndWatch();
    QVERIFY(first.Rewrote);
    QVERIFY(first.Info.isEmpty());
    QCOMPARE(first.Settings->SaveDirectory, u"/home/tamrix/Pictures/Screenshots"_qs);
    const QByteArray written = ReadBytes(AppSettings::SettingsPath());
    const QString golden =
        qEnvironmentVariable("TAMRIX_SOURCE_DIR") + u"/tests/fixtures/settings/default-settings.ini"_qs;
    QCOMPARE(written, ReadBytes(golden));

    // The next load settles the two every-load migrations; then nothing changes.
    const LoadOutcome second = LoadAndWatch();
    QVERIFY(second.Rewrote);
    QVERIFY(second.Info.isEmpty());
    QCOMPARE(ReadBytes(AppSettings::SettingsPath()),
             QByteArray(written)
                 .replace("ClearAllAnnotationsMigrated=False", "ClearAllAnnotationsMigrated=True")
                 .replace("LongScrollStickerMigrated=False", "LongScrollStickerMigrated=True"));
    QVERIFY(!LoadAndWatch().Rewrote);
    QCOMPARE(AppSettings::ResolveRecordSaveDir(first.Settings->RecSaveDirectory),
             u"/home/tamrix/Videos/Tamrix 录屏"_qs);
}

void tst_SettingsMigrations::headerOnlyFileMigratesOnce()
{
    WriteSettings(Header + u"GuidelineMode=Off\r\n"_qs);
    const LoadOutcome first = LoadAndWatch();
    QVERIFY(first.Rewrote);
    QCOMPARE(first.Info, QStringList{u"AppSettings: 十字准星已拆为独立设置项，沿用原「截图辅助线」档位「关闭」。"_qs});
    QCOMPARE(first.Settings->CrosshairMode, u"关闭"_qs);
    QCOMPARE(first.Settings->TranslateProvider, u"BilibiliIndex"_qs);
    QVERIFY(first.Settings->ToolbarMigrated && first.Settings->WatermarkMigrated && first.Settings->RecMigrated);
    const QByteArray bytes = ReadBytes(AppSettings::SettingsPath());
    QVERIFY(bytes.contains("\r\nCrosshairMode=\xE5\x85\xB3\xE9\x97\xAD\r\n"));
    QVERIFY(bytes.endsWith("\r\nGoogleDriveLastSync=0\r\n"));

    const LoadOutcome second = LoadAndWatch();
    QVERIFY(!second.Rewrote);
    QVERIFY(second.Info.isEmpty());
    QVERIFY(!LoadAndWatch().Rewrote);
}

void tst_SettingsMigrations::oldCaptureLayoutGainsNewToolsOnce()
{
    WriteSettings(
        Header +
        u"CrosshairMode=开启\r\nToolbarLayout=aivision,|,mosaic,spotlight,longscroll,ocr,translate,|,brush,arrow,"
        u"text,rectangle,counter,eraser,undo,|,sticker,quicksave,saveas,cancel,confirm\r\n"_qs);
    const LoadOutcome first = LoadAndWatch();
    const QString withMatting = u"aivision,|,mosaic,spotlight,longscroll,ocr,translate,matting,|,brush,arrow,text,"
                                u"rectangle,counter,eraser,undo,|,sticker,quicksave,saveas,cancel,confirm"_qs;
    const QString withWatermark =
        u"aivision,|,mosaic,spotlight,longscroll,ocr,translate,matting,|,brush,arrow,text,"
        u"rectangle,counter,watermark,eraser,undo,|,sticker,quicksave,saveas,cancel,confirm"_qs;
    QCOMPARE(first.Info,
             (QStringList{
                 u"AppSettings: 老版本升级，已自动将「智能抠图」融入工具栏布局: "_qs + withMatting,
                 u"AppSettings: 老版本升级，已自动将「水印」融入工具栏布局: "_qs + withWatermark,
                 u"AppSettings: 老版本升级，已自动将「录屏」融入工具栏布局: "_qs + ToolbarRegistry::DefaultLayout(),
             }));
    QCOMPARE(first.Settings->ToolbarLayout, ToolbarRegistry::DefaultLayout());

    const LoadOutcome second = LoadAndWatch();
    QVERIFY(!second.Rewrote);
    QVERIFY(second.Info.isEmpty());
}

void tst_SettingsMigrations::legacyTranslateKeys_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("baiduId");
    QTest::addColumn<QString>("youdaoId");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("moved");
    QTest::newRow("digits and no provider go to Baidu")
        << u"TranslateProvider=None\r\nTranslateAppId=20240101\r\nTranslateSecretKey=s3cret\r\n"_qs << u"20240101"_qs
        << u""_qs << u"None"_qs << true;
    QTest::newRow("Youdao") << u"TranslateProvider=有道\r\nTranslateAppId=abc\r\nTranslateSecretKey=s3cret\r\n"_qs
                            << u""_qs << u"abc"_qs << u"Youdao"_qs << true;
    QTest::newRow("letters and no provider move nowhere")
        << u"TranslateProvider=None\r\nTranslateAppId=abc\r\nTranslateSecretKey=s3cret\r\n"_qs << u""_qs << u""_qs
        << u"BilibiliIndex"_qs << true;
    QTest::newRow("existing Baidu id kept")
        << u"TranslateProvider=Baidu\r\nBaiduAppId=777\r\nTranslateAppId=888\r\nTranslateSecretKey=s3cret\r\n"_qs
        << u"777"_qs << u""_qs << u"Baidu"_qs << true;
    QTest::newRow("nothing legacy") << u"TranslateProvider=None\r\n"_qs << u""_qs << u""_qs << u"BilibiliIndex"_qs
                                    << false;
}

void tst_SettingsMigrations::legacyTranslateKeys()
{
    QFETCH(QString, lines);
    QFETCH(QString, baiduId);
    QFETCH(QString, youdaoId);
    QFETCH(QString, provider);
    QFETCH(bool, moved);
    WriteSettings(Header + u"CrosshairMode=开启\r\n"_qs + lines);
    const LoadOutcome outcome = LoadAndWatch();
    const auto& settings = *outcome.Settings;
    QCOMPARE(settings.BaiduAppId, baiduId);
    QCOMPARE(settings.YoudaoAppId, youdaoId);
    QCOMPARE(settings.TranslateProvider, provider);
    QVERIFY(settings.LegacyTranslateAppId.isEmpty() && settings.LegacyTranslateSecretKey.isEmpty());
    QVERIFY(settings.TranslateProviderDefaultApplied);
    const QString movedLine = u"AppSettings: 已将旧版通用翻译密钥迁移到分服务商独立字段，旧字段已清空。"_qs;
    QCOMPARE(outcome.Info.contains(movedLine), moved);
    if (!baiduId.isEmpty() && baiduId != u"777"_qs)
        QCOMPARE(settings.BaiduSecretKey, u"s3cret"_qs);
    const QByteArray bytes = ReadBytes(AppSettings::SettingsPath());
    QVERIFY(bytes.contains("\r\nTranslateAppId=\r\nTranslateSecretKey=\r\n"));
    QVERIFY(!bytes.contains("s3cret"));
}

void tst_SettingsMigrations::clearAllMigration_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("saves");
    QTest::newRow("already migrated, nothing to remove") << u"True"_qs << false;
    QTest::newRow("line says false") << u"False"_qs << true;
    QTest::newRow("line unreadable") << u"later"_qs << true;
}

void tst_SettingsMigrations::clearAllMigration()
{
    QFETCH(QString, value);
    QFETCH(bool, saves);
    WriteSettings(
        QString(Settled).replace(u"ClearAllAnnotationsMigrated=True"_qs, u"ClearAllAnnotationsMigrated="_qs + value));
    const LoadOutcome outcome = LoadAndWatch();
    QCOMPARE(outcome.Rewrote, saves);
    QVERIFY(outcome.Settings->ClearAllAnnotationsMigrated);

    // A clear-all cell in memory is taken out.
    AppSettings settings;
    settings.ToolbarLayout = u"brush,ClearAll,undo"_qs;
    const LogWatch log;
    QVERIFY(settings.MigrateClearAllCell());
    QCOMPARE(settings.ToolbarLayout, u"brush,undo"_qs);
    QCOMPARE(SettingsInfo(log).size(), 1);
}

void tst_SettingsMigrations::crosshairMode_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("crosshair");
    QTest::newRow("missing: copies the guideline mode") << u"GuidelineMode=始终\r\n"_qs << u"始终显示"_qs;
    QTest::newRow("present: kept") << u"CrosshairMode=关闭\r\nGuidelineMode=Always\r\n"_qs << u"关闭"_qs;
    QTest::newRow("present but unknown: normalised") << u"CrosshairMode=bogus\r\n"_qs << u"开启"_qs;
}

void tst_SettingsMigrations::crosshairMode()
{
    QFETCH(QString, lines);
    QFETCH(QString, crosshair);
    WriteSettings(Header + u"ToolbarMigrated=1\r\nWatermarkMigrated=1\r\nRecMigrated=1\r\n"_qs + lines);
    const LoadOutcome outcome = LoadAndWatch();
    QCOMPARE(outcome.Settings->CrosshairMode, crosshair);
    // Unreadable marks still count as present: nothing was inserted.
    QVERIFY(!outcome.Settings->ToolbarMigrated);
}

void tst_SettingsMigrations::longScrollLayout_data()
{
    const QString old = u"axis,autoscroll,|,trim,quicksave,saveas,cancel,finish"_qs;
    const QString current = u"axis,autoscroll,|,trim,sticker,quicksave,saveas,cancel,finish"_qs;
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("layout");
    QTest::newRow("old layout, flag false: replaced")
        << u"LongScrollToolbarLayout="_qs + old + u"\r\nLongScrollStickerMigrated=False\r\n"_qs << current;
    QTest::newRow("old layout line alone sets the flag")
        << u"LongScrollStickerMigrated=False\r\nLongScrollToolbarLayout="_qs + old + u"\r\n"_qs << old;
    QTest::newRow("groups keep the old layout") << u"LongScrollToolbarLayout="_qs + old +
                                                       u"\r\nLongScrollToolbarGroups=[trim+axis]\r\n"
                                                       u"LongScrollStickerMigrated=False\r\n"_qs
                                                << old;
}

void tst_SettingsMigrations::longScrollLayout()
{
    QFETCH(QString, lines);
    QFETCH(QString, layout);
    WriteSettings(Settled + lines);
    const auto settings = AppSettings::Load();
    QCOMPARE(settings->LongScrollToolbarLayout, layout);
    QVERIFY(settings->LongScrollStickerMigrated);
}

void tst_SettingsMigrations::effectiveApiConfig_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("expectedId");
    QTest::newRow("model of the second profile") << u"CLAUDE-X"_qs << u"b"_qs;
    QTest::newRow("default model") << u"gpt-a"_qs << u"a"_qs;
    QTest::newRow("model only in a disabled profile: the active one") << u"off-model"_qs << u"b"_qs;
    QTest::newRow("blank model: the active one") << u"  "_qs << u"b"_qs;
}

void tst_SettingsMigrations::effectiveApiConfig()
{
    QFETCH(QString, model);
    QFETCH(QString, expectedId);
    AppSettings settings;
    AiApiConfig a;
    a.Id = u"a"_qs;
    a.DefaultModel = u"gpt-a"_qs;
    AiApiConfig b;
    b.Id = u"B"_qs;
    b.CustomModels = {u"claude-x"_qs};
    AiApiConfig off;
    off.Id = u"off"_qs;
    off.IsEnabled = false;
    off.DefaultModel = u"off-model"_qs;
    settings.AiConfigs = {a, b, off};
    settings.AiActiveConfigId = u"b"_qs;
    const auto config = settings.GetEffectiveApiConfig(model);
    QVERIFY(config.has_value());
    QCOMPARE(config->Id.toLower(), expectedId);

    settings.AiActiveConfigId = u"gone"_qs;
    QCOMPARE(settings.GetEffectiveApiConfig()->Id, u"a"_qs);
    for (AiApiConfig& each : settings.AiConfigs)
        each.IsEnabled = false;
    QVERIFY(!settings.GetEffectiveApiConfig(model).has_value());
}

void tst_SettingsMigrations::defaultAiEntriesFromLegacyFields()
{
    AppSettings settings;
    settings.AiProtocol = u" "_qs;
    settings.AiApiKey = u"sk-1"_qs;
    settings.AiModel = u"gpt-legacy"_qs;
    settings.AiCustomPrompt = u""_qs;
    settings.EnsureDefaultAiConfigs();
    QCOMPARE(settings.AiConfigs.size(), 1);
    const AiApiConfig& config = settings.AiConfigs[0];
    QCOMPARE(config.Id, u"default"_qs);
    QCOMPARE(config.Name, u"默认配置"_qs);
    QCOMPARE(config.Protocol, u"OpenAI"_qs);
    QCOMPARE(config.ApiKey, u"sk-1"_qs);
    QCOMPARE(config.CustomModels, QStringList{u"gpt-legacy"_qs});
    QCOMPARE(config.CachedModels, QStringList{u"gpt-legacy"_qs});
    QCOMPARE(settings.AiActiveConfigId, u"default"_qs);

    QCOMPARE(settings.GetDefaultAiPrompt(), AppSettings::BuiltinImagePrompt());
    QCOMPARE(settings.AiPromptPresets[0].Id, u"default-prompt"_qs);
    settings.AiPromptPresets[0].IsDefault = false;
    settings.AiPromptPresets.append(Ostrane::Core::AiPromptPreset());
    settings.AiPromptPresets[0].Content = u"mine"_qs;
    QCOMPARE(settings.GetDefaultAiPrompt(), u"mine"_qs); // the first preset becomes the default again

    settings.AiApiKey = u"dp:AAAA"_qs;
    QCOMPARE(settings.GetEffectiveApiKey(), QString());
    settings.AiApiKey = u"dp"_qs;
    QCOMPARE(settings.GetEffectiveApiKey(), u"dp"_qs);
}

void tst_SettingsMigrations::translationConfig()
{
    AppSettings settings;
    settings.TranslateProvider = u"百度"_qs;
    settings.BaiduAppId = u"id"_qs;
    settings.BaiduSecretKey = u"key"_qs;
    settings.YoudaoAppId = u"other"_qs;
    settings.TranslateTargetLanguage = u" "_qs;
    settings.TranslateMode = u"图片到图片"_qs;
    auto config = settings.ToTranslationConfig();
    QCOMPARE(config.Provider, TranslationProvider::Baidu);
    QCOMPARE(config.AppId, u"id"_qs);
    QCOMPARE(config.SecretKey, u"key"_qs);
    QCOMPARE(config.SourceLanguage, u"auto"_qs);
    QCOMPARE(config.TargetLanguage, u"zh"_qs);
    QCOMPARE(config.SecondaryTargetLanguage, u"en"_qs);
    QVERIFY(config.ImageToImage);
    QCOMPARE(config.TimeoutMs, 30000);
    QVERIFY(config.IsValid());

    settings.TranslateProvider = u"Youdao"_qs;
    config = settings.ToTranslationConfig();
    QCOMPARE(config.AppId, u"other"_qs);
    QVERIFY(!config.IsValid()); // no Youdao secret
    settings.TranslateProvider = u"BilibiliIndex"_qs;
    config = settings.ToTranslationConfig();
    QVERIFY(config.AppId.isEmpty());
    QVERIFY(config.IsValid());
    settings.TranslateProvider = u"None"_qs;
    QVERIFY(!settings.ToTranslationConfig().IsValid());
}

void tst_SettingsMigrations::mattingAndRecordingFolders()
{
    AppSettings settings;
    QCOMPARE(settings.GetMattingModelType(), MattingModelType::General);
    QCOMPARE(settings.GetMattingResultDestination(), MattingResultDestination::ClipboardAndSticker);
    settings.MattingDefaultModel = u"人像"_qs;
    settings.MattingResultDestination = u"贴图"_qs;
    QCOMPARE(settings.GetMattingModelType(), MattingModelType::Portrait);
    QCOMPARE(settings.GetMattingResultDestination(), MattingResultDestination::Sticker);

    const QString fallback = QDir::homePath() + u"/Videos/Tamrix 录屏"_qs;
    const QString folder = m_dir->filePath(u"recordings"_qs);
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(AppSettings::ResolveRecordSaveDir(folder), folder);
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(AppSettings::ResolveRecordSaveDir(folder), fallback);
    QCOMPARE(AppSettings::ResolveRecordSaveDir(u" "_qs), fallback);
    QVERIFY(!QFileInfo::exists(fallback)); // not created here
}

QTEST_GUILESS_MAIN(tst_SettingsMigrations)
#include "tst_SettingsMigrations.moc"
