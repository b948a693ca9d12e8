#include "core/cloudsync/CloudConfigHelper.h"
#include "core/settings/SecretProtector.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Ostrane::Core::SecretProtector;
using Ostrane::Core::CloudSync::CloudConfigHelper;
using Ostrane::Core::CloudSync::CloudSyncResult;
using Tamrix::Test::LogWatch;

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString B64(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString Envelope(const QString& ini, const QString& extra = {})
{
    return u"{\"app\":\"Tamrix\",\"version\":2,\"exportedAt\":\"2025-03-01T08:15:00Z\",\"ini\":\""_qs + B64(ini) +
           u"\""_qs + extra + u"}"_qs;
}

QString Decoded(const QString& envelope, const QString& member)
{
    const QJsonObject object = QJsonDocument::fromJson(envelope.toUtf8()).object();
    return QString::fromUtf8(QByteArray::fromBase64(object.value(member).toString().toLatin1()));
}

// The value of the key in a settings.ini as written, its secret opened.
QString StoredValue(const QString& path, const QString& key)
{
    QString text = QString::fromUtf8(ReadBytes(path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    for (const QString& line : CloudConfigHelper::SplitLines(text)) {
        if (!CloudConfigHelper::IsIniLineKey(line, key))
            continue;
        const QString value = CloudConfigHelper::LineValue(line);
        if (!SecretProtector::IsProtected(value))
            return value;
        return u"(protected) "_qs + SecretProtector().Open(value).Text;
    }
    return u"<none>"_qs;
}

} // namespace

class tst_CloudConfigHelper : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    int m_reloads = 0;

    QString Path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }
    CloudConfigHelper Helper()
    {
        return CloudConfigHelper(m_folder.path(), [this] { ++m_reloads; });
    }

private slots:
    void init()
    {
        QDir(m_folder.path()).removeRecursively();
        QDir().mkpath(m_folder.path());
        m_reloads = 0;
    }

    void envelopeHasItsMembersInOrder()
    {
        WriteText(Path(u"settings.ini"_qs), u"Theme=Dark\n"_qs);
        WriteText(Path(u"actions.ini"_qs), u"# Tamrix actions v1\n"_qs);
        const QString envelope = Helper().BuildEnvelope(true);
        static const QRegularExpression shape(
            uR"(^\{"app":"Tamrix","version":2,"exportedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ","ini":"[A-Za-z0-9+/=]*","actions":"[A-Za-z0-9+/=]*","shortcuts":"","recordPresets":""\}$)"_qs);
        QVERIFY2(shape.match(envelope).hasMatch(), qPrintable(envelope));
        QCOMPARE(Decoded(envelope, u"ini"_qs), u"Theme=Dark\r\n"_qs);
        QCOMPARE(Decoded(envelope, u"actions"_qs), u"# Tamrix actions v1\n"_qs);
    }

    void envelopeFiltersTheSettings_data()
    {
        QTest::addColumn<bool>("secrets");
        QTest::addColumn<QString>("expected");
        QTest::newRow("secrets on") << true
                                    << u"Theme=Dark\r\nBaiduAppId=app\r\nAiProfile_0_Id=p\r\nAiProfile_0_ApiKey=key\r\n"
                                       u"WebDavPassword=pw\r\nAiApiKey =spaced"_qs;
        QTest::newRow("secrets off") << false << u"Theme=Dark\r\nAiProfile_0_Id=p\r\nAiApiKey =spaced"_qs;
    }
    void envelopeFiltersTheSettings()
    {
        QFETCH(bool, secrets);
        QFETCH(QString, expected);
        const SecretProtector protector;
        WriteText(Path(u"settings.ini"_qs),
                  u"Theme=Dark\nSaveDirectory=/home/me\n  cloudautosync=true\nBaiduAppId=app\nAiApiKey=dp:old\n"
                  u"AiProfile_0_Id=p\nAiProfile_0_ApiKey=key\nGoogleDriveRefreshToken=tok\nWebDavPassword="_qs +
                      protector.Protect(u"pw"_qs) + u"\nAiApiKey =spaced"_qs);
        QCOMPARE(Decoded(Helper().BuildEnvelope(secrets), u"ini"_qs), expected);
    }

    void importRestoresAndKeepsWhatBelongsHere_data()
    {
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("device-local kept")
            << u"SaveDirectory=/theirs\nTheme=Dark"_qs << u"SaveDirectory"_qs << u"/mine"_qs;
        QTest::newRow("plain value restored") << u"Theme=Dark"_qs << u"Theme"_qs << u"Dark"_qs;
        QTest::newRow("missing secret back-filled")
            << u"Theme=Dark"_qs << u"BaiduSecretKey"_qs << u"(protected) localsecret"_qs;
        QTest::newRow("empty secret line kept empty") << u"BaiduSecretKey="_qs << u"BaiduSecretKey"_qs << u""_qs;
        QTest::newRow("incoming secret protected")
            << u"BaiduSecretKey=theirs"_qs << u"BaiduSecretKey"_qs << u"(protected) theirs"_qs;
        QTest::newRow("machine-bound key replaced")
            << u"AiApiKey=dp:xyz"_qs << u"AiApiKey"_qs << u"(protected) localai"_qs;
        QTest::newRow("profile key by id")
            << u"AiProfile_3_Id=abc"_qs << u"AiProfile_3_ApiKey"_qs << u"(protected) k1"_qs;
        QTest::newRow("empty profile key not filled")
            << u"AiProfile_3_Id=abc\nAiProfile_3_ApiKey="_qs << u"AiProfile_3_ApiKey"_qs << u""_qs;
        QTest::newRow("unknown profile not filled")
            << u"AiProfile_3_Id=zzz"_qs << u"AiProfile_3_ApiKey"_qs << u"<none>"_qs;
    }
    void importRestoresAndKeepsWhatBelongsHere()
    {
        QFETCH(QString, incoming);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const SecretProtector protector;
        WriteText(Path(u"settings.ini"_qs), u"SaveDirectory=/mine\nBaiduSecretKey="_qs +
                                                protector.Protect(u"localsecret"_qs) +
                                                u"\nAiApiKey=localai\nAiProfile_0_Id=abc\nAiProfile_0_ApiKey=k1\n"_qs);
        const CloudSyncResult result = Helper().ImportFromJson(Envelope(incoming));
        QVERIFY2(result.Succeeded, qPrintable(result.Message));
        QVERIFY(ReadBytes(Path(u"settings.ini"_qs)).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(StoredValue(Path(u"settings.ini"_qs), key), expected);
    }

    void importFlagsAndSidecars()
    {
        LogWatch log;
        WriteText(Path(u"actions.ini"_qs), u"# Tamrix actions v1\nmine\n"_qs);
        const QString extra = u",\"actions\":\""_qs + B64(u"no header"_qs) + u"\",\"shortcuts\":\""_qs +
                              B64(u"\uFEFF\n# Tamrix shortcuts v1\nx=1\n"_qs) + u"\",\"recordPresets\":\""_qs +
                              B64(u"# Tamrix record presets v1\n"_qs) + u"\""_qs;
        const QString json = u"{\"app\":\"Other\",\"ini\":\""_qs + B64(u"Theme=Dark"_qs) + u"\""_qs + extra + u"}"_qs;
        const CloudSyncResult result = Helper().ImportFromJson(json);
        QVERIFY2(result.Succeeded, qPrintable(result.Message));
        QVERIFY(result.LegacyEnvelope);
        QVERIFY(result.SidecarsRestored);
        QCOMPARE(ReadBytes(Path(u"actions.ini"_qs)), QByteArray("# Tamrix actions v1\nmine\n"));
        QCOMPARE(ReadBytes(Path(u"shortcuts.ini"_qs)), QByteArray("\n# Tamrix shortcuts v1\nx=1\n"));
        QCOMPARE(m_reloads, 1);
        QVERIFY(log.Contains(u"WARN"_qs, u"CloudConfigHelper.ImportFromJson: 应用名不匹配 (Other)"_qs));
        QVERIFY(log.Contains(u"WARN"_qs, u"CloudConfigHelper：actions 段缺少预期文件头标记"_qs));
    }

    void failedImportsTouchNothing_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << u"  "_qs << u"云端配置内容为空"_qs;
        QTest::newRow("blank ini") << u"{\"ini\":\"\"}"_qs << u"配置文件内容为空"_qs;
        QTest::newRow("no ini") << u"{\"app\":\"Tamrix\"}"_qs << u"配置文件格式无效：缺少 ini 字段"_qs;
        QTest::newRow("bad json") << u"{\"ini\":"_qs << u"配置文件 JSON 解析失败："_qs;
        QTest::newRow("bad base64") << u"{\"ini\":\"@@@@\"}"_qs << u"配置文件 Base64 解码失败，数据可能已损坏"_qs;
        QTest::newRow("version text") << u"{\"version\":\"2\",\"ini\":\"eA==\"}"_qs << u"恢复配置失败："_qs;
    }
    void failedImportsTouchNothing()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        WriteText(Path(u"settings.ini"_qs), u"Theme=Light\n"_qs);
        const CloudSyncResult result = Helper().ImportFromJson(json);
        QVERIFY(!result.Succeeded);
        QVERIFY2(result.Message.startsWith(message), qPrintable(result.Message));
        QCOMPARE(ReadBytes(Path(u"settings.ini"_qs)), QByteArray("Theme=Light\n"));
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList{u"settings.ini"_qs});
    }

    void exportIsPrivateAndImportsBack()
    {
        WriteText(Path(u"settings.ini"_qs), u"Theme=Dark\nWebDavPassword=pw\n"_qs);
        const QString file = Path(u"out/backup.json"_qs);
        const CloudSyncResult exported = Helper().ExportToFile(file);
        QVERIFY2(exported.Succeeded, qPrintable(exported.Message));
        QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
        QVERIFY(ReadBytes(file).startsWith("\xEF\xBB\xBF"));
        WriteText(Path(u"settings.ini"_qs), u"Theme=Light\n"_qs);
        const CloudSyncResult imported = Helper().ImportFromFile(file);
        QVERIFY2(imported.Succeeded, qPrintable(imported.Message));
        QVERIFY(!imported.LegacyEnvelope);
        QCOMPARE(StoredValue(Path(u"settings.ini"_qs), u"Theme"_qs), u"Dark"_qs);
        QCOMPARE(StoredValue(Path(u"settings.ini"_qs), u"WebDavPassword"_qs), u"(protected) pw"_qs);
        QCOMPARE(Helper().ImportFromFile(Path(u"none.json"_qs)).Message, u"文件不存在："_qs + Path(u"none.json"_qs));
    }
};

QTEST_GUILESS_MAIN(tst_CloudConfigHelper)
#include "tst_CloudConfigHelper.moc"
