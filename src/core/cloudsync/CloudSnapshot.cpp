#include "core/cloudsync/CloudSnapshot.h"

#include "base/util/JsonTree.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/actions/ActionFileFormat.h"
#include "core/cloudsync/CloudSyncErrors.h"
#include "core/settings/SecretProtector.h"
#include "core/settings/SettingsKeyTable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace Ostrane::Core::CloudSync {
namespace {

constexpr QChar ByteOrderMark = QChar(0xFEFF);

[[noreturn]] void BadJson(const QString& message)
{
    throw CloudJsonFormatError(message.toStdString());
}

QStringList SplitLines(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == ByteOrderMark)
        ++start;
    QString body = text.mid(start);
    body.remove(u'\r');
    return body.split(u'\n');
}

bool StartsWithIgnoringCase(const QString& text, QLatin1StringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool IsWholeNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

QString ReadConfigFile(const QString& path, const QString& defaultText)
{
    QFile file(path);
    if (!file.exists())
        return defaultText;
    const std::string failure = QString(QStringLiteral("无法读取配置文件：") + path).toStdString();
    if (!file.open(QIODevice::ReadOnly))
        throw std::system_error(EIO, std::generic_category(), failure);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::system_error(EIO, std::generic_category(), failure);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// settings.ini as the snapshot sees it: each protected value opened where
// this user's key opens it, else kept as stored.
CloudSnapshot::SettingsMap ReadOpenedSettings(const QString& settingsDirectory)
{
    const QString text = ReadConfigFile(QDir(settingsDirectory).filePath(CloudSnapshot::SyncedFileNames()[0]),
                                        CloudSnapshot::DefaultTexts()[0]);
    CloudSnapshot::SettingsMap settings = CloudSnapshot::ParseSettings(text);
    const SecretProtector protector;
    for (CloudSnapshot::SettingsEntry& entry : settings) {
        if (!SettingsKeyTable::IsProtected(entry.Key) || !SecretProtector::IsProtected(entry.Value))
            continue;
        const SecretProtector::OpenResult opened = protector.Open(entry.Value);
        if (opened.Status == SecretProtector::OpenStatus::Opened)
            entry.Value = opened.Text;
    }
    return settings;
}

void Put(CloudSnapshot::SettingsMap& settings, const CloudSnapshot::SettingsEntry& entry)
{
    settings.insert(entry.Key.toUpper(), entry);
}

// The key of the API key that belongs with a profile's "_Id" key.
QString ApiKeyOfProfile(const QString& idKey)
{
    return idKey.left(idKey.size() - 3) + QStringLiteral("_ApiKey");
}

bool IsProfileKey(const QString& key, QLatin1StringView suffix)
{
    return key.size() >= 10 && StartsWithIgnoringCase(key, QLatin1StringView("AiProfile_")) &&
           key.endsWith(suffix, Qt::CaseInsensitive);
}

// Standard Base64 with padding and nothing else; QByteArray alone also takes
// unpadded text.
std::optional<QByteArray> DecodeBase64Strictly(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

QString DecodeSection(const JsonTree& member, const QString& name)
{
    if (member.IsNull())
        return QString();
    if (!member.IsString())
        BadJson(QStringLiteral("JSON member \"%1\" is not a string").arg(name));
    const std::optional<QByteArray> bytes = DecodeBase64Strictly(member.Text());
    if (!bytes)
        BadJson(QStringLiteral("JSON member \"%1\" is not valid Base64").arg(name));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*bytes);
    if (decoder.hasError())
        BadJson(QStringLiteral("JSON member \"%1\" is not valid UTF-8").arg(name));
    return text;
}

} // namespace

CloudSnapshot::CloudSnapshot(const Texts& texts, bool includeSecrets)
    : m_includeSecrets(includeSecrets)
{
    SettingsMap settings = ParseSettings(texts[0]);
    for (auto entry = settings.begin(); entry != settings.end();) {
        const QString& key = entry->Key;
        const bool secret = IsSecret(key);
        // A value still protected is another user's or machine's: it cannot travel.
        const bool drop = IsLocalKey(key) || (secret && !includeSecrets) ||
                          (secret && entry->Value.startsWith(QLatin1StringView("dp:")));
        entry = drop ? settings.erase(entry) : std::next(entry);
    }
    if (settings.isEmpty())
        ThrowInvalidData(QStringLiteral("配置段没有可同步的设置，拒绝空配置。"));

    m_sections[0] = EncodeSettings(settings);
    for (int index = 1; index < 4; ++index)
        m_sections[size_t(index)] = CanonicalSidecar(texts[size_t(index)], index);

    QString hashed = includeSecrets ? QStringLiteral("secrets:on\n") : QStringLiteral("secrets:off\n");
    for (int index = 0; index < 4; ++index) {
        if (index > 0)
            hashed += QStringView(u"\n\0\n", 3);
        hashed += m_sections[size_t(index)];
    }
    m_hash = Digest(hashed);
}

CloudSnapshot CloudSnapshot::Capture(const QString& settingsDirectory, bool includeSecrets)
{
    QMutexLocker locker(&ConfigLock());
    Texts texts;
    texts[0] = EncodeSettings(ReadOpenedSettings(settingsDirectory));
    const QDir folder(settingsDirectory);
    for (int index = 1; index < 4; ++index)
        texts[size_t(index)] = ReadConfigFile(folder.filePath(SyncedFileNames()[index]), DefaultTexts()[size_t(index)]);
    return CloudSnapshot(texts, includeSecrets);
}

QString CloudSnapshot::Digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

CloudSnapshot::SettingsMap CloudSnapshot::ParseSettings(const QString& text)
{
    SettingsMap settings;
    for (const QString& raw : SplitLines(text)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            ThrowInvalidData(QStringLiteral("配置段包含无效行。"));
        const QString key = line.left(equals).trimmed();
        const QString folded = key.toUpper();
        if (settings.contains(folded))
            ThrowInvalidData(QStringLiteral("配置段包含重复字段：") + key);
        settings.insert(folded, {key, line.mid(equals + 1).trimmed()});
    }
    return settings;
}

QString CloudSnapshot::EncodeSettings(const SettingsMap& settings)
{
    QString text;
    for (const SettingsEntry& entry : settings)
        text += entry.Key.toLower() + u'=' + entry.Value + u'\n';
    return text;
}

QString CloudSnapshot::CanonicalSidecar(const QString& text, int index)
{
    const QString& fileName = SyncedFileNames()[index];
    const QString& defaultText = DefaultTexts()[size_t(index)];
    const QStringList lines = SplitLines(text.trimmed().isEmpty() ? defaultText : text);
    const QString prefix = defaultText.left(defaultText.lastIndexOf(u'v') + 1);

    const auto header = std::find_if(lines.begin(), lines.end(),
                                     [&prefix](const QString& line) { return line.trimmed().startsWith(prefix); });
    if (header == lines.end())
        ThrowInvalidData(fileName + QStringLiteral(" 格式标记无效。"));
    static const QRegularExpression versionSeparators(QStringLiteral("[ \\t\\x{2014}]+"));
    const QStringList versionParts = header->trimmed().mid(prefix.size()).split(versionSeparators, Qt::SkipEmptyParts);
    bool numeric = false;
    const int version = versionParts.isEmpty() ? 0 : versionParts.first().toInt(&numeric);
    const bool known = index == 1 ? ActionFileFormat::ColumnCount(version) != 0 : version == 1;
    if (!numeric || !known)
        ThrowInvalidData(fileName + QStringLiteral(" 格式版本不受支持。"));

    QStringList data;
    for (const QString& line : lines) {
        const QString content = line.trimmed();
        if (content.isEmpty() || content.startsWith(u'#') || content.startsWith(u';'))
            continue;
        data.append(line);
    }

    if (index == 1 || index == 2) {
        const int columns = index == 1 ? ActionFileFormat::ColumnCount(version) : 4;
        const QString keyword = index == 1 ? QStringLiteral("action") : QStringLiteral("shortcut");
        QSet<QString> ids;
        for (const QString& line : data) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() != columns || fields[0] != keyword || fields[1].trimmed().isEmpty() ||
                ids.contains(fields[1]))
                ThrowInvalidData(fileName + QStringLiteral(" 数据行无效或 ID 重复。"));
            ids.insert(fields[1]);
            for (qsizetype field = 2; field < fields.size(); ++field) {
                // The name and script columns of an action are text.
                if (index == 1 && (field == 6 || field == 7))
                    continue;
                if (!IsWholeNumber(fields[field]))
                    ThrowInvalidData(fileName + QStringLiteral(" 数字字段无效。"));
            }
        }
    } else {
        static const QSet<QString> numericKeys{QStringLiteral("Fps"), QStringLiteral("MaxHeight"),
                                               QStringLiteral("BitrateKbps"), QStringLiteral("Visible")};
        QSet<QString> presetIds;
        std::optional<QSet<QString>> sectionKeys;
        for (const QString& line : data) {
            if (line.size() > 2 && line.startsWith(u'[') && line.endsWith(u']')) {
                const QString id = line.mid(1, line.size() - 2);
                if (presetIds.contains(id))
                    ThrowInvalidData(QStringLiteral("录屏预设 ID 重复。"));
                presetIds.insert(id);
                sectionKeys.emplace();
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            const QString key = line.left(equals);
            if (!sectionKeys || equals < 1 || sectionKeys->contains(key))
                ThrowInvalidData(QStringLiteral("录屏预设字段无效。"));
            sectionKeys->insert(key);
            if (key == u"Name")
                continue;
            if (!numericKeys.contains(key) || !IsWholeNumber(line.mid(equals + 1)))
                ThrowInvalidData(QStringLiteral("录屏预设参数无效。"));
        }
    }

    QString canonical = prefix + QString::number(version) + u'\n' + data.join(u'\n');
    if (!data.isEmpty())
        canonical += u'\n';
    return canonical;
}

bool CloudSnapshot::IsLocalKey(const QString& key)
{
    static const QStringList names{QStringLiteral("SaveDirectory"),
                                   QStringLiteral("RunAsAdmin"),
                                   QStringLiteral("RunOnStartup"),
                                   QStringLiteral("RecFfmpegPath"),
                                   QStringLiteral("RecSaveDirectory"),
                                   QStringLiteral("CaptureRectHistory"),
                                   QStringLiteral("LastAnnotationTool"),
                                   QStringLiteral("ToolbarMigrated"),
                                   QStringLiteral("WatermarkMigrated"),
                                   QStringLiteral("RecMigrated"),
                                   QStringLiteral("ClearAllAnnotationsMigrated"),
                                   QStringLiteral("LongScrollStickerMigrated")};
    static const QLatin1StringView prefixes[] = {QLatin1StringView("Cloud"), QLatin1StringView("WebDav"),
                                                 QLatin1StringView("GoogleDrive"), QLatin1StringView("RecLast")};
    if (names.contains(key, Qt::CaseInsensitive))
        return true;
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [&key](QLatin1StringView prefix) { return StartsWithIgnoringCase(key, prefix); });
}

bool CloudSnapshot::IsSecret(const QString& key)
{
    static const QStringList names{QStringLiteral("AiApiKey"), QStringLiteral("BaiduAppId"),
                                   QStringLiteral("BaiduSecretKey"), QStringLiteral("YoudaoAppId"),
                                   QStringLiteral("YoudaoSecretKey")};
    return names.contains(key, Qt::CaseInsensitive) || IsProfileKey(key, QLatin1StringView("_ApiKey"));
}

CloudSnapshot::Texts CloudSnapshot::MergeLocal(const CloudSnapshot& snapshot, const QString& settingsDirectory)
{
    QMutexLocker locker(&ConfigLock());
    const SettingsMap local = ReadOpenedSettings(settingsDirectory);
    SettingsMap cloud = ParseSettings(snapshot.Sections()[0]);
    const auto hasKey = [](const SettingsMap& settings, const QString& key) {
        return settings.contains(key.toUpper());
    };

    for (const SettingsEntry& entry : local) {
        if (IsLocalKey(entry.Key))
            Put(cloud, entry);
        else if (IsSecret(entry.Key) && !IsProfileKey(entry.Key, QLatin1StringView("_ApiKey")) &&
                 (!snapshot.IncludeSecrets() || !hasKey(cloud, entry.Key)))
            Put(cloud, entry);
    }

    // Profiles are matched by their id, whatever number each device gave them.
    static const QRegularExpression profileId(QStringLiteral("^AiProfile_[0-9]+_Id$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QList<SettingsEntry> cloudEntries = cloud.values();
    for (const SettingsEntry& entry : cloudEntries) {
        if (!profileId.match(entry.Key).hasMatch())
            continue;
        const QString apiKey = ApiKeyOfProfile(entry.Key);
        if (snapshot.IncludeSecrets() && hasKey(cloud, apiKey))
            continue;
        const auto match = std::find_if(local.begin(), local.end(), [&entry](const SettingsEntry& candidate) {
            return IsProfileKey(candidate.Key, QLatin1StringView("_Id")) && candidate.Value == entry.Value;
        });
        if (match == local.end())
            continue;
        const auto localApiKey = local.constFind(ApiKeyOfProfile(match->Key).toUpper());
        if (localApiKey != local.constEnd())
            Put(cloud, {apiKey, localApiKey->Value});
    }

    // settings.ini and its transaction copies hold secrets protected only.
    const SecretProtector protector;
    for (SettingsEntry& entry : cloud) {
        if (SettingsKeyTable::IsProtected(entry.Key) && !entry.Value.isEmpty() &&
            !SecretProtector::IsProtectedBlob(entry.Value))
            entry.Value = protector.Protect(entry.Value);
    }

    Texts texts = snapshot.Sections();
    texts[0] = EncodeSettings(cloud);
    return texts;
}

void CloudSnapshot::Write(OrderedJsonWriter& writer) const
{
    writer.BeginObject();
    writer.Name(u"secrets").Bool(m_includeSecrets);
    for (int index = 0; index < 4; ++index)
        writer.Name(SectionNames()[index]).String(QString::fromLatin1(m_sections[size_t(index)].toUtf8().toBase64()));
    writer.EndObject();
}

CloudSnapshot CloudSnapshot::Read(const JsonTree& element, std::optional<bool> secretsOverride,
                                  const CloudSnapshot* fallback)
{
    if (!element.IsObject())
        BadJson(QStringLiteral("JSON snapshot is not an object"));
    bool includeSecrets = false;
    if (secretsOverride) {
        includeSecrets = *secretsOverride;
    } else {
        const JsonTree* secrets = element.Member(u"secrets");
        if (!secrets || !secrets->IsBool())
            BadJson(QStringLiteral("JSON member \"secrets\" is missing or not a boolean"));
        includeSecrets = secrets->BoolValue();
    }

    Texts texts;
    for (int index = 0; index < 4; ++index) {
        const QString& name = SectionNames()[index];
        const bool mayFallBack = fallback && index != 0;
        const JsonTree* member = element.Member(name);
        if (!member) {
            if (!mayFallBack)
                ThrowInvalidData(QStringLiteral("配置缺少 ") + name + QStringLiteral(" 段。"));
            texts[size_t(index)] = fallback->Sections()[size_t(index)];
            continue;
        }
        const QString text = DecodeSection(*member, name);
        if (text.trimmed().isEmpty()) {
            if (!(secretsOverride && mayFallBack))
                ThrowInvalidData(QStringLiteral("配置的 ") + name + QStringLiteral(" 段为空。"));
            texts[size_t(index)] = fallback->Sections()[size_t(index)];
            continue;
        }
        texts[size_t(index)] = text;
    }
    return CloudSnapshot(texts, includeSecrets);
}

CloudSnapshot CloudSnapshot::ReadLegacy(const QString& envelope, const CloudSnapshot& current)
{
    const JsonTree root = JsonTree::Parse(envelope.toUtf8());
    if (!root.IsObject())
        BadJson(QStringLiteral("JSON envelope is not an object"));
    int version = 1;
    if (const JsonTree* member = root.Member(u"version")) {
        const std::optional<qint32> number = member->IsNumber() ? member->Int32() : std::nullopt;
        if (!number)
            BadJson(QStringLiteral("JSON member \"version\" is not a 32-bit integer"));
        version = *number;
    }
    const JsonTree* app = root.Member(u"app");
    if (!app || !app->IsString())
        BadJson(QStringLiteral("JSON member \"app\" is missing or not a string"));
    if (app->Text() != u"Tamrix" || (version != 1 && version != 2))
        ThrowInvalidData(QStringLiteral("旧备份应用名或版本不受支持。"));
    return Read(root, current.IncludeSecrets(), &current);
}

const QStringList& CloudSnapshot::SyncedFileNames()
{
    static const QStringList names{QStringLiteral("settings.ini"), QStringLiteral("actions.ini"),
                                   QStringLiteral("shortcuts.ini"), QStringLiteral("record_presets.ini")};
    return names;
}

const QStringList& CloudSnapshot::SectionNames()
{
    static const QStringList names{QStringLiteral("ini"), QStringLiteral("actions"), QStringLiteral("shortcuts"),
                                   QStringLiteral("recordPresets")};
    return names;
}

const CloudSnapshot::Texts& CloudSnapshot::DefaultTexts()
{
    static const Texts texts{QString(), ActionFileFormat::Header(), QStringLiteral("# Tamrix shortcuts v1"),
                             QStringLiteral("# Tamrix record presets v1")};
    return texts;
}

QRecursiveMutex& CloudSnapshot::ConfigLock()
{
    static QRecursiveMutex lock;
    return lock;
}

CloudOperationSemaphore::Wait CloudSnapshot::EnterOperationAsync()
{
    return OperationSemaphore().Enter();
}

CloudOperationSemaphore& CloudSnapshot::OperationSemaphore()
{
    static CloudOperationSemaphore semaphore;
    return semaphore;
}

} // namespace Ostrane::Core::CloudSync
