#pragma once

#include <QString>

namespace Ostrane::Platform {

// The resident pages of a file this process maps without writing (a
// library's code and constants) handed back to the kernel. They leave the
// process's resident size and load again from the file when next touched,
// so this suits code that will not run for a while.
class MappedFilePages
{
public:
    MappedFilePages() = delete;

    // Bytes of the mappings advised; 0 when the file is not mapped here or
    // the kernel does not page out on request.
    static qint64 PageOut(const QString& filePath);
};

} // namespace Ostrane::Platform
