#pragma once

#include <QString>
#include <QtGlobal>

namespace Ostrane::Core {

// One file a component package installs.
struct DepFileDef
{
    // A single file name inside the package folder.
    QString Name;
    // The exact entry name inside the ZIP.
    QString ArchiveEntry;
    // Hexadecimal, compared ignoring case.
    QString Sha256;
    qint64 Size = 0;
};

} // namespace Ostrane::Core
