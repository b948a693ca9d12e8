#include "base/util/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Ostrane::Core {
namespace {

[[noreturn]] void Fail(const QString& path, int error)
{
    throw std::system_error(error, std::generic_category(),
                            QString(QStringLiteral("无法写入文件：") + path).toStdString());
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    void Reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and reports the result: a failed close can mean lost data.
    int Close() { return ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno; }

private:
    int m_fd;
};

// 0 or the errno of the failed step; the descriptor is closed either way.
int WriteAllAndClose(FileDescriptor& fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd.Get(), bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += n;
    }
    if (::fsync(fd.Get()) != 0)
        return errno;
    return fd.Close();
}

// The longest file name the file systems take, in bytes.
constexpr qsizetype MaxNameBytes = 255;

// target.tmp-<suffix>, or a hidden .tmp-<suffix> in the same folder when
// the target's name leaves no room for the addition.
QByteArray TemporaryPathFor(const QString& target, const QString& suffix)
{
    const QString addition = QStringLiteral(".tmp-") + suffix;
    const QFileInfo info(target);
    if (QFile::encodeName(info.fileName()).size() + QFile::encodeName(addition).size() <= MaxNameBytes)
        return QFile::encodeName(target + addition);
    return QFile::encodeName(info.path() + u'/' + addition);
}

// Created exclusively beside the target, removed again unless renamed into place.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString& target)
    {
        for (int attempt = 0; attempt < 16 && m_fd.Get() < 0; ++attempt) {
            const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
            m_path = TemporaryPathFor(target, suffix);
            m_fd.Reset(::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (m_fd.Get() < 0 && errno != EEXIST)
                break;
        }
        m_openError = m_fd.Get() < 0 ? errno : 0;
    }

    ~TemporaryFile()
    {
        m_fd.Reset(-1);
        if (!m_path.isEmpty() && !m_renamed)
            ::unlink(m_path.constData());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int OpenError() const { return m_openError; }
    FileDescriptor& Descriptor() { return m_fd; }

    int RenameOnto(const QByteArray& target)
    {
        if (::rename(m_path.constData(), target.constData()) != 0)
            return errno;
        m_renamed = true;
        return 0;
    }

private:
    QByteArray m_path;
    FileDescriptor m_fd;
    int m_openError = 0;
    bool m_renamed = false;
};

} // namespace

void AtomicFile::Write(const QString& requestedPath, const QByteArray& bytes)
{
    // A link stays a link: the file it points to is replaced.
    const QFileInfo requested(requestedPath);
    const QString path = requested.isSymLink() && requested.exists() ? requested.canonicalFilePath() : requestedPath;
    const QByteArray target = QFile::encodeName(path);
    TemporaryFile temporary(path);
    if (temporary.Descriptor().Get() < 0)
        Fail(requestedPath, temporary.OpenError());
    struct stat existing
    {};
    if (::stat(target.constData(), &existing) == 0)
        ::fchmod(temporary.Descriptor().Get(), existing.st_mode & 07777);
    if (const int error = WriteAllAndClose(temporary.Descriptor(), bytes))
        Fail(requestedPath, error);
    if (const int error = temporary.RenameOnto(target))
        Fail(requestedPath, error);
    SyncFolderOf(path);
}

void AtomicFile::WriteDurably(const QString& path, const QByteArray& bytes, mode_t mode)
{
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (fd.Get() < 0)
        Fail(path, errno);
    ::fchmod(fd.Get(), mode);
    if (const int error = WriteAllAndClose(fd, bytes))
        Fail(path, error);
}

void AtomicFile::SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

} // namespace Ostrane::Core
