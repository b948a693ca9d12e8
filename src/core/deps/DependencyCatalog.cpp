#include "core/deps/DependencyCatalog.h"

#include "base/util/AtomicFile.h"
#include "base/util/JsonTree.h"
#include "base/util/OrderedJsonWriter.h"
#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace Ostrane::Core {

namespace {

// Serialises every read-modify-write of the lock file.
QMutex& CatalogLock()
{
    static QMutex lock;
    return lock;
}

constexpr qsizetype HashBufferBytes = 1024 * 1024;

DepLockTable LoadLockNoLock()
{
    DepLockTable table;
    QFile file(DependencyCatalog::LockPath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return table;
    try {
        const JsonTree root = JsonTree::Parse(file.readAll());
        const JsonTree* packages = root.Member(u"packages");
        if (!packages || !packages->IsObject())
            return table;
        const QList<JsonTree>& values = packages->Elements();
        const QList<QString>& names = packages->MemberNames();
        for (qsizetype i = 0; i < values.size() && i < names.size(); ++i) {
            const JsonTree& value = values.at(i);
            if (!value.IsObject())
                continue;
            DepLockEntry entry;
            entry.Version = DepManifest::Str(value, u"version");
            entry.Sha256 = DepManifest::Str(value, u"sha256");
            entry.Source = DepManifest::Str(value, u"source");
            entry.VerifiedUtc =
                UtcTimestamp::Parse(DepManifest::Str(value, u"verifiedUtc")).value_or(UtcTimestamp::MinValue());
            table.Put(names.at(i), entry);
        }
    } catch (const std::exception&) {
        // A damaged file counts as what was read of it.
    }
    return table;
}

void SaveLockNoLock(const DepLockTable& table)
{
    QDir().mkpath(DependencyCatalog::ComponentsRoot());
    AtomicFile::Write(DependencyCatalog::LockPath(), DependencyCatalog::LockFileBytes(table, UtcTimestamp::Now()));
}

} // namespace

const DepLockEntry* DepLockTable::Find(const QString& id) const
{
    for (const auto& [key, entry] : m_entries) {
        if (key.compare(id, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

void DepLockTable::Put(const QString& id, const DepLockEntry& entry)
{
    for (auto& [key, existing] : m_entries) {
        if (key.compare(id, Qt::CaseInsensitive) == 0) {
            existing = entry;
            return;
        }
    }
    m_entries.append({id, entry});
}

bool DepLockTable::Remove(const QString& id)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first.compare(id, Qt::CaseInsensitive) == 0) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}

QString DependencyCatalog::ComponentsRoot()
{
    return QDir(AppSettings::SettingsDirectory()).filePath(QStringLiteral("deps"));
}

QString DependencyCatalog::ManifestCachePath()
{
    return QDir(ComponentsRoot()).filePath(QStringLiteral("deps.json"));
}

QString DependencyCatalog::LockPath()
{
    return QDir(ComponentsRoot()).filePath(QStringLiteral("deps.lock.json"));
}

QString DependencyCatalog::DownloadDir()
{
    return QDir(ComponentsRoot()).filePath(QStringLiteral("_download"));
}

QString DependencyCatalog::PackageDir(const DepPackageDef& package)
{
    return QDir(ComponentsRoot()).filePath(package.DirName());
}

QString DependencyCatalog::OfflinePackagesDir()
{
    QString components = qEnvironmentVariable("TAMRIX_COMPONENTS_DIR");
    if (components.isEmpty()) {
        QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
        if (cache.isEmpty())
            cache = QDir::homePath() + QStringLiteral("/.cache");
        components = cache + QStringLiteral("/tamrix/components");
    }
    return QDir(components).filePath(QStringLiteral("packages"));
}

std::shared_ptr<const DepManifest> DependencyCatalog::LoadCachedManifest()
{
    QFile file(ManifestCachePath());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    std::shared_ptr<const DepManifest> manifest;
    DepManifest::TryParse(file.readAll(), manifest);
    return manifest;
}

void DependencyCatalog::SaveManifestCache(const QByteArray& text)
{
    QDir().mkpath(ComponentsRoot());
    AtomicFile::Write(ManifestCachePath(), text);
}

DepLockTable DependencyCatalog::LoadLock()
{
    QMutexLocker lock(&CatalogLock());
    return LoadLockNoLock();
}

void DependencyCatalog::WriteLock(const QString& id, const DepPackageDef& package, const QString& source)
{
    QMutexLocker lock(&CatalogLock());
    DepLockTable table = LoadLockNoLock();
    table.Put(id, DepLockEntry{package.Version, package.Sha256, source, UtcTimestamp::Now()});
    SaveLockNoLock(table);
}

void DependencyCatalog::RemoveLock(const QString& id)
{
    QMutexLocker lock(&CatalogLock());
    DepLockTable table = LoadLockNoLock();
    if (table.Remove(id))
        SaveLockNoLock(table);
}

QByteArray DependencyCatalog::LockFileBytes(const DepLockTable& table, UtcTimestamp updatedAt)
{
    OrderedJsonWriter::Options options;
    options.Indent = QStringLiteral("  ");
    options.NewLine = QStringLiteral("\r\n");
    options.EscapeNonAscii = false;
    OrderedJsonWriter writer(options);
    writer.BeginObject();
    writer.Name(u"schema").Int(1);
    writer.Name(u"updatedAtUtc").String(updatedAt.ToRoundTripString());
    writer.Name(u"packages").BeginObject();
    for (const auto& [id, entry] : table.Entries()) {
        writer.Name(id).BeginObject();
        writer.Name(u"version").String(entry.Version);
        writer.Name(u"sha256").String(entry.Sha256);
        writer.Name(u"source").String(entry.Source);
        writer.Name(u"verifiedUtc").String(entry.VerifiedUtc.ToRoundTripString());
        writer.EndObject();
    }
    writer.EndObject();
    writer.EndObject();
    return writer.ToUtf8();
}

bool DependencyCatalog::IsReady(const DepLockTable& table, const DepPackageDef& package)
{
    const DepLockEntry* entry = table.Find(package.Id);
    return entry && entry->Version == package.Version &&
           entry->Sha256.compare(package.Sha256, Qt::CaseInsensitive) == 0 && AllFilesPresentWithSize(package);
}

bool DependencyCatalog::AllFilesPresentWithSize(const DepPackageDef& package)
{
    const QDir folder(PackageDir(package));
    for (const DepFileDef& file : package.Files) {
        const QFileInfo info(folder.filePath(file.Name));
        if (!info.isFile() || info.size() != file.Size)
            return false;
    }
    return true;
}

bool DependencyCatalog::VerifyFilesByHash(const DepPackageDef& package)
{
    const QDir folder(PackageDir(package));
    for (const DepFileDef& file : package.Files) {
        if (Sha256File(folder.filePath(file.Name)).compare(file.Sha256, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QString DependencyCatalog::Sha256File(const QString& path)
{
    QFile file(path);
    // Whole 1 MiB reads go straight to the buffer, without a copy through QFile's own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    std::vector<char> buffer(HashBufferBytes);
    for (;;) {
        const qint64 read = file.read(buffer.data(), HashBufferBytes);
        if (read < 0)
            return {};
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(read)) != 1)
            return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), length).toHex());
}

} // namespace Ostrane::Core
