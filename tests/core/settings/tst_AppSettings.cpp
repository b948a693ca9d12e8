#include "core/settings/AppSettings.h"
#include "core/settings/SecretProtector.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <thread>

using Ostrane::Core::AppSettings;
using Ostrane::Core::SecretProtector;
using Tamrix::Test::LogWatch;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

unsigned ModeOf(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

// Lines after which a load has nothing left to migrate, so it writes nothing.
const QByteArray Settled =
    "# Tamrix settings\r\nCrosshairMode=开启\r\nToolbarMigrated=True\r\nWatermarkMigrated=True\r\n"
    "RecMigrated=True\r\nClearAllAnnotationsMigrated=True\r\nLongScrollStickerMigrated=True\r\n"
    "TranslateProviderDefaultVersion=1\r\n";

// Settings whose saved file a load leaves as it is.
AppSettings SettledSettings()
{
    AppSettings settings;
    settings.ClearAllAnnotationsMigrated = true;
    settings.LongScrollStickerMigrated = true;
    settings.EnsureDefaultAiConfigs();
    settings.EnsureDefaultAiPrompts();
    return settings;
}

const QString UnreadableSecretsLine = u"AppSettings: 已清除 Beta 通道遗留 dp: 密文（机器绑定密钥，已不可解密）。"_qs;

} // namespace

class tst_AppSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshLoadWritesFilePrivately();
    void saveMakesWiderFileAndFolderPrivate_data();
    void saveMakesWiderFileAndFolderPrivate();
    void saveWithNothingChangedLeavesTheFile();
    void readingRules_data();
    void readingRules();
    void encodingsAndLineEnds_data();
    void encodingsAndLineEnds();
    void readingTheSameFileAgain();
    void eachReadingReportsWhatItCannotTake();
    void listIndexes_data();
    void listIndexes();
    void listsRoundTrip();
    void secretsNeverInTheClearAndStable();
    void plainSecretProtectedAtNextSave();
    void plainSecretThatLooksProtectedIsProtected_data();
    void plainSecretThatLooksProtectedIsProtected();
    void foreignSecretReadsEmptyAndLeavesTheFile();
    void unreadableKeyKeepsSecrets();
    void failedReadNeverSaves_data();
    void failedReadNeverSaves();
    void fileWithoutSettingsIsKeptAside_data();
    void fileWithoutSettingsIsKeptAside();
    void repairedValueIsNamed();
    void failedSaveIsReported();
    void saveUpdatesCurrentInPlace();
    void saveOnWorkerThreadReachesCurrentOnUiThread();
    void reloadAndReloadInPlace();
    void syncRunAsAdmin();
    void concurrentReaderWhileSaving();

private:
    QString SettingsFile() const { return AppSettings::SettingsPath(); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_AppSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>(Tamrix::Test::ScratchPath(u"settings-XXXXXX"_qs));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(u"config"_qs)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(u"data"_qs)));
    AppSettings::ResetCurrentForTesting();
}

void tst_AppSettings::freshLoadWritesFilePrivately()
{
    QVERIFY(AppSettings::SettingsDirectory().endsWith(u"/config/Tamrix"_qs));
    const auto settings = AppSettings::Load();
    const QByteArray bytes = ReadBytes(SettingsFile());
    QVERIFY(bytes.startsWith("# Tamrix settings\r\n"));
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QVERIFY(bytes.contains("\r\nJpegQuality=92\r\n"));
    QCOMPARE(ModeOf(SettingsFile()), 0600u);
    QCOMPARE(ModeOf(AppSettings::SettingsDirectory()), 0700u);
    QVERIFY(!QFileInfo::exists(SettingsFile() + u".new"_qs));
    // No secret yet, so no key either.
    QVERIFY(!QFileInfo::exists(SecretProtector::DefaultKeyPath()));
    QCOMPARE(AppSettings::Current(), settings);
}

void tst_AppSettings::saveMakesWiderFileAndFolderPrivate_data()
{
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<uint>("folderMode");
    QTest::newRow("readable by all") << 0644u << 0755u;
    QTest::newRow("group may write") << 0660u << 0770u;
    QTest::newRow("already private") << 0600u << 0700u;
}

void tst_AppSettings::saveMakesWiderFileAndFolderPrivate()
{
    QFETCH(uint, fileMode);
    QFETCH(uint, folderMode);
    WriteBytes(SettingsFile(), Settled);
    QVERIFY(::chmod(QFile::encodeName(SettingsFile()).constData(), fileMode) == 0);
    QVERIFY(::chmod(QFile::encodeName(AppSettings::SettingsDirectory()).constData(), folderMode) == 0);
    const auto settings = AppSettings::Load();
    settings->WebDavPassword = u"hunter2"_qs;
    QVERIFY(settings->Save());
    QCOMPARE(ModeOf(SettingsFile()), 0600u);
    QCOMPARE(ModeOf(AppSettings::SettingsDirectory()), 0700u);
}

void tst_AppSettings::saveWithNothingChangedLeavesTheFile()
{
    const auto inode = [this] {
        struct stat info
        {};
        return ::stat(QFile::encodeName(SettingsFile()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const auto settings = AppSettings::Load();
    settings->WebDavPassword = u"hunter2"_qs;
    QVERIFY(settings->Save());
    const QByteArray saved = ReadBytes(SettingsFile());
    const ino_t first = inode();
    // The same bytes: no new file takes its place.
    QVERIFY(settings->Save());
    QCOMPARE(inode(), first);
    // A change, a file edited meanwhile or a wider mode: written again.
    settings->JpegQuality = 50;
    QVERIFY(settings->Save());
    QVERIFY(inode() != first);
    QVERIFY(ReadBytes(SettingsFile()).contains("JpegQuality=50"));
    WriteBytes(SettingsFile(), saved);
    QVERIFY(settings->Save());
    QVERIFY(ReadBytes(SettingsFile()).contains("JpegQuality=50"));
    const ino_t rewritten = inode();
    QVERIFY(::chmod(QFile::encodeName(SettingsFile()).constData(), 0644) == 0);
    QVERIFY(settings->Save());
    QVERIFY(inode() != rewritten);
    QCOMPARE(ModeOf(SettingsFile()), 0600u);
}

void tst_AppSettings::readingRules_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("jpegQuality");
    QTest::addColumn<bool>("runAsAdmin");
    QTest::addColumn<QString>("watermark");
    QTest::newRow("blanks, lower-case key, clamp")
        << QByteArray("   jpegquality  =  150   \r\n") << 100 << false << QString();
    QTest::newRow("skipped lines") << QByteArray("=RunAsAdmin\r\nRunAsAdmin\r\n  # RunAsAdmin=True\r\n\r\n") << 92
                                   << false << QString();
    QTest::newRow("later line wins") << QByteArray("WatermarkText=a\r\nRUNASADMIN=true\r\nwatermarktext=b\r\n") << 92
                                     << true << u"b"_qs;
    QTest::newRow("unreadable value keeps the earlier one")
        << QByteArray("JpegQuality=50\r\nJpegQuality=abc\r\nRunAsAdmin=yes\r\n") << 50 << false << QString();
    QTest::newRow("value keeps inner '='") << QByteArray("WatermarkText= a=b \r\n") << 92 << false << u"a=b"_qs;
    QTest::newRow("unknown keys ignored")
        << QByteArray("NoSuchKey=1\r\nAiConfigsCount=5\r\n") << 92 << false << QString();
}

void tst_AppSettings::readingRules()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, jpegQuality);
    QFETCH(bool, runAsAdmin);
    QFETCH(QString, watermark);
    WriteBytes(SettingsFile(), "# Tamrix settings\r\n" + lines);
    const auto settings = AppSettings::Load();
    QCOMPARE(settings->JpegQuality, jpegQuality);
    QCOMPARE(settings->RunAsAdmin, runAsAdmin);
    QCOMPARE(settings->WatermarkText.isEmpty() ? QString() : settings->WatermarkText, watermark);
}

void tst_AppSettings::encodingsAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = u"# Tamrix settings\nWatermarkText=配置\nJpegQuality=70\n"_qs;
    QTest::newRow("UTF-8 with BOM, LF") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("bare CR") << QString(text).replace(u'\n', u'\r').toUtf8();
    QTest::newRow("a line opening with a byte-order mark")
        << QString(text).replace(u"\nWatermarkText"_qs, u"\n\uFEFFWatermarkText"_qs).toUtf8();
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QTest::newRow("UTF-16 with BOM") << utf16;
}

void tst_AppSettings::encodingsAndLineEnds()
{
    QFETCH(QByteArray, bytes);
    WriteBytes(SettingsFile(), bytes);
    const auto settings = AppSettings::Load();
    QCOMPARE(settings->WatermarkText, u"配置"_qs);
    QCOMPARE(settings->JpegQuality, 70);
    // The writer always gives UTF-8 without BOM and CR LF.
    QVERIFY(settings->Save());
    const QByteArray written = ReadBytes(SettingsFile());
    QVERIFY(written.startsWith("# Tamrix settings\r\n"));
    QVERIFY(written.contains(u"\r\nWatermarkText=配置\r\n"_qs.toUtf8()));
}

// Each reading gives an instance of its own with the file's values, and a
// file changed in place, to the same size, is read anew.
void tst_AppSettings::readingTheSameFileAgain()
{
    AppSettings saved = SettledSettings();
    saved.JpegQuality = 50;
    QVERIFY(saved.Save());
    const auto first = AppSettings::Load();
    QCOMPARE(first->JpegQuality, 50);
    first->JpegQuality = 10;
    first->AiConfigs.first().Name = u"changed"_qs;
    const auto second = AppSettings::Load();
    QVERIFY(second != first);
    QCOMPARE(second->JpegQuality, 50);
    QCOMPARE(second->AiConfigs.first().Name, saved.AiConfigs.first().Name);

    QByteArray bytes = ReadBytes(SettingsFile());
    QVERIFY(bytes.contains("\r\nJpegQuality=50\r\n"));
    bytes.replace("\r\nJpegQuality=50\r\n", "\r\nJpegQuality=60\r\n");
    WriteBytes(SettingsFile(), bytes);
    QCOMPARE(AppSettings::Load()->JpegQuality, 60);
    QCOMPARE(AppSettings::Load()->JpegQuality, 60);
}

void tst_AppSettings::eachReadingReportsWhatItCannotTake()
{
    WriteBytes(SettingsFile(), Settled + "GuidelineMode=Sideways\r\n");
    QStringList first;
    for (int reading = 0; reading < 2; ++reading) {
        const LogWatch log;
        QCOMPARE(AppSettings::Load()->GuidelineMode, u"开启"_qs);
        const QStringList warnings = log.Messages(u"WARN"_qs);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains(u"Sideways"_qs));
        if (reading == 1)
            QCOMPARE(warnings, first);
        first = warnings;
    }
}

void tst_AppSettings::listIndexes_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("profiles");
    QTest::addColumn<int>("prompts"); // a load adds the default entry to an empty list
    QTest::newRow("index 2 makes three") << QByteArray("AiProfile_2_Name=Third\r\n") << 3 << 1;
    QTest::newRow("negative index") << QByteArray("AiProfile_-1_Name=x\r\n") << 1 << 1;
    QTest::newRow("not a number") << QByteArray("AiProfile_x_Name=x\r\nAiPrompt__Name=x\r\n") << 1 << 1;
    QTest::newRow("too few parts") << QByteArray("AiProfile_1\r\n") << 1 << 1;
    QTest::newRow("index above 255 is ignored")
        << QByteArray("AiProfile_256_Name=x\r\nAiPrompt_2147483647_Id=y\r\n") << 1 << 1;
    QTest::newRow("index 255 is the last") << QByteArray("AiPrompt_255_Name=x\r\n") << 1 << 256;
    QTest::newRow("count keys do not decide")
        << QByteArray("AiConfigsCount=9\r\naiprofile_0_name=x\r\nAiPromptPresetsCount=4\r\n") << 1 << 1;
}

void tst_AppSettings::listIndexes()
{
    QFETCH(QByteArray, lines);
    QFETCH(int, profiles);
    QFETCH(int, prompts);
    WriteBytes(SettingsFile(), "# Tamrix settings\r\n" + lines);
    const auto settings = AppSettings::Load();
    QCOMPARE(settings->AiConfigs.size(), profiles);
    QCOMPARE(settings->AiPromptPresets.size(), prompts);
    if (profiles == 3) {
        static const QRegularExpression guid(u"^[0-9a-f]{32}$"_qs);
        QCOMPARE(settings->AiConfigs[0].Name, u"默认 API"_qs);
        QVERIFY(guid.match(settings->AiConfigs[0].Id).hasMatch());
        QVERIFY(settings->AiConfigs[0].Id != settings->AiConfigs[1].Id);
        QCOMPARE(settings->AiConfigs[2].Name, u"Third"_qs);
    }
}

void tst_AppSettings::listsRoundTrip()
{
    AppSettings settings = SettledSettings();
    Ostrane::Core::AiApiConfig profile;
    profile.Name = u"本地"_qs;
    profile.IsEnabled = false;
    profile.Protocol = u"Anthropic"_qs;
    profile.ApiKey = u"sk-profile"_qs;
    profile.DefaultModel = u"m1"_qs;
    profile.CustomModels = {u"m1"_qs, u"m2"_qs};
    settings.AiConfigs = {profile};
    Ostrane::Core::AiPromptPreset preset;
    preset.Content = u"a\\b\r\nc\\nd\n"_qs;
    preset.IsDefault = true;
    settings.AiPromptPresets = {preset};
    QVERIFY(settings.Save());

    const auto loaded = AppSettings::Load();
    QCOMPARE(loaded->AiConfigs.size(), 1);
    const auto& read = loaded->AiConfigs[0];
    QCOMPARE(read.Id, profile.Id);
    QCOMPARE(read.Name, profile.Name);
    QCOMPARE(read.IsEnabled, false);
    QCOMPARE(read.Protocol, profile.Protocol);
    QCOMPARE(read.BaseUrl, profile.BaseUrl);
    QCOMPARE(read.ApiKey, profile.ApiKey);
    QCOMPARE(read.CustomModels, profile.CustomModels);
    QCOMPARE(read.CachedModels, profile.CustomModels); // the load fills the cache from the custom list
    QCOMPARE(loaded->AiPromptPresets.size(), 1);
    QCOMPARE(loaded->AiPromptPresets[0].Content, preset.Content);
    QCOMPARE(loaded->AiPromptPresets[0].IsDefault, true);
}

void tst_AppSettings::secretsNeverInTheClearAndStable()
{
    AppSettings settings = SettledSettings();
    settings.AiApiKey = u"sk-legacy-123"_qs;
    settings.BaiduSecretKey = u"baidu-密钥"_qs;
    settings.WebDavPassword = u"hunter2"_qs;
    settings.GoogleDriveRefreshToken = u"1//refresh"_qs;
    Ostrane::Core::AiApiConfig profile;
    profile.ApiKey = u"sk-profile-456"_qs;
    settings.AiConfigs = {profile};
    settings.AiActiveConfigId = profile.Id;
    QVERIFY(settings.Save());
    const QByteArray first = ReadBytes(SettingsFile());
    for (const char* secret : {"sk-legacy-123", "baidu", "hunter2", "1//refresh", "sk-profile-456"})
        QVERIFY2(!first.contains(secret), secret);
    QVERIFY(first.contains("\r\nAiApiKey=dp:"));
    QVERIFY(first.contains("\r\nAiProfile_0_ApiKey=dp:"));
    QVERIFY(first.contains("\r\nYoudaoSecretKey=\r\n"));
    QCOMPARE(ModeOf(SecretProtector::DefaultKeyPath()), 0600u);

    QVERIFY(settings.Save());
    QCOMPARE(ReadBytes(SettingsFile()), first);

    // A loaded copy writes the very same protected texts again.
    const auto loaded = AppSettings::Load();
    QCOMPARE(loaded->AiApiKey, settings.AiApiKey);
    QCOMPARE(loaded->BaiduSecretKey, settings.BaiduSecretKey);
    QCOMPARE(loaded->WebDavPassword, settings.WebDavPassword);
    QCOMPARE(loaded->AiConfigs[0].ApiKey, profile.ApiKey);
    QVERIFY(loaded->Save());
    QCOMPARE(ReadBytes(SettingsFile()), first);

    // Only the changed secret gets a new text.
    loaded->WebDavPassword = u"hunter3"_qs;
    QVERIFY(loaded->Save());
    const QByteArray changed = ReadBytes(SettingsFile());
    const auto lineOf = [](const QByteArray& bytes, const QByteArray& key) {
        const QByteArray marker = QByteArray("\r\n") + key + QByteArray("=");
        const qsizetype start = bytes.indexOf(marker);
        return bytes.mid(start, bytes.indexOf("\r\n", start + 2) - start);
    };
    QVERIFY(lineOf(changed, "WebDavPassword") != lineOf(first, "WebDavPassword"));
    QCOMPARE(lineOf(changed, "AiApiKey"), lineOf(first, "AiApiKey"));
}

void tst_AppSettings::plainSecretProtectedAtNextSave()
{
    WriteBytes(SettingsFile(), "# Tamrix settings\r\nAiApiKey=  sk-plain-old \r\nAiProfile_0_ApiKey=sk-p\r\n");
    const auto settings = AppSettings::Load();
    QCOMPARE(settings->AiApiKey, u"sk-plain-old"_qs);
    QCOMPARE(settings->AiConfigs[0].ApiKey, u"sk-p"_qs);
    QVERIFY(settings->Save());
    const QByteArray bytes = ReadBytes(SettingsFile());
    QVERIFY(!bytes.contains("sk-plain-old"));
    QVERIFY(!bytes.contains("sk-p\r\n"));
    QCOMPARE(AppSettings::Load()->AiApiKey, u"sk-plain-old"_qs);
}

// Only a whole protected text is written as it stands; a password that merely
// starts like one is protected as any other.
void tst_AppSettings::plainSecretThatLooksProtectedIsProtected_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("prefix and a word") << u"dp:hunter2"_qs;
    QTest::newRow("prefix alone") << u"dp:"_qs;
    QTest::newRow("base64 too short for a blob") << u"dp:AQID"_qs;
    const QByteArray otherVersion = QByteArray(1, '\x02') + QByteArray(40, '\x07');
    QTest::newRow("blob of another version") << u"dp:"_qs + QString::fromLatin1(otherVersion.toBase64());
}

void tst_AppSettings::plainSecretThatLooksProtectedIsProtected()
{
    QFETCH(QString, plain);
    AppSettings settings = SettledSettings();
    settings.WebDavPassword = plain;
    QVERIFY(settings.Save());
    const QByteArray bytes = ReadBytes(SettingsFile());
    QVERIFY(!bytes.contains(QByteArray("\r\nWebDavPassword=" + plain.toUtf8() + "\r\n")));
    QVERIFY(bytes.contains("\r\nWebDavPassword=dp:"));
    QCOMPARE(AppSettings::Load()->WebDavPassword, plain);
}

void tst_AppSettings::foreignSecretReadsEmptyAndLeavesTheFile()
{
    const QString foreign = SecretProtector(m_dir->filePath(u"elsewhere/secret.key"_qs)).Protect(u"theirs"_qs);
    SecretProtector().Protect(u"makes this user's key"_qs);
    const QString text = u"# Tamrix settings\r\nWebDavPassword="_qs + foreign + u"\r\nAiProfile_0_ApiKey="_qs +
                         foreign + u"\r\nJpegQuality=61\r\n"_qs;
    WriteBytes(SettingsFile(), text.toUtf8());
    const LogWatch log;
    const auto settings = AppSettings::Load();
    QCOMPARE(settings->WebDavPassword, QString());
    QCOMPARE(settings->AiConfigs[0].ApiKey, QString());
    QCOMPARE(log.Messages(u"INFO"_qs).count(UnreadableSecretsLine), 1);
    const QByteArray bytes = ReadBytes(SettingsFile());
    QVERIFY(!bytes.contains(foreign.toUtf8()));
    QVERIFY(bytes.contains("\r\nWebDavPassword=\r\n"));
    QVERIFY(bytes.contains("\r\nJpegQuality=61\r\n"));

    // Removed once: the next load has nothing to report.
    const LogWatch again;
    AppSettings::Load();
    QVERIFY(!again.Messages(u"INFO"_qs).contains(UnreadableSecretsLine));
}

void tst_AppSettings::unreadableKeyKeepsSecrets()
{
    AppSettings settings = SettledSettings();
    settings.WebDavPassword = u"hunter2"_qs;
    Ostrane::Core::AiApiConfig profile;
    profile.ApiKey = u"sk-profile"_qs;
    settings.AiConfigs = {profile};
    settings.AiActiveConfigId = profile.Id;
    QVERIFY(settings.Save());
    const QByteArray saved = ReadBytes(SettingsFile());

    const QString key = SecretProtector::DefaultKeyPath();
    QVERIFY(QFile::rename(key, key + u".away"_qs));
    QVERIFY(QDir().mkpath(key)); // the key exists but cannot be read
    const LogWatch log;
    const auto blocked = AppSettings::Load();
    QCOMPARE(log.Messages(u"WARN"_qs).size(), 1);
    QVERIFY(!log.Messages(u"INFO"_qs).contains(UnreadableSecretsLine));
    QVERIFY(blocked->WebDavPassword.startsWith(u"dp:"_qs));
    QCOMPARE(blocked->AiConfigs[0].GetEffectiveApiKey(), QString());
    QCOMPARE(ReadBytes(SettingsFile()), saved);
    // Saving meanwhile keeps the protected texts as they were.
    blocked->JpegQuality = 40;
    QVERIFY(blocked->Save());
    QCOMPARE(ReadBytes(SettingsFile()), QByteArray(saved).replace("JpegQuality=92", "JpegQuality=40"));
    // A new secret cannot be protected now: the save fails instead of writing it in the clear.
    blocked->GoogleDriveAccessToken = u"ya29.token"_qs;
    QVERIFY(!blocked->Save());
    QVERIFY(!ReadBytes(SettingsFile()).contains("ya29"));

    QVERIFY(QDir(key).removeRecursively());
    QVERIFY(QFile::rename(key + u".away"_qs, key));
    const auto restored = AppSettings::Load();
    QCOMPARE(restored->WebDavPassword, u"hunter2"_qs);
    QCOMPARE(restored->AiConfigs[0].ApiKey, u"sk-profile"_qs);
}

void tst_AppSettings::failedReadNeverSaves_data()
{
    QTest::addColumn<bool>("symlinkLoop");
    QTest::newRow("a folder in its place") << false;
    QTest::newRow("a link that loops") << true;
}

void tst_AppSettings::failedReadNeverSaves()
{
    QFETCH(bool, symlinkLoop);
    // A settings file that exists but cannot be read.
    QVERIFY(QDir().mkpath(symlinkLoop ? AppSettings::SettingsDirectory() : SettingsFile()));
    if (symlinkLoop)
        QVERIFY(QFile::link(SettingsFile(), SettingsFile()));
    const LogWatch log;
    const auto settings = AppSettings::Load();
    QVERIFY(log.Messages(u"ERROR"_qs).constFirst().startsWith(u"Failed to load settings."_qs));
    QCOMPARE(settings->JpegQuality, 92);
    QCOMPARE(QFileInfo(SettingsFile()).isDir(), !symlinkLoop);
    QCOMPARE(QFileInfo(SettingsFile()).isSymLink(), symlinkLoop);
    QVERIFY(!QFileInfo::exists(SettingsFile() + u".new"_qs));
    // What can be linked is kept aside, so no later save can take it away.
    if (symlinkLoop)
        QVERIFY(QFileInfo(SettingsFile() + u".unreadable"_qs).isSymLink());
}

namespace {

// Reproducible bytes of every value, '=' and line ends among them.
QByteArray Garbage(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace

void tst_AppSettings::fileWithoutSettingsIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("warning"); // empty: read as usual

    QTest::newRow("binary garbage") << Garbage(8192) << u"AppSettings: 设置文件中没有可识别的设置项"_qs;
    QTest::newRow("only unknown keys") << QByteArray("Colour=blue\r\nSize=3\r\n")
                                       << u"AppSettings: 设置文件中没有可识别的设置项"_qs;
    QTest::newRow("over 16 MiB, settings first") << QByteArray("JpegQuality=70\r\n") + QByteArray(16 * 1024 * 1024, 'x')
                                                 << u"AppSettings: 设置文件过大（16777232 字节，上限 16 MiB）"_qs;
    QTest::newRow("comments only") << QByteArray("# Tamrix settings\r\n\r\n# nothing\r\n") << QString();
    QTest::newRow("one setting among garbage") << Garbage(4096) + "\r\nJpegQuality=70\r\n" + Garbage(4096) << QString();
}

void tst_AppSettings::fileWithoutSettingsIsKeptAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, warning);
    WriteBytes(SettingsFile(), bytes);
    const QString aside = SettingsFile() + u".unreadable"_qs;

    const LogWatch log;
    const auto settings = AppSettings::Load();
    if (warning.isEmpty()) {
        QVERIFY(!QFileInfo::exists(aside));
        QVERIFY(log.Messages(u"WARN"_qs).isEmpty());
        return;
    }
    QVERIFY2(log.Contains(u"WARN"_qs, warning), qPrintable(log.Lines().join(u'\n')));
    QCOMPARE(settings->JpegQuality, 92);
    QVERIFY(ReadBytes(SettingsFile()) == bytes); // nothing written over it
    QVERIFY(ReadBytes(aside) == bytes);

    // The same file again: judged once, not read or reported anew.
    const LogWatch again;
    QCOMPARE(AppSettings::Load()->JpegQuality, 92);
    QCOMPARE(again.Messages(u"WARN"_qs), QStringList());

    // A later save writes settings; the user's file stays aside.
    QVERIFY(settings->Save());
    QVERIFY(ReadBytes(SettingsFile()).startsWith("# Tamrix settings\r\n"));
    QVERIFY(ReadBytes(aside) == bytes);
}

void tst_AppSettings::repairedValueIsNamed()
{
    WriteBytes(SettingsFile(), Settled + "SaveDirectory=/pictures/caf\xC3 shots\r\nWatermarkText=caf\xC3\xA9\r\n");
    const LogWatch log;
    const auto settings = AppSettings::Load();
    QCOMPARE(settings->SaveDirectory, u"/pictures/caf\uFFFD shots"_qs);
    QCOMPARE(settings->WatermarkText, u"café"_qs);
    QCOMPARE(log.Messages(u"WARN"_qs),
             QStringList{u"AppSettings: 设置项 SaveDirectory 的值含无效的 UTF-8 字节，已替换为 U+FFFD"_qs});
}

void tst_AppSettings::failedSaveIsReported()
{
    const auto current = AppSettings::Current();
    AppSettings other;
    other.JpegQuality = 10;
    QVERIFY(QDir(AppSettings::SettingsDirectory()).removeRecursively());
    WriteBytes(AppSettings::SettingsDirectory(), "a file where the folder belongs");
    const LogWatch log;
    QVERIFY(!other.Save());
    QVERIFY(log.Messages(u"ERROR"_qs).constFirst().startsWith(u"Failed to save settings."_qs));
    QCOMPARE(current->JpegQuality, 92);
}

void tst_AppSettings::saveUpdatesCurrentInPlace()
{
    const auto current = AppSettings::Current();
    const auto copy = AppSettings::Load();
    QVERIFY(copy != current);
    copy->JpegQuality = 55;
    copy->AiApiKey = u"sk-shared"_qs;
    QVERIFY(copy->Save());
    QCOMPARE(AppSettings::Current(), current);
    QCOMPARE(current->JpegQuality, 55);
    QCOMPARE(current->AiApiKey, u"sk-shared"_qs);
    // Current took the protected text too: its own save changes no byte.
    const QByteArray bytes = ReadBytes(SettingsFile());
    QVERIFY(current->Save());
    QCOMPARE(ReadBytes(SettingsFile()), bytes);
}

void tst_AppSettings::saveOnWorkerThreadReachesCurrentOnUiThread()
{
    const auto current = AppSettings::Current();
    std::thread worker([] {
        const auto copy = AppSettings::Load();
        copy->JpegQuality = 33;
        copy->Save();
    });
    worker.join();
    QCOMPARE(current->JpegQuality, 92); // never touched off the UI thread
    QCoreApplication::processEvents();
    QCOMPARE(current->JpegQuality, 33);
}

void tst_AppSettings::reloadAndReloadInPlace()
{
    const auto current = AppSettings::Current();
    WriteBytes(SettingsFile(), Settled + "JpegQuality=10\r\n");
    QCOMPARE(AppSettings::ReloadInPlace(), current);
    QCOMPARE(current->JpegQuality, 10);
    WriteBytes(SettingsFile(), Settled + "JpegQuality=20\r\n");
    const auto replaced = AppSettings::Reload();
    QVERIFY(replaced != current);
    QCOMPARE(AppSettings::Current(), replaced);
    QCOMPARE(replaced->JpegQuality, 20);
    QCOMPARE(current->JpegQuality, 10);
}

void tst_AppSettings::syncRunAsAdmin()
{
    AppSettings::SyncRunAsAdmin(true); // no Current yet: nothing happens
    QVERIFY(!QFileInfo::exists(SettingsFile()));
    const auto current = AppSettings::Current();
    AppSettings::SyncRunAsAdmin(true);
    QVERIFY(current->RunAsAdmin);
    QVERIFY(!ReadBytes(SettingsFile()).contains("RunAsAdmin=True")); // not saved
}

void tst_AppSettings::concurrentReaderWhileSaving()
{
    AppSettings writer = SettledSettings();
    writer.AiApiKey = u"sk-concurrent"_qs;
    Ostrane::Core::AiPromptPreset preset;
    preset.Content = QString(20000, u'长');
    writer.AiPromptPresets = {preset};
    QVERIFY(writer.Save());

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            const auto read = AppSettings::Load();
            const bool complete =
                read->AiPromptPresets.size() == 1 && read->AiPromptPresets[0].Content.size() == 20000 &&
                read->AiApiKey == u"sk-concurrent"_qs && (read->JpegQuality == 92 || read->JpegQuality == 93);
            if (!complete)
                ++torn;
        }
    });
    for (int i = 0; i < 60; ++i) {
        writer.JpegQuality = 92 + i % 2;
        QVERIFY(writer.Save());
    }
    stop = true;
    reader.join();
    QCOMPARE(torn.load(), 0);
}

QTEST_GUILESS_MAIN(tst_AppSettings)
#include "tst_AppSettings.moc"
