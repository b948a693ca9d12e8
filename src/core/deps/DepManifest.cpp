#include "core/deps/DepManifest.h"

#include "base/util/JsonTree.h"

#include <limits>
#include <numeric>
#include <stdexcept>

namespace Ostrane::Core {

namespace {

// A malformed value that rejects the whole manifest.
struct Rejected
{};

// A number read as a 64-bit integer; 0 when absent or not a number.
qint64 SizeOf(const JsonTree& object)
{
    const JsonTree* value = object.Member(u"size");
    if (!value || !value->IsNumber())
        return 0;
    const std::optional<qint64> size = value->Int64();
    if (!size)
        throw Rejected{};
    return *size;
}

int SchemaOf(const JsonTree& root)
{
    const JsonTree* value = root.Member(u"schema");
    if (!value || !value->IsNumber())
        return 0;
    const std::optional<qint64> schema = value->Int64();
    if (!schema || *schema < std::numeric_limits<int>::min() || *schema > std::numeric_limits<int>::max())
        throw Rejected{};
    return static_cast<int>(*schema);
}

QString GeneratedOf(const JsonTree& root)
{
    const JsonTree* value = root.Member(u"generated");
    if (!value || value->IsNull())
        return {};
    if (!value->IsString())
        throw Rejected{};
    return value->Text();
}

QList<DepFileDef> FilesOf(const JsonTree& files)
{
    QList<DepFileDef> result;
    for (const JsonTree& entry : files.Elements()) {
        if (!entry.IsObject())
            continue;
        DepFileDef file;
        file.Name = DepManifest::Str(entry, u"name");
        file.Sha256 = DepManifest::Str(entry, u"sha256");
        if (!DepManifest::IsFileName(file.Name) || file.Sha256.isEmpty())
            continue;
        file.ArchiveEntry = DepManifest::Str(entry, u"archive_entry");
        if (file.ArchiveEntry.isEmpty())
            file.ArchiveEntry = file.Name;
        file.Size = SizeOf(entry);
        result.append(file);
    }
    return result;
}

} // namespace

qint64 DepPackageDef::InstalledBytes() const
{
    return std::accumulate(Files.cbegin(), Files.cend(), qint64(0),
                           [](qint64 sum, const DepFileDef& file) { return sum + file.Size; });
}

bool DepManifest::TryParse(const QByteArray& json, std::shared_ptr<const DepManifest>& manifest)
{
    manifest.reset();
    try {
        const JsonTree root = JsonTree::Parse(json);
        if (!root.IsObject() || SchemaOf(root) != 1)
            return false;
        const JsonTree* deps = root.Member(u"deps");
        if (!deps || !deps->IsArray())
            return false;
        auto parsed = std::make_shared<DepManifest>();
        parsed->Generated = GeneratedOf(root);
        for (const JsonTree& entry : deps->Elements()) {
            if (!entry.IsObject())
                continue;
            DepPackageDef package;
            package.Id = Str(entry, u"id");
            package.Version = Str(entry, u"version");
            package.File = Str(entry, u"file");
            package.Sha256 = Str(entry, u"sha256");
            if (!IsFileName(package.Id) || !IsFileName(package.Version) || !IsFileName(package.File) ||
                package.Sha256.isEmpty())
                continue;
            const JsonTree* files = entry.Member(u"files");
            if (!files || !files->IsArray())
                continue;
            package.Files = FilesOf(*files);
            if (package.Files.isEmpty())
                continue;
            package.DownloadUrl = Str(entry, u"download_url");
            package.Size = SizeOf(entry);
            parsed->Packages.append(package);
        }
        if (parsed->Packages.isEmpty())
            return false;
        manifest = std::move(parsed);
        return true;
    } catch (const Rejected&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

const DepPackageDef* DepManifest::Find(const QString& id) const
{
    for (const DepPackageDef& package : Packages) {
        if (package.Id.compare(id, Qt::CaseInsensitive) == 0)
            return &package;
    }
    return nullptr;
}

QString DepManifest::Str(const JsonTree& object, QStringView name)
{
    const JsonTree* value = object.Member(name);
    return value && value->IsString() ? value->Text() : QString();
}

bool DepManifest::IsFileName(const QString& text)
{
    if (text.isEmpty() || text == u"." || text == u"..")
        return false;
    if (text.endsWith(u'.') || text.endsWith(u' '))
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || QStringView(u"\"<>|:*?\\/").contains(c))
            return false;
    }
    return true;
}

} // namespace Ostrane::Core
