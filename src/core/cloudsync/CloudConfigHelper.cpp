#include "core/cloudsync/CloudConfigHelper.h"

#include "base/logging/AppLogger.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/recording/RecordPresets.h"
#include "core/settings/AppSettings.h"
#include "core/settings/SecretProtector.h"
#include "core/settings/SettingsKeyTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutexLocker>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Ostrane::Core::CloudSync {
namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString MachineBound = QStringLiteral("dp:");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Thrown inside a restore for a failure that has a text of its own.
struct RestoreFailure
{
    QString Message;
};

QString ToBase64(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Standard Base64 with padding and nothing else.
std::optional<QByteArray> DecodeBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

QString DecodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw std::runtime_error("invalid UTF-8");
    return text;
}

QString ReadIniFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        AppLogger::Warn(QStringLiteral("CloudConfigHelper.ReadIniFile 读取 ") + path + QStringLiteral(" 失败：") +
                        file.errorString());
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        AppLogger::Warn(QStringLiteral("CloudConfigHelper.ReadIniFile 读取 ") + path + QStringLiteral(" 失败：") +
                        file.errorString());
        return {};
    }
    if (bytes.startsWith(Utf8Bom))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// The key of a key = value line, or empty.
QString LineKey(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.left(equals).trimmed();
}

bool Blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Each value the settings store keeps protected goes back into that form.
QString ProtectSecrets(const QString& text)
{
    if (text.isEmpty())
        return text;
    const SecretProtector protector;
    QStringList lines = CloudConfigHelper::SplitLines(text);
    for (QString& line : lines) {
        const QString key = LineKey(line);
        if (key.isEmpty() || !SettingsKeyTable::IsProtected(key))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        const QString value = line.mid(equals + 1).trimmed();
        if (!value.isEmpty() && !SecretProtector::IsProtectedBlob(value))
            line = line.left(equals + 1) + protector.Protect(value);
    }
    return lines.join(Crlf);
}

} // namespace

CloudConfigHelper::CloudConfigHelper(QString settingsDirectory, std::function<void()> reloadRecordPresets)
    : m_directory(settingsDirectory.isEmpty() ? AppSettings::SettingsDirectory() : std::move(settingsDirectory))
    , m_reloadRecordPresets(reloadRecordPresets ? std::move(reloadRecordPresets) : [] { RecordPresets::Reload(); })
{}

const QStringList& CloudConfigHelper::DeviceLocalKeys()
{
    static const QStringList keys{
        QStringLiteral("SaveDirectory"),           QStringLiteral("CloudAutoSync"),
        QStringLiteral("GoogleDriveClientId"),     QStringLiteral("GoogleDriveClientSecret"),
        QStringLiteral("GoogleDriveRefreshToken"), QStringLiteral("GoogleDriveAccessToken"),
        QStringLiteral("GoogleDriveTokenExpiry"),  QStringLiteral("GoogleDriveFileId"),
        QStringLiteral("GoogleDriveUserEmail"),    QStringLiteral("GoogleDriveUserAvatar"),
        QStringLiteral("GoogleDriveLastSync"),
    };
    return keys;
}

const QStringList& CloudConfigHelper::SecretKeys()
{
    static const QStringList keys{
        QStringLiteral("AiApiKey"),       QStringLiteral("BaiduAppId"),      QStringLiteral("BaiduSecretKey"),
        QStringLiteral("YoudaoAppId"),    QStringLiteral("YoudaoSecretKey"), QStringLiteral("WebDavUsername"),
        QStringLiteral("WebDavPassword"),
    };
    return keys;
}

QStringList CloudConfigHelper::SplitLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

int CloudConfigHelper::SkipLeadingWhitespace(const QString& line)
{
    int count = 0;
    while (count < line.size() && (line[count] == u' ' || line[count] == u'\t'))
        ++count;
    return count;
}

bool CloudConfigHelper::IsIniLineKey(const QString& line, const QString& key)
{
    const int start = SkipLeadingWhitespace(line);
    if (line.size() <= start + key.size() || line[start + key.size()] != u'=')
        return false;
    return QStringView(line).mid(start, key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

QString CloudConfigHelper::LineValue(const QString& line)
{
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

bool CloudConfigHelper::ContainsIniKey(const QString& text, const QString& key)
{
    const QStringList lines = SplitLines(text);
    return std::any_of(lines.begin(), lines.end(), [&key](const QString& line) { return IsIniLineKey(line, key); });
}

bool CloudConfigHelper::ContainsIniLineWithValuePrefix(const QString& text, const QString& key, const QString& prefix)
{
    const QStringList lines = SplitLines(text);
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return IsIniLineKey(line, key) && LineValue(line).startsWith(prefix);
    });
}

QString CloudConfigHelper::StripIniLinesWhere(const QString& text, const std::function<bool(const QString&)>& test)
{
    if (text.isEmpty())
        return text;
    QStringList kept;
    for (const QString& line : SplitLines(text)) {
        if (!test(line))
            kept.append(line);
    }
    return kept.join(Crlf);
}

QString CloudConfigHelper::StripIniLines(const QString& text, const QStringList& keys)
{
    return StripIniLinesWhere(text, [&keys](const QString& line) {
        return std::any_of(keys.begin(), keys.end(), [&line](const QString& key) { return IsIniLineKey(line, key); });
    });
}

QString CloudConfigHelper::StripIniLineIfValueStartsWith(const QString& text, const QString& key, const QString& prefix)
{
    return StripIniLinesWhere(
        text, [&](const QString& line) { return IsIniLineKey(line, key) && LineValue(line).startsWith(prefix); });
}

bool CloudConfigHelper::IsSecretIniLine(const QString& line)
{
    const QStringList& keys = SecretKeys();
    if (std::any_of(keys.begin(), keys.end(), [&line](const QString& key) { return IsIniLineKey(line, key); }))
        return true;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return false;
    const QString name = line.left(equals).trimmed();
    return name.size() >= 10 && name.startsWith(QLatin1StringView("AiProfile_"), Qt::CaseInsensitive) &&
           name.endsWith(QLatin1StringView("_ApiKey"), Qt::CaseInsensitive);
}

QList<CloudConfigHelper::AiProfile> CloudConfigHelper::ParseAiProfiles(const QString& text)
{
    QList<AiProfile> profiles;
    for (const QString& line : SplitLines(text)) {
        const QString body = line.mid(SkipLeadingWhitespace(line));
        if (!body.startsWith(QLatin1StringView("AiProfile_"), Qt::CaseInsensitive) || !body.contains(u'='))
            continue;
        const QString rest = body.left(body.indexOf(u'=')).trimmed().mid(10);
        const qsizetype underscore = rest.indexOf(u'_');
        if (underscore <= 0)
            continue;
        bool ok = false;
        const int number = rest.left(underscore).trimmed().toInt(&ok);
        if (!ok || number < 0)
            continue;
        const QString field = rest.mid(underscore + 1);
        const bool isId = field.compare(QLatin1StringView("Id"), Qt::CaseInsensitive) == 0;
        const bool isKey = field.compare(QLatin1StringView("ApiKey"), Qt::CaseInsensitive) == 0;
        if (!isId && !isKey)
            continue;
        auto profile = std::find_if(profiles.begin(), profiles.end(),
                                    [number](const AiProfile& candidate) { return candidate.Number == number; });
        if (profile == profiles.end()) {
            profiles.append(AiProfile{number, {}, {}, false});
            profile = std::prev(profiles.end());
        }
        if (isId) {
            profile->Id = LineValue(body);
        } else {
            profile->ApiKey = LineValue(body);
            profile->HasApiKey = true;
        }
    }
    return profiles;
}

QString CloudConfigHelper::SettingsPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("settings.ini"));
}

QString CloudConfigHelper::ReadLocalSettings() const
{
    const QString text = ReadIniFile(SettingsPath());
    if (text.isEmpty())
        return text;
    const SecretProtector protector;
    QStringList lines = SplitLines(text);
    for (QString& line : lines) {
        const QString key = LineKey(line);
        if (key.isEmpty() || !SettingsKeyTable::IsProtected(key))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        const QString value = line.mid(equals + 1).trimmed();
        if (!SecretProtector::IsProtected(value))
            continue;
        const SecretProtector::OpenResult opened = protector.Open(value);
        if (opened.Status == SecretProtector::OpenStatus::Opened)
            line = line.left(equals + 1) + opened.Text;
    }
    return lines.join(Crlf);
}

std::optional<QString> CloudConfigHelper::ReadLocalIniValue(const QString& localText, const QString& key) const
{
    for (const QString& line : SplitLines(localText)) {
        if (IsIniLineKey(line, key))
            return LineValue(line);
    }
    return std::nullopt;
}

QString CloudConfigHelper::BuildEnvelope(bool includeSecrets) const
{
    QMutexLocker locker(&CloudSnapshot::ConfigLock());
    QString ini = StripIniLines(ReadLocalSettings(), DeviceLocalKeys());
    ini = StripIniLineIfValueStartsWith(ini, QStringLiteral("AiApiKey"), MachineBound);
    if (!includeSecrets)
        ini = StripIniLinesWhere(ini, &IsSecretIniLine);
    const QDir folder(m_directory);
    const QString actions = ReadIniFile(folder.filePath(QStringLiteral("actions.ini")));
    const QString shortcuts = ReadIniFile(folder.filePath(QStringLiteral("shortcuts.ini")));
    const QString presets = ReadIniFile(folder.filePath(QStringLiteral("record_presets.ini")));
    const QString exportedAt = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    // None of the values needs escaping.
    return QStringLiteral("{\"app\":\"") + AppName + QStringLiteral("\",\"version\":") +
           QString::number(EnvelopeVersion) + QStringLiteral(",\"exportedAt\":\"") + exportedAt +
           QStringLiteral("\",\"ini\":\"") + ToBase64(ini) + QStringLiteral("\",\"actions\":\"") + ToBase64(actions) +
           QStringLiteral("\",\"shortcuts\":\"") + ToBase64(shortcuts) + QStringLiteral("\",\"recordPresets\":\"") +
           ToBase64(presets) + QStringLiteral("\"}");
}

QString CloudConfigHelper::BuildProfileKeyBackfill(const QString& incoming, const QString& localText) const
{
    const QList<AiProfile> incomingProfiles = ParseAiProfiles(incoming);
    if (incomingProfiles.isEmpty())
        return {};
    const QList<AiProfile> localProfiles = ParseAiProfiles(localText);
    QString added;
    for (const AiProfile& profile : incomingProfiles) {
        if (Blank(profile.Id) || profile.HasApiKey)
            continue;
        const auto local = std::find_if(localProfiles.begin(), localProfiles.end(),
                                        [&profile](const AiProfile& candidate) { return candidate.Id == profile.Id; });
        if (local == localProfiles.end() || Blank(local->ApiKey) || local->ApiKey.startsWith(MachineBound))
            continue;
        added += Crlf + QStringLiteral("AiProfile_") + QString::number(profile.Number) + QStringLiteral("_ApiKey=") +
                 local->ApiKey;
    }
    return added;
}

QString CloudConfigHelper::BackfillMissingSecrets(const QString& incoming, const QString& localText) const
{
    QString text = incoming;
    for (const QString& key : SecretKeys()) {
        if (ContainsIniKey(incoming, key))
            continue;
        const std::optional<QString> local = ReadLocalIniValue(localText, key);
        if (local && !Blank(*local) && !local->startsWith(MachineBound))
            text += Crlf + key + u'=' + *local;
    }
    return text + BuildProfileKeyBackfill(incoming, localText);
}

bool CloudConfigHelper::TryRestoreSidecar(const QJsonObject& envelope, const QString& member, const QString& fileName,
                                          const QString& header) const
{
    const QJsonValue value = envelope.value(member);
    if (value.isUndefined() || value.isNull() || (value.isString() && Blank(value.toString())))
        return false;
    try {
        if (!value.isString())
            throw std::runtime_error("not a JSON string");
        const std::optional<QByteArray> bytes = DecodeBase64(value.toString());
        if (!bytes) {
            AppLogger::Warn(QStringLiteral("CloudConfigHelper：") + member +
                            QStringLiteral(" 段 Base64 解码失败，跳过该项恢复"));
            return false;
        }
        const QString text = DecodeUtf8(*bytes);
        qsizetype start = 0;
        while (start < text.size() && (text[start] == QChar(0xFEFF) || text[start] == u' ' || text[start] == u'\t' ||
                                       text[start] == u'\r' || text[start] == u'\n'))
            ++start;
        if (!QStringView(text).mid(start).startsWith(header)) {
            AppLogger::Warn(QStringLiteral("CloudConfigHelper：") + member +
                            QStringLiteral(" 段缺少预期文件头标记，跳过该项恢复以免覆盖本机数据"));
            return false;
        }
        CloudConfigTransaction::AtomicWrite(QDir(m_directory).filePath(fileName), text);
        return true;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("CloudConfigHelper：恢复 ") + member + QStringLiteral(" 段失败：") +
                        QString::fromStdString(error.what()));
        return false;
    }
}

CloudSyncResult CloudConfigHelper::ImportFromJson(const QString& json) const
{
    QMutexLocker locker(&CloudSnapshot::ConfigLock());
    try {
        return ImportFromJsonLocked(json);
    } catch (const RestoreFailure& failure) {
        return CloudSyncResult::Fail(failure.Message);
    } catch (const std::exception& error) {
        return CloudSyncResult::Fail(QStringLiteral("恢复配置失败：") + QString::fromStdString(error.what()));
    }
}

CloudSyncResult CloudConfigHelper::ImportFromJsonLocked(const QString& json) const
{
    if (Blank(json))
        return CloudSyncResult::Fail(QStringLiteral("云端配置内容为空"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return CloudSyncResult::Fail(QStringLiteral("配置文件 JSON 解析失败：") + parseError.errorString());
    if (!document.isObject())
        throw std::runtime_error("the JSON text is not an object");
    const QJsonObject envelope = document.object();

    if (envelope.contains(QStringLiteral("app"))) {
        const QString app = envelope.value(QStringLiteral("app")).toString();
        if (app.compare(AppName, Qt::CaseInsensitive) != 0)
            AppLogger::Warn(QStringLiteral("CloudConfigHelper.ImportFromJson: 应用名不匹配 (") + app +
                            QStringLiteral(")，继续恢复"));
    }

    int version = 1;
    if (envelope.contains(QStringLiteral("version"))) {
        const QJsonValue member = envelope.value(QStringLiteral("version"));
        if (!member.isDouble())
            throw std::runtime_error("\"version\" is not a number");
        const double number = member.toDouble();
        if (std::trunc(number) == number && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max())
            version = int(number);
    }

    if (!envelope.contains(QStringLiteral("ini")))
        return CloudSyncResult::Fail(QStringLiteral("配置文件格式无效：缺少 ini 字段"));
    const QJsonValue iniMember = envelope.value(QStringLiteral("ini"));
    if (iniMember.isNull() || (iniMember.isString() && Blank(iniMember.toString())))
        return CloudSyncResult::Fail(QStringLiteral("配置文件内容为空"));
    if (!iniMember.isString())
        throw std::runtime_error("\"ini\" is not a string");
    const std::optional<QByteArray> iniBytes = DecodeBase64(iniMember.toString());
    if (!iniBytes)
        return CloudSyncResult::Fail(QStringLiteral("配置文件 Base64 解码失败，数据可能已损坏"));
    QString ini = DecodeUtf8(*iniBytes);

    const QString local = ReadLocalSettings();
    ini = StripIniLines(ini, DeviceLocalKeys());
    for (const QString& key : DeviceLocalKeys()) {
        const std::optional<QString> value = ReadLocalIniValue(local, key);
        if (value && !Blank(*value))
            ini += Crlf + key + u'=' + *value;
    }
    if (ContainsIniLineWithValuePrefix(ini, QStringLiteral("AiApiKey"), MachineBound)) {
        ini = StripIniLines(ini, {QStringLiteral("AiApiKey")});
        const std::optional<QString> own = ReadLocalIniValue(local, QStringLiteral("AiApiKey"));
        if (own && !Blank(*own) && !own->startsWith(MachineBound))
            ini += Crlf + QStringLiteral("AiApiKey=") + *own;
    }
    ini = BackfillMissingSecrets(ini, local);

    // Each file goes through a complete temporary file, so a crash or a full
    // disk leaves the old one whole.
    const QByteArray settingsBytes = Utf8Bom + ProtectSecrets(ini).toUtf8();
    QDir().mkpath(m_directory);
    CloudConfigTransaction::AtomicWritePrivateBytes(SettingsPath(), settingsBytes);

    bool sidecars = false;
    sidecars |= TryRestoreSidecar(envelope, QStringLiteral("actions"), QStringLiteral("actions.ini"),
                                  QStringLiteral("# Tamrix actions v"));
    sidecars |= TryRestoreSidecar(envelope, QStringLiteral("shortcuts"), QStringLiteral("shortcuts.ini"),
                                  QStringLiteral("# Tamrix shortcuts v"));
    const bool presets =
        TryRestoreSidecar(envelope, QStringLiteral("recordPresets"), QStringLiteral("record_presets.ini"),
                          QStringLiteral("# Tamrix record presets v"));
    if (presets)
        m_reloadRecordPresets();

    CloudSyncResult result = CloudSyncResult::Success();
    result.LegacyEnvelope = version < 2;
    result.SidecarsRestored = sidecars || presets;
    return result;
}

CloudSyncResult CloudConfigHelper::ExportToFile(const QString& path) const
{
    try {
        const QString envelope = BuildEnvelope(true);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // It holds every secret in plain text: owner-only.
        CloudConfigTransaction::AtomicWritePrivateBytes(path, Utf8Bom + envelope.toUtf8());
        return CloudSyncResult::Success();
    } catch (const std::exception& error) {
        return CloudSyncResult::Fail(QStringLiteral("导出配置到文件失败：") + QString::fromStdString(error.what()));
    }
}

CloudSyncResult CloudConfigHelper::ImportFromFile(const QString& path) const
{
    if (!QFileInfo(path).isFile())
        return CloudSyncResult::Fail(QStringLiteral("文件不存在：") + path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CloudSyncResult::Fail(QStringLiteral("从文件恢复配置失败：") + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return CloudSyncResult::Fail(QStringLiteral("从文件恢复配置失败：") + file.errorString());
    if (bytes.startsWith(Utf8Bom))
        bytes.remove(0, 3);
    return ImportFromJson(QString::fromUtf8(bytes));
}

} // namespace Ostrane::Core::CloudSync
