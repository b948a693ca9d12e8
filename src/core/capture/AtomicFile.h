#pragma once

#include <QByteArray>
#include <QString>

namespace Ostrane::Core::Capture {

// Writes a file so that a reader sees either the old content or the complete
// new one: the bytes go to a temporary file in the same folder, every write
// checked, flushed to disk and renamed over the target. On failure the
// temporary file is removed and the target stays as it was.
class AtomicFile
{
public:
    AtomicFile() = delete;

    // A new file gets the usual mode (0666 less the umask), an existing one
    // keeps its mode; through a symbolic link the file it points to is replaced. Throws std::runtime_error naming the
    // path and the reason.
    static void Write(const QString& path, const QByteArray& bytes);
};

} // namespace Ostrane::Core::Capture
