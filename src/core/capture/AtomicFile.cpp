#include "core/capture/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Ostrane::Core::Capture {
namespace {

[[noreturn]] void Fail(const QString& path, int error)
{
    const QString message = QStringLiteral("无法写入文件：") + path + QStringLiteral("（") +
                            QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral("）");
    throw std::runtime_error(message.toStdString());
}

// The temporary file: created exclusively beside the target, removed again
// unless it was renamed into place.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QString& target)
    {
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
            m_path = QFile::encodeName(target + QStringLiteral(".tmp-") + suffix);
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        m_error = m_fd < 0 ? errno : 0;
    }

    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.isEmpty() && !m_renamed)
            ::unlink(m_path.constData());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int OpenError() const { return m_error; }
    int Descriptor() const { return m_fd; }

    // 0 or the errno of the failed step.
    int WriteAll(const QByteArray& bytes)
    {
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            written += n;
        }
        if (::fsync(m_fd) != 0)
            return errno;
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 ? 0 : errno;
    }

    int RenameOnto(const QByteArray& target)
    {
        if (::rename(m_path.constData(), target.constData()) != 0)
            return errno;
        m_renamed = true;
        return 0;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_renamed = false;
};

void SyncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void AtomicFile::Write(const QString& requestedPath, const QByteArray& bytes)
{
    // A link stays a link: the file it points to is replaced.
    const QFileInfo requested(requestedPath);
    const QString path = requested.isSymLink() && requested.exists() ? requested.canonicalFilePath() : requestedPath;
    const QByteArray target = QFile::encodeName(path);
    TemporaryFile temporary(path);
    if (temporary.Descriptor() < 0)
        Fail(requestedPath, temporary.OpenError());
    struct stat existing
    {};
    if (::stat(target.constData(), &existing) == 0)
        ::fchmod(temporary.Descriptor(), existing.st_mode & 07777);
    if (const int error = temporary.WriteAll(bytes))
        Fail(requestedPath, error);
    if (const int error = temporary.RenameOnto(target))
        Fail(requestedPath, error);
    SyncFolder(path);
}

} // namespace Ostrane::Core::Capture
