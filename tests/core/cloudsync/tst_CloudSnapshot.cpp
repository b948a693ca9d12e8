#include "core/cloudsync/CloudSnapshot.h"

#include "base/util/JsonTree.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/actions/ActionsStore.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SecretProtector.h"
#include "core/toolbar/BuiltinShortcutsStore.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using Ostrane::Core::ActionsStore;
using Ostrane::Core::AppSettings;
using Ostrane::Core::BuiltinShortcutsStore;
using Ostrane::Core::JsonTree;
using Ostrane::Core::OrderedJsonWriter;
using Ostrane::Core::SecretProtector;
using Ostrane::Core::CloudSync::CloudInvalidDataError;
using Ostrane::Core::CloudSync::CloudJsonFormatError;
using Ostrane::Core::CloudSync::CloudSnapshot;

using Texts = CloudSnapshot::Texts;
using Values = QMap<QString, QString>;
Q_DECLARE_METATYPE(Texts)

namespace {

const QString Actions = u"# Tamrix actions v6\n"_qs;
const QString Shortcuts = u"# Tamrix shortcuts v1\n"_qs;
const QString Presets = u"# Tamrix record presets v1\n"_qs;

Texts WithSettings(const QString& settings)
{
    return {settings, Actions, Shortcuts, Presets};
}

QString ErrorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const CloudInvalidDataError& error) {
        return QString::fromUtf8(error.what());
    }
    return u"<no error>"_qs;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString Base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Settings text in which each secret is protected as the settings store keeps it.
QString Protected(const QList<std::pair<QString, QString>>& entries)
{
    const SecretProtector protector;
    QString text = u"# Tamrix settings\r\n"_qs;
    for (const auto& [key, value] : entries) {
        const bool secret = key.endsWith(u"ApiKey"_qs, Qt::CaseInsensitive) ||
                            key.endsWith(u"SecretKey"_qs, Qt::CaseInsensitive) || key == u"WebDavPassword"_qs;
        text += key + u'=' + (secret && !value.isEmpty() ? protector.Protect(value) : value) + u"\r\n"_qs;
    }
    return text;
}

QMap<QString, QString> Opened(const QString& settingsText)
{
    QMap<QString, QString> values;
    const SecretProtector protector;
    for (const CloudSnapshot::SettingsEntry& entry : CloudSnapshot::ParseSettings(settingsText)) {
        QString value = entry.Value;
        if (SecretProtector::IsProtected(value))
            value = protector.Open(value).Text;
        values.insert(entry.Key, value);
    }
    return values;
}

} // namespace

class tst_CloudSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void equalMeaningHashesEqual_data();
    void equalMeaningHashesEqual();
    void canonicalSettingsText();
    void hashCoversTheSecretsMode();
    void secretsAreFiltered_data();
    void secretsAreFiltered();
    void refusals_data();
    void refusals();
    void missingAndHeaderOnlyFilesAgree();
    void captureOpensProtectedSecrets();
    void mergeLocal_data();
    void mergeLocal();
    void jsonRoundTrip();
    void readFailures_data();
    void readFailures();
    void readFallsBackForBlankSections();
    void readLegacyTakesMissingSectionsFromThisDevice();
    void writersKeepTheLock();

private:
    QTemporaryDir m_dir{Tamrix::Test::ScratchPath(u"snapshot-XXXXXX"_qs)};
};

void tst_CloudSnapshot::equalMeaningHashesEqual_data()
{
    QTest::addColumn<QString>("variant");
    const QString base = u"ThemeMode=暗色\nAiPromptPresetsCount=1\nStickerShadowMode=On\n"_qs;
    QTest::newRow("CR LF") << u"ThemeMode=暗色\r\nAiPromptPresetsCount=1\r\nStickerShadowMode=On\r\n"_qs;
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF) + base);
    QTest::newRow("comments and blank lines")
        << u"# Tamrix settings\n\nThemeMode=暗色\n  # note\nAiPromptPresetsCount=1\nStickerShadowMode=On"_qs;
    QTest::newRow("key case") << u"thememode=暗色\nAIPROMPTPRESETSCOUNT=1\nstickerShadowMode=On\n"_qs;
    QTest::newRow("key order") << u"StickerShadowMode=On\nAiPromptPresetsCount=1\nThemeMode=暗色\n"_qs;
    QTest::newRow("spaces around =") << u"ThemeMode = 暗色\n\tAiPromptPresetsCount=  1\nStickerShadowMode =On  \n"_qs;
    QTest::newRow("local keys") << base + u"CloudSyncProvider=webdav\nRunAsAdmin=True\nRecLastFps=30\n"_qs;
}

void tst_CloudSnapshot::equalMeaningHashesEqual()
{
    QFETCH(QString, variant);
    const QString base = u"ThemeMode=暗色\nAiPromptPresetsCount=1\nStickerShadowMode=On\n"_qs;
    const CloudSnapshot expected(WithSettings(base), true);
    const CloudSnapshot actual({variant, u"\xFEFF# Tamrix actions v6 — 动作\r\n"_qs, QString(), u"  \n"_qs}, true);
    QCOMPARE(actual.Sections(), expected.Sections());
    QCOMPARE(actual.Hash(), expected.Hash());
}

void tst_CloudSnapshot::canonicalSettingsText()
{
    const CloudSnapshot snapshot(
        WithSettings(u"AiPrompt_0_Name=默认\nAiPromptPresetsCount=1\nAiConfigsCount=0\nSaveDirectory=/home/x\n"_qs),
        true);
    // Upper-cased order: "P" (0x50) before "_" (0x5F).
    QCOMPARE(snapshot.Sections()[0], u"aiconfigscount=0\naipromptpresetscount=1\naiprompt_0_name=默认\n"_qs);
    QCOMPARE(snapshot.Sections()[1], Actions);

    // Data rows stay as written; the header loses its comment, comments go.
    const QString row = u"action\tid1\t0\t0\t0\t0\t名\t脚本\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t 1 "_qs;
    const CloudSnapshot rows({u"ThemeMode=x"_qs, u"# Tamrix actions v6 — 注释\r\n; old\r\n"_qs + row + u"\r\n\r\n"_qs,
                              u"# Tamrix shortcuts v+1\nshortcut\tcopy\t2\t67"_qs,
                              u"# Tamrix record presets v1\n[My]\nName=a=b\nFps=30\n"_qs},
                             true);
    QCOMPARE(rows.Sections()[1], u"# Tamrix actions v6\n"_qs + row + u'\n');
    QCOMPARE(rows.Sections()[2], u"# Tamrix shortcuts v1\nshortcut\tcopy\t2\t67\n"_qs);
    QCOMPARE(rows.Sections()[3], u"# Tamrix record presets v1\n[My]\nName=a=b\nFps=30\n"_qs);
}

void tst_CloudSnapshot::hashCoversTheSecretsMode()
{
    const Texts texts = WithSettings(u"ThemeMode=暗色\nAiApiKey=sk-1\n"_qs);
    const CloudSnapshot off(texts, false);
    const CloudSnapshot on(texts, true);
    QCOMPARE(off.Hash(), CloudSnapshot::Digest(u"secrets:off\nthememode=暗色\n\n\0\n"_qs + Actions + u"\n\0\n"_qs +
                                               Shortcuts + u"\n\0\n"_qs + Presets));
    QVERIFY(on.Hash() != off.Hash());
    const Texts plain = WithSettings(u"ThemeMode=暗色\n"_qs);
    QVERIFY(CloudSnapshot(plain, true).Hash() != CloudSnapshot(plain, false).Hash());
}

void tst_CloudSnapshot::secretsAreFiltered_data()
{
    QTest::addColumn<bool>("includeSecrets");
    QTest::addColumn<QString>("section");
    const QString settings = u"ThemeMode=暗色\nAiApiKey=sk-main\nAiProfile_0_ApiKey=sk-0\naiprofile_12_apikey=sk-12\n"
                             "AiProfile_0_Id=p0\nBaiduSecretKey=dp:AAAA\nYoudaoAppId=yd\n"_qs;
    QTest::newRow("secrets off") << false << u"aiprofile_0_id=p0\nthememode=暗色\n"_qs;
    QTest::newRow("secrets on") << true
                                << u"aiapikey=sk-main\naiprofile_0_apikey=sk-0\naiprofile_0_id=p0\n"
                                   "aiprofile_12_apikey=sk-12\nthememode=暗色\nyoudaoappid=yd\n"_qs;
}

void tst_CloudSnapshot::secretsAreFiltered()
{
    QFETCH(bool, includeSecrets);
    QFETCH(QString, section);
    const QString settings = u"ThemeMode=暗色\nAiApiKey=sk-main\nAiProfile_0_ApiKey=sk-0\naiprofile_12_apikey=sk-12\n"
                             "AiProfile_0_Id=p0\nBaiduSecretKey=dp:AAAA\nYoudaoAppId=yd\n"_qs;
    const CloudSnapshot snapshot(WithSettings(settings), includeSecrets);
    QCOMPARE(snapshot.Sections()[0], section);
    QCOMPARE(snapshot.IncludeSecrets(), includeSecrets);
}

void tst_CloudSnapshot::refusals_data()
{
    QTest::addColumn<Texts>("texts");
    QTest::addColumn<QString>("message");
    const QString ok = u"ThemeMode=暗色\n"_qs;
    const QString actionRow = u"action\tid1\t0\t0\t0\t0\tname\tscript\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"_qs;
    QTest::newRow("only local keys") << Texts{u"CloudSyncProvider=webdav\nWebDavUrl=x\n"_qs, {}, {}, {}}
                                     << u"配置段没有可同步的设置，拒绝空配置。"_qs;
    QTest::newRow("empty settings") << Texts{} << u"配置段没有可同步的设置，拒绝空配置。"_qs;
    QTest::newRow("line without =") << Texts{ok + u"ThemeMode\n"_qs, {}, {}, {}} << u"配置段包含无效行。"_qs;
    QTest::newRow("= first") << Texts{u" =x\n"_qs + ok, {}, {}, {}} << u"配置段包含无效行。"_qs;
    QTest::newRow("duplicate key") << Texts{ok + u"THEMEMODE=浅色\n"_qs, {}, {}, {}}
                                   << u"配置段包含重复字段：THEMEMODE"_qs;
    QTest::newRow("settings fail first") << Texts{u"x\n"_qs, u"junk"_qs, {}, {}} << u"配置段包含无效行。"_qs;
    QTest::newRow("actions without header") << Texts{ok, u"junk\n"_qs, {}, {}} << u"actions.ini 格式标记无效。"_qs;
    QTest::newRow("actions version 7") << Texts{ok, u"# Tamrix actions v7\n"_qs, {}, {}}
                                       << u"actions.ini 格式版本不受支持。"_qs;
    QTest::newRow("shortcuts version 2") << Texts{ok, {}, u"# Tamrix shortcuts v2\n"_qs, {}}
                                         << u"shortcuts.ini 格式版本不受支持。"_qs;
    QTest::newRow("actions id twice") << Texts{ok, Actions + actionRow + actionRow, {}, {}}
                                      << u"actions.ini 数据行无效或 ID 重复。"_qs;
    QTest::newRow("actions number") << Texts{ok, Actions + QString(actionRow).replace(u"\t0\n"_qs, u"\tx\n"_qs), {}, {}}
                                    << u"actions.ini 数字字段无效。"_qs;
    QTest::newRow("shortcut of three columns")
        << Texts{ok, {}, Shortcuts + u"shortcut\tcopy\t2\n"_qs, {}} << u"shortcuts.ini 数据行无效或 ID 重复。"_qs;
    QTest::newRow("shortcut blank id") << Texts{ok, {}, Shortcuts + u"shortcut\t \t2\t67\n"_qs, {}}
                                       << u"shortcuts.ini 数据行无效或 ID 重复。"_qs;
    QTest::newRow("shortcut number") << Texts{ok, {}, Shortcuts + u"shortcut\tcopy\tCtrl\t67\n"_qs, {}}
                                     << u"shortcuts.ini 数字字段无效。"_qs;
    QTest::newRow("preset fps not a number")
        << Texts{ok, {}, {}, Presets + u"[Standard]\nFps=fast\n"_qs} << u"录屏预设参数无效。"_qs;
    QTest::newRow("preset unknown key") << Texts{ok, {}, {}, Presets + u"[Standard]\nfps=30\n"_qs}
                                        << u"录屏预设参数无效。"_qs;
    QTest::newRow("preset key before section")
        << Texts{ok, {}, {}, Presets + u"Fps=30\n[Standard]\n"_qs} << u"录屏预设字段无效。"_qs;
    QTest::newRow("preset key twice") << Texts{ok, {}, {}, Presets + u"[Standard]\nFps=30\nFps=60\n"_qs}
                                      << u"录屏预设字段无效。"_qs;
    QTest::newRow("preset id twice") << Texts{ok, {}, {}, Presets + u"[a]\nName=x\n[a]\n"_qs}
                                     << u"录屏预设 ID 重复。"_qs;
}

void tst_CloudSnapshot::refusals()
{
    QFETCH(Texts, texts);
    QFETCH(QString, message);
    QCOMPARE(ErrorOf([&] { CloudSnapshot(texts, true); }), message);
}

void tst_CloudSnapshot::missingAndHeaderOnlyFilesAgree()
{
    const QDir folder(m_dir.filePath(u"sidecars"_qs));
    Write(folder.filePath(u"settings.ini"_qs), "ThemeMode=暗色\r\n");
    const CloudSnapshot missing = CloudSnapshot::Capture(folder.path(), true);
    Write(folder.filePath(u"shortcuts.ini"_qs), "\xEF\xBB\xBF# Tamrix shortcuts v1 — 内置快捷键\r\n");
    const CloudSnapshot headerOnly = CloudSnapshot::Capture(folder.path(), true);
    QCOMPARE(missing.Sections()[2], u"# Tamrix shortcuts v1\n"_qs);
    QCOMPARE(headerOnly.Sections()[2], missing.Sections()[2]);
    QCOMPARE(headerOnly.Hash(), missing.Hash());
}

void tst_CloudSnapshot::captureOpensProtectedSecrets()
{
    const QDir folder(m_dir.filePath(u"protected"_qs));
    QString settings = Protected({{u"ThemeMode"_qs, u"暗色"_qs}, {u"AiApiKey"_qs, u"sk-opened"_qs}});
    // Another machine's protected value cannot travel.
    settings += u"BaiduSecretKey=dp:AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyAhIiMkJSYnKCk=\r\n"_qs;
    Write(folder.filePath(u"settings.ini"_qs), settings.toUtf8());
    const CloudSnapshot snapshot = CloudSnapshot::Capture(folder.path(), true);
    QCOMPARE(snapshot.Sections()[0], u"aiapikey=sk-opened\nthememode=暗色\n"_qs);
    QCOMPARE(snapshot.Hash(), CloudSnapshot(WithSettings(u"AiApiKey=sk-opened\nThemeMode=暗色\n"_qs), true).Hash());
}

void tst_CloudSnapshot::mergeLocal_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("cloud");
    QTest::addColumn<bool>("includeSecrets");
    QTest::addColumn<Values>("merged");

    const QString local = Protected({{u"ThemeMode"_qs, u"浅色"_qs},
                                     {u"SaveDirectory"_qs, u"/home/me/Pictures"_qs},
                                     {u"CloudSyncProvider"_qs, u"webdav"_qs},
                                     {u"WebDavPassword"_qs, u"dav-secret"_qs},
                                     {u"AiApiKey"_qs, u"sk-local-main"_qs},
                                     {u"BaiduSecretKey"_qs, u"baidu-local"_qs},
                                     {u"AiProfile_3_Id"_qs, u"profile-a"_qs},
                                     {u"AiProfile_3_ApiKey"_qs, u"sk-local-a"_qs}});
    QTest::newRow("secrets off: every local secret kept, profile matched by id")
        << local << u"ThemeMode=暗色\nAiProfile_1_Id=profile-a\nAiConfigsCount=2\n"_qs << false
        << Values{{u"thememode"_qs, u"暗色"_qs},
                  {u"savedirectory"_qs, u"/home/me/Pictures"_qs},
                  {u"cloudsyncprovider"_qs, u"webdav"_qs},
                  {u"webdavpassword"_qs, u"dav-secret"_qs},
                  {u"aiapikey"_qs, u"sk-local-main"_qs},
                  {u"baidusecretkey"_qs, u"baidu-local"_qs},
                  {u"aiconfigscount"_qs, u"2"_qs},
                  {u"aiprofile_1_id"_qs, u"profile-a"_qs},
                  {u"aiprofile_1_apikey"_qs, u"sk-local-a"_qs}};
    QTest::newRow("secrets on: the cloud's secrets win, missing ones stay local")
        << local
        << u"ThemeMode=暗色\nAiApiKey=sk-cloud-main\nAiProfile_1_Id=profile-a\nAiProfile_0_Id=profile-b\n"
           "AiProfile_0_ApiKey=sk-cloud-b\nSaveDirectory=/cloud\n"_qs
        << true << Values{{u"thememode"_qs, u"暗色"_qs},           {u"savedirectory"_qs, u"/home/me/Pictures"_qs},
                          {u"cloudsyncprovider"_qs, u"webdav"_qs}, {u"webdavpassword"_qs, u"dav-secret"_qs},
                          {u"aiapikey"_qs, u"sk-cloud-main"_qs},   {u"baidusecretkey"_qs, u"baidu-local"_qs},
                          {u"aiprofile_0_id"_qs, u"profile-b"_qs}, {u"aiprofile_0_apikey"_qs, u"sk-cloud-b"_qs},
                          {u"aiprofile_1_id"_qs, u"profile-a"_qs}, {u"aiprofile_1_apikey"_qs, u"sk-local-a"_qs}};
    QTest::newRow("a profile of another id gets no key")
        << local << u"ThemeMode=暗色\nAiProfile_3_Id=profile-z\n"_qs << false
        << Values{{u"thememode"_qs, u"暗色"_qs},           {u"savedirectory"_qs, u"/home/me/Pictures"_qs},
                  {u"cloudsyncprovider"_qs, u"webdav"_qs}, {u"webdavpassword"_qs, u"dav-secret"_qs},
                  {u"aiapikey"_qs, u"sk-local-main"_qs},   {u"baidusecretkey"_qs, u"baidu-local"_qs},
                  {u"aiprofile_3_id"_qs, u"profile-z"_qs}};
}

void tst_CloudSnapshot::mergeLocal()
{
    QFETCH(QString, local);
    QFETCH(QString, cloud);
    QFETCH(bool, includeSecrets);
    QFETCH(Values, merged);
    const QDir folder(m_dir.filePath(u"merge-"_qs + QString::fromLatin1(QTest::currentDataTag()).left(10)));
    Write(folder.filePath(u"settings.ini"_qs), local.toUtf8());
    const CloudSnapshot snapshot({cloud, u"# Tamrix actions v5\n"_qs, {}, {}}, includeSecrets);

    const Texts texts = CloudSnapshot::MergeLocal(snapshot, folder.path());

    QCOMPARE(Opened(texts[0]), merged);
    for (const QString& plain : {u"dav-secret"_qs, u"sk-local-main"_qs, u"sk-local-a"_qs, u"sk-cloud-b"_qs})
        QVERIFY2(!texts[0].contains(plain), qPrintable(plain));
    QCOMPARE(texts[1], u"# Tamrix actions v5\n"_qs);
    QCOMPARE(texts[2], Shortcuts);
}

void tst_CloudSnapshot::jsonRoundTrip()
{
    const CloudSnapshot snapshot({u"ThemeMode=暗色\nAiApiKey=sk\n"_qs, {}, Shortcuts + u"shortcut\tcopy\t2\t67"_qs, {}},
                                 false);
    OrderedJsonWriter writer;
    snapshot.Write(writer);
    QCOMPARE(writer.Text(), u"{\"secrets\":false,\"ini\":\""_qs + Base64("thememode=\xE6\x9A\x97\xE8\x89\xB2\n") +
                                u"\",\"actions\":\"IyBUYW1yaXggYWN0aW9ucyB2Ngo=\",\"shortcuts\":\""_qs +
                                Base64("# Tamrix shortcuts v1\nshortcut\tcopy\t2\t67\n") +
                                u"\",\"recordPresets\":\""_qs + Base64("# Tamrix record presets v1\n") + u"\"}"_qs);
    const CloudSnapshot read = CloudSnapshot::Read(JsonTree::Parse(writer.ToUtf8()));
    QCOMPARE(read.Sections(), snapshot.Sections());
    QCOMPARE(read.Hash(), snapshot.Hash());
    QCOMPARE(CloudSnapshot::Read(JsonTree::Parse(writer.ToUtf8()), true).IncludeSecrets(), true);
}

void tst_CloudSnapshot::readFailures_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    const QString ini = Base64("ThemeMode=x\n");
    const QString rest = u",\"actions\":\"\",\"shortcuts\":null,\"recordPresets\":\"IA==\"}"_qs;
    QTest::newRow("empty section") << u"{\"secrets\":true,\"ini\":\""_qs + ini + u"\""_qs + rest
                                   << u"配置的 actions 段为空。"_qs;
    QTest::newRow("missing section") << u"{\"secrets\":true,\"actions\":\"\"}"_qs << u"配置缺少 ini 段。"_qs;
    QTest::newRow("unpadded Base64") << u"{\"secrets\":true,\"ini\":\"VGhlbWVNb2RlPXgK\",\"actions\":\"IA\"}"_qs
                                     << u"<format>"_qs;
    QTest::newRow("invalid UTF-8") << u"{\"secrets\":true,\"ini\":\"/w==\"}"_qs << u"<format>"_qs;
    QTest::newRow("secrets not a boolean") << u"{\"secrets\":1,\"ini\":\""_qs + ini + u"\"}"_qs << u"<format>"_qs;
    QTest::newRow("section a number") << u"{\"secrets\":true,\"ini\":5}"_qs << u"<format>"_qs;
}

void tst_CloudSnapshot::readFailures()
{
    QFETCH(QString, json);
    QFETCH(QString, message);
    const JsonTree element = JsonTree::Parse(json.toUtf8());
    if (message == u"<format>"_qs) {
        QVERIFY_THROWS_EXCEPTION(CloudJsonFormatError, CloudSnapshot::Read(element));
        return;
    }
    QCOMPARE(ErrorOf([&] { CloudSnapshot::Read(element); }), message);
}

void tst_CloudSnapshot::readFallsBackForBlankSections()
{
    const CloudSnapshot current(
        {u"ThemeMode=x\n"_qs, u"# Tamrix actions v3\n"_qs, Shortcuts + u"shortcut\tcopy\t2\t67\n"_qs, {}}, true);
    const QString json = u"{\"ini\":\""_qs + Base64("ThemeMode=y\n") + u"\",\"actions\":\"ICAK\"}"_qs;
    const CloudSnapshot read = CloudSnapshot::Read(JsonTree::Parse(json.toUtf8()), false, &current);
    QCOMPARE(read.Sections()[0], u"thememode=y\n"_qs);
    QCOMPARE(read.Sections()[1], current.Sections()[1]);
    QCOMPARE(read.Sections()[2], current.Sections()[2]);
    QVERIFY(!read.IncludeSecrets());
    // Without an override a blank section is refused even with a fallback.
    QCOMPARE(ErrorOf([&] {
                 CloudSnapshot::Read(JsonTree::Parse(QString(u"{\"secrets\":true,"_qs + json.mid(1)).toUtf8()),
                                     std::nullopt, &current);
             }),
             u"配置的 actions 段为空。"_qs);
}

void tst_CloudSnapshot::readLegacyTakesMissingSectionsFromThisDevice()
{
    const CloudSnapshot current({u"ThemeMode=x\nAiApiKey=sk\n"_qs, {}, Shortcuts + u"shortcut\tcopy\t2\t67\n"_qs, {}},
                                false);
    const QString envelope =
        u"{\"app\":\"Tamrix\",\"version\":2,\"exportedAt\":\"2025-03-01T08:15:00Z\",\"ini\":\""_qs +
        Base64("ThemeMode=y\r\nAiApiKey=sk-cloud\r\n") + u"\",\"actions\":\"\"}"_qs;
    const CloudSnapshot read = CloudSnapshot::ReadLegacy(envelope, current);
    QCOMPARE(read.Sections()[0], u"thememode=y\n"_qs);
    QCOMPARE(read.Sections()[2], current.Sections()[2]);
    QCOMPARE(read.IncludeSecrets(), false);

    QCOMPARE(ErrorOf([&] { CloudSnapshot::ReadLegacy(u"{\"app\":\"Other\",\"ini\":\"\"}"_qs, current); }),
             u"旧备份应用名或版本不受支持。"_qs);
    QCOMPARE(ErrorOf([&] { CloudSnapshot::ReadLegacy(u"{\"app\":\"Tamrix\",\"version\":3}"_qs, current); }),
             u"旧备份应用名或版本不受支持。"_qs);
    QVERIFY_THROWS_EXCEPTION(CloudJsonFormatError, CloudSnapshot::ReadLegacy(u"{\"version\":1}"_qs, current));
}

void tst_CloudSnapshot::writersKeepTheLock()
{
    const QString folder = AppSettings::SettingsDirectory();
    std::shared_ptr<AppSettings> settings = AppSettings::Load();
    const QList<Ostrane::Core::ActionDefinition> actions = ActionsStore::CreateDefaults(settings.get());
    QList<BuiltinShortcutsStore::BuiltinShortcut> shortcuts = BuiltinShortcutsStore::Load();
    QVERIFY(!shortcuts.isEmpty());

    std::atomic_bool writing{true};
    std::atomic_int captures{0};
    QString failure;
    std::thread reader([&] {
        // Every capture must see four whole files, however the saves interleave.
        while (writing.load() || captures.load() == 0) {
            try {
                CloudSnapshot::Capture(folder, true);
                captures.fetch_add(1);
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
                return;
            }
        }
    });
    for (int round = 0; round < 60; ++round) {
        settings->ThemeMode = round % 2 ? u"暗色"_qs : u"浅色"_qs;
        settings->Save();
        ActionsStore::Save(actions, ActionsStore::DefaultPath());
        shortcuts[0].Key = round % 2 ? 0x43 : 0x44;
        BuiltinShortcutsStore::Save(shortcuts);
    }
    writing.store(false);
    reader.join();
    QCOMPARE(failure, QString());
    QVERIFY(captures.load() > 0);
}

QTEST_GUILESS_MAIN(tst_CloudSnapshot)
#include "tst_CloudSnapshot.moc"
