#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace Ostrane::Core {

// Durable file writes: a reader sees either the old content or the complete
// new one. Every failure throws std::system_error naming the path.
class AtomicFile
{
public:
    AtomicFile() = delete;

    // The bytes go to an exclusively created temporary file in the same
    // folder, every write checked, flushed to disk and renamed over the
    // target. On failure the temporary file is removed and the target stays
    // as it was. A new file gets 0666 less the umask, an existing one keeps
    // its mode; through a symbolic link the file it points to is replaced.
    static void Write(const QString& path, const QByteArray& bytes);

    // Creates or truncates path with the given mode and writes every byte,
    // flushed to disk. Not atomic by itself: callers write a temporary name.
    static void WriteDurably(const QString& path, const QByteArray& bytes, mode_t mode);

    // Makes a rename inside the folder of path durable.
    static void SyncFolderOf(const QString& path);
};

} // namespace Ostrane::Core
