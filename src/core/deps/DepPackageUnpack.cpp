#include "core/deps/DepPackageUnpack.h"

#include "base/util/OperationCanceledError.h"
#include "core/deps/DepDownloadErrors.h"
#include "core/deps/DependencyCatalog.h"
#include "core/deps/DependencyFailedException.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace Ostrane::Core {

namespace {

struct ZipCloser
{
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct ZipFileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileCloser>;

constexpr zip_uint64_t ReadBytes = 128 * 1024;

bool AlreadyInstalled(const QString& target, const DepFileDef& file)
{
    const QFileInfo info(target);
    return info.isFile() && info.size() == file.Size &&
           DependencyCatalog::Sha256File(target).compare(file.Sha256, Qt::CaseInsensitive) == 0;
}

// Only the owner-execute bit of a Unix entry survives: 0755 or 0644.
QFileDevice::Permissions PermissionsOf(zip_t* archive, zip_uint64_t index)
{
    constexpr QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther;
    constexpr QFileDevice::Permissions executable =
        plain | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return plain;
    return ((attributes >> 16) & S_IXUSR) != 0 ? executable : plain;
}

void ExtractEntry(zip_t* archive, zip_uint64_t index, const QString& target, const std::stop_token& cancel)
{
    const ZipEntry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        throw std::runtime_error(std::string("组件包条目无法读取：") + zip_strerror(archive));
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        throw DiskWriteError(QStringLiteral("无法写入 ") + target + QStringLiteral("：") + output.errorString());
    std::vector<char> buffer(ReadBytes);
    for (;;) {
        if (cancel.stop_requested())
            throw OperationCanceledError();
        const zip_int64_t read = zip_fread(entry.get(), buffer.data(), ReadBytes);
        if (read < 0)
            throw std::runtime_error(std::string("组件包条目读取失败：") + zip_file_strerror(entry.get()));
        if (read == 0)
            break;
        if (output.write(buffer.data(), read) != read)
            throw DiskWriteError(QStringLiteral("无法写入 ") + target + QStringLiteral("：") + output.errorString());
    }
    if (!output.commit())
        throw DiskWriteError(QStringLiteral("无法写入 ") + target + QStringLiteral("：") + output.errorString());
    if (!QFile::setPermissions(target, PermissionsOf(archive, index)))
        throw DiskWriteError(QStringLiteral("无法设置 ") + target + QStringLiteral(" 的权限"));
}

} // namespace

void DepPackageUnpack::Extract(const DepPackageDef& package, const QString& zipPath, std::stop_token cancel, Mode mode)
{
    const QString folder = DependencyCatalog::PackageDir(package);
    if (!QDir().mkpath(folder))
        throw DiskWriteError(QStringLiteral("无法创建 ") + folder);
    int error = 0;
    const ZipArchive archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        const std::string text = zip_error_strerror(&detail);
        zip_error_fini(&detail);
        throw std::runtime_error("组件包无法打开：" + text);
    }
    for (const DepFileDef& file : package.Files) {
        if (cancel.stop_requested())
            throw OperationCanceledError();
        const QString target = QDir(folder).filePath(file.Name);
        if (mode == Mode::Resume && AlreadyInstalled(target, file))
            continue;
        const zip_int64_t index = zip_name_locate(archive.get(), file.ArchiveEntry.toUtf8().constData(), 0);
        if (index < 0)
            throw DependencyFailedException(
                (mode == Mode::Resume ? QStringLiteral("组件包内缺少 ") : QStringLiteral("压缩包内缺少 ")) + file.Name);
        ExtractEntry(archive.get(), static_cast<zip_uint64_t>(index), target, cancel);
    }
}

} // namespace Ostrane::Core
