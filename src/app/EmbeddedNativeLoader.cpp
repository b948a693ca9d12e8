#include "app/EmbeddedNativeLoader.h"

#include "app/ElevationHelper.h"
#include "base/logging/AppLogger.h"
#include "base/util/AtomicFile.h"
#include "core/settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <exception>
#include <link.h>
#include <stdexcept>
#include <sys/stat.h>
#include <zlib.h>

namespace Ostrane::App {
namespace {

using Core::AppLogger;

struct LoaderState
{
    QMutex Lock;
    QString Folder;
};

LoaderState& State()
{
    static LoaderState state;
    return state;
}

void SetExtractionFolder(const QString& folder)
{
    LoaderState& state = State();
    QMutexLocker locker(&state.Lock);
    state.Folder = folder;
}

// The uncompressed size a gzip stream's trailer records (modulo 2^32), or -1.
qint64 RecordedSize(const QString& resourcePath)
{
    QFile resource(resourcePath);
    if (!resource.open(QIODevice::ReadOnly) || resource.size() < 18 || !resource.seek(resource.size() - 4))
        return -1;
    const QByteArray trailer = resource.read(4);
    if (trailer.size() != 4)
        return -1;
    const auto byte = [&trailer](int index) { return static_cast<quint32>(static_cast<quint8>(trailer[index])); };
    return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
}

QByteArray Gunzip(const QByteArray& packed, qint64 expectedSize)
{
    z_stream stream{};
    // 16 + window bits: a gzip header and trailer, checked.
    if (::inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw std::runtime_error("inflateInit2 失败");
    QByteArray unpacked;
    unpacked.reserve(expectedSize > 0 ? expectedSize : packed.size() * 3);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = static_cast<uInt>(packed.size());
    char buffer[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status == Z_OK || status == Z_STREAM_END)
            unpacked.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    ::inflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("资源不是完整的 gzip 数据");
    return unpacked;
}

// Owner-only, as code is loaded from it.
void EnsureFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(QFileInfo(folder).absolutePath()) ||
        (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST))
        throw std::runtime_error(QString(QStringLiteral("无法创建文件夹：") + folder).toStdString());
}

QString LoadedPathOf(void* handle)
{
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return {};
    return QFile::decodeName(map->l_name);
}

QString DlError()
{
    const char* text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

void EmbeddedNativeLoader::Initialize()
{
    Initialize(CombineFileNames(), PreloadedFileNames());
}

void EmbeddedNativeLoader::Initialize(const QStringList& fileNames, const QStringList& preloaded)
{
    static std::atomic_bool initialised{false};
    if (initialised.exchange(true))
        return;
    try {
        const QString folder = DefaultFolder();
        SetExtractionFolder(folder);
        if (ExtractAll(fileNames, folder).isEmpty())
            return;
        // A running process cannot change where its loader searches: loading
        // by path now makes the later loads by soname find these copies.
        for (const QString& fileName : preloaded)
            PreLoadFromDisk(fileName);
        AppLogger::Info(QStringLiteral("EmbeddedNativeLoader 初始化完成，释放目录=") + folder);
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("EmbeddedNativeLoader 初始化异常"), exception);
    } catch (...) {
        AppLogger::Error(QStringLiteral("EmbeddedNativeLoader 初始化异常"));
    }
}

QStringList EmbeddedNativeLoader::CombineFileNames()
{
    return {};
}

QStringList EmbeddedNativeLoader::PreloadedFileNames()
{
    return {};
}

QString EmbeddedNativeLoader::DefaultFolder()
{
    return Core::AppSettings::SettingsDirectory() + QStringLiteral("/native");
}

QString EmbeddedNativeLoader::ExtractionFolder()
{
    LoaderState& state = State();
    QMutexLocker locker(&state.Lock);
    return state.Folder;
}

QString EmbeddedNativeLoader::ResourcePath(const QString& fileName)
{
    return QStringLiteral(":/") + ResourcePrefix + fileName;
}

QStringList EmbeddedNativeLoader::ExtractAll(const QStringList& fileNames, const QString& folder)
{
    QStringList present;
    try {
        for (const QString& fileName : fileNames) {
            const QString resourcePath = ResourcePath(fileName);
            if (!QFileInfo(resourcePath).isFile())
                continue;
            EnsureFolder(folder);
            const QString target = QDir(folder).filePath(fileName);
            if (NeedsRefresh(resourcePath, target)) {
                QFile resource(resourcePath);
                if (!resource.open(QIODevice::ReadOnly))
                    continue;
                Core::AtomicFile::Write(target, Gunzip(resource.readAll(), RecordedSize(resourcePath)));
            }
            present.append(target);
        }
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("EmbeddedNativeLoader 释放资源失败"), exception);
    }
    return present;
}

bool EmbeddedNativeLoader::NeedsRefresh(const QString& resourcePath, const QString& target)
{
    const QFileInfo file(target);
    if (!file.isFile())
        return true;
    const QString executable = ElevationHelper::ResolveExecutablePath();
    if (!executable.isEmpty() && file.lastModified() < QFileInfo(executable).lastModified())
        return true;
    // A copy cut short (a crash or a full disk while it was written) is
    // repaired, not loaded at every start.
    const qint64 expected = RecordedSize(resourcePath);
    return expected < 0 || (file.size() & 0xFFFFFFFF) != expected;
}

void* EmbeddedNativeLoader::PreLoadFromDisk(const QString& fileName)
{
    try {
        const QString folder = ExtractionFolder();
        if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(u'/'))
            return nullptr;
        const QString target = QDir(folder).filePath(fileName);
        if (!QFileInfo(target).isFile())
            return nullptr;
        if (void* existing = ::dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_NOLOAD)) {
            const QString loaded = LoadedPathOf(existing);
            if (QFileInfo(loaded).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
                AppLogger::Warn(QStringLiteral("EmbeddedNativeLoader: ") + fileName +
                                QStringLiteral(" 的 app-local 副本未生效，进程内已存在同名模块 ") + loaded);
            return existing;
        }
        void* handle = ::dlopen(QFile::encodeName(target).constData(), RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr)
            AppLogger::Warn(QStringLiteral("EmbeddedNativeLoader: dlopen 失败 ") + fileName + QStringLiteral("，") +
                            DlError());
        return handle;
    } catch (const std::exception& exception) {
        AppLogger::Error(QStringLiteral("EmbeddedNativeLoader: 预加载异常 ") + fileName, exception);
        return nullptr;
    }
}

void* EmbeddedNativeLoader::ResolveDllImport(const QString& libraryName)
{
    static const QRegularExpression sharedObject(QStringLiteral("\\.so(\\.|$)"));
    if (ExtractionFolder().isEmpty() || libraryName.isEmpty() || libraryName.contains(u'/'))
        return nullptr;
    const QString fileName = libraryName.contains(sharedObject) ? libraryName : libraryName + QStringLiteral(".so");
    return PreLoadFromDisk(fileName);
}

} // namespace Ostrane::App
