#include "core/settings/AppSettings.h"

#include "base/logging/AppLogger.h"
#include "core/cloudsync/CloudConfigTransaction.h"
#include "core/cloudsync/CloudSnapshot.h"
#include "core/settings/SecretProtector.h"
#include "core/settings/SettingsKeyTable.h"
#include "core/settings/SettingsValueFormat.h"
#include "core/toolbar/ToolbarScenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>

namespace Ostrane::Core {
namespace {

using CloudSync::CloudConfigTransaction;
using CloudSync::CloudSnapshot;

const QString Header = QStringLiteral("# Tamrix settings");

// Far beyond any real settings file; a larger one is not read at all, so
// it cannot slow down every start and every fresh load.
constexpr qint64 MaxFileBytes = qint64{16} * 1024 * 1024;

std::atomic<std::shared_ptr<AppSettings>>& CurrentSlot()
{
    static std::atomic<std::shared_ptr<AppSettings>> current;
    return current;
}

// Guards the swap of Current and the copying of values into it.
QMutex& SettingsLock()
{
    static QMutex lock;
    return lock;
}

// The last file that read cleanly and the instance it gave. The same bytes
// at the same place with the same defaults read into the same values, so a
// copy of that instance stands for parsing them again. Kept only for a
// reading that met no secret, repaired nothing, changed nothing and found
// every value as the program writes it: such a reading logs nothing either.
struct CleanRead
{
    QString Path;
    QByteArray Bytes;
    QString DefaultSaveDirectory;
    std::shared_ptr<const AppSettings> Settings;
    // The last bytes found not as a save writes them: not compared again.
    QByteArray Unwritten;
};

QMutex& CleanReadLock()
{
    static QMutex lock;
    return lock;
}

CleanRead& LastCleanRead()
{
    static CleanRead last;
    return last;
}

bool KnownUnwritten(const QByteArray& bytes)
{
    QMutexLocker locker(&CleanReadLock());
    return LastCleanRead().Unwritten == bytes;
}

// Set as a reading opens a secret's text; each Load of a thread starts it anew.
thread_local bool t_metSecretText = false;

bool OnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

// Current's fields belong to the UI thread: from elsewhere the copy is posted there.
void CopyIntoCurrent(const std::shared_ptr<AppSettings>& current, const AppSettings& values)
{
    if (OnUiThread()) {
        current->CopyFrom(&values);
        return;
    }
    auto snapshot = std::make_shared<AppSettings>(values);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [snapshot] {
            QMutexLocker locker(&SettingsLock());
            if (const auto live = CurrentSlot().load())
                live->CopyFrom(snapshot.get());
        },
        Qt::QueuedConnection);
}

[[noreturn]] void ThrowErrno(int error, const QString& what)
{
    throw std::system_error(error, std::generic_category(), what.toStdString());
}

QByteArray ReadFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        ThrowErrno(EIO, QStringLiteral("无法读取设置文件：") + path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        ThrowErrno(EIO, QStringLiteral("无法读取设置文件：") + path);
    return bytes;
}

struct DecodedLine
{
    QString Text;
    bool Repaired = false; // invalid UTF-8 was replaced
};

QList<DecodedLine> SplitLines(QString text)
{
    if (text.contains(u'\r')) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(u'\r', u'\n');
    }
    QList<DecodedLine> lines;
    lines.reserve(text.count(u'\n') + 1);
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; start = end + 1, end = text.indexOf(u'\n', start))
        lines.append({text.mid(start, end - start), false});
    lines.append({text.mid(start), false});
    return lines;
}

// UTF-8 unless a byte-order mark says otherwise; lines end at CR LF, LF or CR.
// UTF-8 is decoded line by line, so a repaired value can be named.
QList<DecodedLine> DecodeLines(const QByteArray& bytes)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (encoding && *encoding != QStringConverter::Utf8) {
        QStringDecoder decoder(*encoding);
        QString text = decoder(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return SplitLines(text);
    }
    QByteArray unified = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    unified.replace("\r\n", "\n");
    unified.replace('\r', '\n');
    // A line end is one byte of its own in UTF-8: a file decoded whole
    // without an error has lines as decoding each gives them, unless a line
    // starts with a byte-order mark, which each line's decoding drops.
    {
        QStringDecoder whole(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = whole.decode(unified);
        if (!whole.hasError() && !text.contains(QChar(0xFEFF)))
            return SplitLines(std::move(text));
    }
    QList<DecodedLine> lines;
    for (const QByteArray& line : unified.split('\n')) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(line);
        lines.append({std::move(text), decoder.hasError()});
    }
    return lines;
}

// Content beyond blank lines and comments.
bool HasContent(const QList<DecodedLine>& lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const DecodedLine& line) {
        const QString trimmed = line.Text.trimmed();
        return !trimmed.isEmpty() && !trimmed.startsWith(u'#');
    });
}

// The user's unreadable file is kept under a second name (a hard link, which
// needs no read) so that no later save can take it away.
void KeepUnreadableFileAside(const QString& path)
{
    const QByteArray aside = QFile::encodeName(path + QStringLiteral(".unreadable"));
    ::unlink(aside.constData());
    if (::link(QFile::encodeName(path).constData(), aside.constData()) != 0)
        AppLogger::Warn(QStringLiteral("AppSettings: 无法保留读取失败的设置文件副本：") + path);
}

// The file last judged to hold no settings, as stat saw it: every fresh
// load would otherwise read, warn about and keep aside the same file again.
class JudgedUnreadable
{
public:
    static bool Is(const struct stat& info)
    {
        QMutexLocker locker(&Lock());
        const std::optional<Identity>& judged = Last();
        return judged && *judged == IdentityOf(info);
    }
    static void Remember(const struct stat& info)
    {
        QMutexLocker locker(&Lock());
        Last() = IdentityOf(info);
    }

private:
    using Identity = std::tuple<dev_t, ino_t, off_t, qint64, qint64>;
    static Identity IdentityOf(const struct stat& info)
    {
        return {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }
    static QMutex& Lock()
    {
        static QMutex lock;
        return lock;
    }
    static std::optional<Identity>& Last()
    {
        static std::optional<Identity> last;
        return last;
    }
};

// The file already holds exactly these bytes, owner-only: a save with
// nothing changed then costs no write and no syncs.
bool StoredAlready(const QString& path, const QByteArray& bytes)
{
    struct stat info
    {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & 07777) != 0600 || info.st_size != bytes.size())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// The folder holds secrets: owner-only, also when it existed wider.
void EnsurePrivateDirectory(const QString& directory)
{
    const QByteArray native = QFile::encodeName(directory);
    struct stat info
    {};
    const bool present = ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
    if (!present) {
        if (!QDir().mkpath(QFileInfo(directory).absolutePath()))
            ThrowErrno(errno ? errno : EIO, QStringLiteral("无法创建文件夹：") + directory);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            ThrowErrno(errno, QStringLiteral("无法创建文件夹：") + directory);
    }
    // Already private: a chmod would still touch the folder's metadata, which
    // the save's folder sync then writes out.
    if (present && (info.st_mode & 07777) == 0700)
        return;
    // Not ours to change (another owner): saving still goes on.
    if (::chmod(native.constData(), 0700) != 0)
        AppLogger::Warn(QStringLiteral("AppSettings: 无法将设置文件夹设为仅本人可访问：") + directory);
}

bool ListIndex(const QString& text, int& index)
{
    const auto number = SettingsValueFormat::ParseInt(text);
    // A hand-edited index must not make the list grow without bound.
    if (!number || *number < 0 || *number > SettingsKeyTable::MaxListIndex)
        return false;
    index = *number;
    return true;
}

} // namespace

AppSettings::AppSettings()
    : SaveDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Screenshots"))
    , ToolbarLayout(ToolbarScenes::Definition(ToolbarScene::Capture).DefaultLayout())
    , StickerAnnotationToolbarLayout(ToolbarScenes::Definition(ToolbarScene::StickerAnnotation).DefaultLayout())
    , RecordPreparationToolbarLayout(ToolbarScenes::Definition(ToolbarScene::RecordPreparation).DefaultLayout())
    , RecordControlToolbarLayout(ToolbarScenes::Definition(ToolbarScene::RecordControl).DefaultLayout())
    , VideoPreviewToolbarLayout(ToolbarScenes::Definition(ToolbarScene::VideoPreview).DefaultLayout())
    , LongScrollToolbarLayout(ToolbarScenes::Definition(ToolbarScene::LongScroll).DefaultLayout())
{}

std::shared_ptr<AppSettings> AppSettings::Current()
{
    if (auto current = CurrentSlot().load())
        return current;
    auto loaded = Load();
    QMutexLocker locker(&SettingsLock());
    if (auto current = CurrentSlot().load())
        return current;
    CurrentSlot().store(loaded);
    return loaded;
}

QString AppSettings::SettingsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tamrix");
}

QString AppSettings::SettingsPath()
{
    return SettingsDirectory() + QStringLiteral("/settings.ini");
}

std::shared_ptr<AppSettings> AppSettings::Load()
{
    auto settings = std::make_shared<AppSettings>();
    const QString path = SettingsPath();
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT) {
        settings->Save();
        return settings;
    }

    bool loadFailed = false;
    bool keptAside = false;
    bool repaired = false;
    bool changed = false;
    QByteArray bytes;
    const QString defaultSaveDirectory = settings->SaveDirectory;
    t_metSecretText = false;
    try {
        if (JudgedUnreadable::Is(info)) {
            loadFailed = true;
            keptAside = true;
        } else if (S_ISREG(info.st_mode) && info.st_size > MaxFileBytes) {
            AppLogger::Warn(
                QStringLiteral("AppSettings: 设置文件过大（") + QString::number(info.st_size) +
                QStringLiteral(" 字节，上限 16 MiB），未读取，已保留为 settings.ini.unreadable，本次使用默认设置"));
            loadFailed = true;
            JudgedUnreadable::Remember(info);
        } else {
            {
                QMutexLocker locker(&CloudSnapshot::ConfigLock());
                bytes = ReadFileBytes(path);
            }
            {
                QMutexLocker locker(&CleanReadLock());
                const CleanRead& last = LastCleanRead();
                if (last.Settings && last.Path == path && last.Bytes == bytes &&
                    last.DefaultSaveDirectory == settings->SaveDirectory) {
                    *settings = *last.Settings;
                    return settings;
                }
            }
            const QList<DecodedLine> lines = DecodeLines(bytes);
            int known = 0;
            for (const DecodedLine& decoded : lines) {
                const QString line = decoded.Text.trimmed();
                if (line.isEmpty() || line.startsWith(u'#'))
                    continue;
                const qsizetype equals = line.indexOf(u'=');
                if (equals <= 0)
                    continue;
                const QString key = line.left(equals).trimmed();
                if (!settings->Apply(key, line.mid(equals + 1).trimmed()))
                    continue;
                ++known;
                repaired = repaired || decoded.Repaired;
                if (decoded.Repaired)
                    AppLogger::Warn(QStringLiteral("AppSettings: 设置项 ") + key +
                                    QStringLiteral(" 的值含无效的 UTF-8 字节，已替换为 U+FFFD"));
            }
            if (known == 0 && HasContent(lines)) {
                AppLogger::Warn(QStringLiteral("AppSettings: 设置文件中没有可识别的设置项，已保留为 "
                                               "settings.ini.unreadable，本次使用默认设置"));
                loadFailed = true;
                JudgedUnreadable::Remember(info);
            }
        }
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("Failed to load settings."), error);
        loadFailed = true;
    }
    // Saving now would replace the user's file with defaults.
    if (loadFailed && !keptAside)
        KeepUnreadableFileAside(path);
    const auto saveIfAllowed = [&] {
        changed = true;
        if (!loadFailed)
            settings->Save();
    };

    const bool legacyKeysMoved = settings->MigrateLegacyTranslateKeys();
    const bool providerSettled = settings->MigrateDefaultTranslateProvider();
    if (legacyKeysMoved || providerSettled)
        saveIfAllowed();
    if (settings->m_metUnreadableSecret) {
        AppLogger::Info(QStringLiteral("AppSettings: 已清除 Beta 通道遗留 dp: 密文（机器绑定密钥，已不可解密）。"));
        saveIfAllowed();
    }
    for (const auto migration : {&AppSettings::MigrateToolbarMatting, &AppSettings::MigrateToolbarWatermark,
                                 &AppSettings::MigrateToolbarRecord, &AppSettings::MigrateClearAllCell,
                                 &AppSettings::MigrateLongScrollSticker, &AppSettings::MigrateCrosshairMode}) {
        if ((settings.get()->*migration)())
            saveIfAllowed();
    }

    // Values as the program writes them: the file is what a save would give.
    // Without a secret's text the writer protects nothing.
    bool readCleanly = !loadFailed && !repaired && !changed && !bytes.isEmpty() && !t_metSecretText &&
                       !settings->m_metUnreadableSecret && !settings->m_warnedKeyUnavailable &&
                       settings->m_storedSecrets.isEmpty() && !KnownUnwritten(bytes);
    if (readCleanly && !settings->WritesAs(bytes)) {
        readCleanly = false;
        QMutexLocker locker(&CleanReadLock());
        LastCleanRead().Unwritten = bytes;
    }

    settings->EnsureDefaultAiConfigs();
    settings->EnsureDefaultAiPrompts();
    if (settings->AiActiveConfigId.trimmed().isEmpty() && !settings->AiConfigs.isEmpty())
        settings->AiActiveConfigId = settings->AiConfigs.constFirst().Id;
    if (readCleanly) {
        auto kept = std::make_shared<const AppSettings>(*settings);
        QMutexLocker locker(&CleanReadLock());
        CleanRead& last = LastCleanRead();
        last.Path = path;
        last.Bytes = bytes;
        last.DefaultSaveDirectory = defaultSaveDirectory;
        last.Settings = std::move(kept);
    }
    return settings;
}

bool AppSettings::WritesAs(const QByteArray& bytes) const
{
    StoredSecrets written;
    return (BuildLines(written).join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8() == bytes;
}

bool AppSettings::Save()
{
    QMutexLocker configLocker(&CloudSnapshot::ConfigLock());
    try {
        EnsurePrivateDirectory(SettingsDirectory());
        StoredSecrets written;
        const QStringList lines = BuildLines(written);
        const QByteArray bytes = (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
        if (!StoredAlready(SettingsPath(), bytes))
            CloudConfigTransaction::AtomicWritePrivateBytes(SettingsPath(), bytes);
        m_storedSecrets = written;
        TranslateProviderDefaultApplied = true;
        PublishToCurrent();
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("Failed to save settings."), error);
        return false;
    }
    return true;
}

QStringList AppSettings::BuildLines(StoredSecrets& written) const
{
    const SecretProtector protector;
    SettingsLineWriter writer(m_storedSecrets, protector);
    for (const SettingsKey& key : SettingsKeyTable::Keys())
        key.Write(*this, writer);
    written = writer.Secrets();
    return QStringList{Header} + writer.Lines();
}

void AppSettings::PublishToCurrent()
{
    QMutexLocker locker(&SettingsLock());
    const auto current = CurrentSlot().load();
    if (!current) {
        auto self = weak_from_this().lock();
        CurrentSlot().store(self ? self : std::make_shared<AppSettings>(*this));
    } else if (current.get() != this) {
        CopyIntoCurrent(current, *this);
    }
}

std::shared_ptr<AppSettings> AppSettings::Reload()
{
    auto loaded = Load();
    QMutexLocker locker(&SettingsLock());
    CurrentSlot().store(loaded);
    return loaded;
}

std::shared_ptr<AppSettings> AppSettings::ReloadInPlace()
{
    auto loaded = Load();
    QMutexLocker locker(&SettingsLock());
    const auto current = CurrentSlot().load();
    if (!current) {
        CurrentSlot().store(loaded);
        return loaded;
    }
    if (current != loaded)
        CopyIntoCurrent(current, *loaded);
    return current;
}

void AppSettings::SyncRunAsAdmin(bool value)
{
    QMutexLocker locker(&SettingsLock());
    const auto current = CurrentSlot().load();
    if (!current)
        return;
    if (OnUiThread()) {
        current->RunAsAdmin = value;
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [value] {
            QMutexLocker uiLocker(&SettingsLock());
            if (const auto live = CurrentSlot().load())
                live->RunAsAdmin = value;
        },
        Qt::QueuedConnection);
}

void AppSettings::CopyFrom(const AppSettings* other)
{
    if (other == nullptr || other == this)
        return;
    const AppSettings defaults;
    for (const SettingsKey& key : SettingsKeyTable::Keys()) {
        if (key.Copy)
            key.Copy(*this, *other, defaults);
    }
    m_storedSecrets = other->m_storedSecrets;
}

bool AppSettings::Apply(const QString& key, const QString& value)
{
    if (key.startsWith(QLatin1String("AiProfile_"), Qt::CaseInsensitive)) {
        ApplyListKey(key, value, true);
        return true;
    }
    if (key.startsWith(QLatin1String("AiPrompt_"), Qt::CaseInsensitive)) {
        ApplyListKey(key, value, false);
        return true;
    }
    const SettingsKey* entry = SettingsKeyTable::Find(key);
    if (entry == nullptr)
        return false;
    if (entry->Read)
        entry->Read(*this, entry->Secret ? OpenSecret(entry->Name, value) : value);
    return true;
}

void AppSettings::ApplyListKey(const QString& key, const QString& value, bool profile)
{
    const QStringList parts = key.split(u'_');
    int index = 0;
    if (parts.size() < 3 || !ListIndex(parts[1], index))
        return;
    const QStringList& fields = profile ? SettingsKeyTable::ProfileFields() : SettingsKeyTable::PromptFields();
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const QString& name) {
        return name.compare(parts[2], Qt::CaseInsensitive) == 0;
    });
    const QString name = field == fields.end() ? QString() : *field;

    if (profile) {
        while (AiConfigs.size() <= index)
            AiConfigs.append(AiApiConfig());
        AiApiConfig& config = AiConfigs[index];
        if (name == QLatin1String("Id"))
            config.Id = value;
        else if (name == QLatin1String("Name"))
            config.Name = value;
        else if (name == QLatin1String("IsEnabled")) {
            if (const auto flag = SettingsValueFormat::ParseFlag(value))
                config.IsEnabled = *flag;
        } else if (name == QLatin1String("Protocol"))
            config.Protocol = value;
        else if (name == QLatin1String("BaseUrl"))
            config.BaseUrl = value;
        else if (name == QLatin1String("ApiKey"))
            config.ApiKey =
                OpenSecret(QStringLiteral("AiProfile_") + QString::number(index) + QStringLiteral("_ApiKey"), value);
        else if (name == QLatin1String("DefaultModel"))
            config.DefaultModel = value;
        else if (name == QLatin1String("CustomModels"))
            config.CustomModels = SettingsValueFormat::ParseList(value);
        else if (name == QLatin1String("CachedModels"))
            config.CachedModels = SettingsValueFormat::ParseList(value);
        return;
    }

    while (AiPromptPresets.size() <= index)
        AiPromptPresets.append(AiPromptPreset());
    AiPromptPreset& preset = AiPromptPresets[index];
    if (name == QLatin1String("Id"))
        preset.Id = value;
    else if (name == QLatin1String("Name"))
        preset.Name = value;
    else if (name == QLatin1String("Content"))
        preset.Content = DecodeMultiline(value);
    else if (name == QLatin1String("IsDefault")) {
        if (const auto flag = SettingsValueFormat::ParseFlag(value))
            preset.IsDefault = *flag;
    }
}

QString AppSettings::OpenSecret(const QString& key, const QString& value)
{
    t_metSecretText = t_metSecretText || !value.isEmpty();
    if (!SecretProtector::IsProtected(value)) {
        m_storedSecrets.remove(key);
        return value; // a plain value of an older file; the next save protects it
    }
    const SecretProtector::OpenResult opened = SecretProtector().Open(value);
    switch (opened.Status) {
    case SecretProtector::OpenStatus::Opened:
        m_storedSecrets.insert(key, {opened.Text, value});
        return opened.Text;
    case SecretProtector::OpenStatus::KeyUnavailable:
        // One failed read of the key must not wipe every secret: keep the text.
        if (!m_warnedKeyUnavailable) {
            AppLogger::Warn(QStringLiteral("AppSettings: 无法读取设置密钥文件，受保护的设置值保持原样：") +
                            SecretProtector::DefaultKeyPath());
            m_warnedKeyUnavailable = true;
        }
        m_storedSecrets.insert(key, {value, value});
        return value;
    case SecretProtector::OpenStatus::Unreadable:
        break;
    }
    m_metUnreadableSecret = true;
    m_storedSecrets.remove(key);
    return QLatin1String("");
}

QString AppSettings::EncodeMultiline(const QString& text)
{
    return SettingsValueFormat::EncodeMultiline(text);
}

QString AppSettings::DecodeMultiline(const QString& text)
{
    return SettingsValueFormat::DecodeMultiline(text);
}

void AppSettings::ResetCurrentForTesting()
{
    QMutexLocker locker(&SettingsLock());
    CurrentSlot().store(nullptr);
}

} // namespace Ostrane::Core
