#pragma once

#include "core/deps/DepFileDef.h"

#include <QList>
#include <QString>

namespace Ostrane::Core {

// One downloadable component as the manifest lists it.
struct DepPackageDef
{
    // Compared ignoring case.
    QString Id;
    // Compared exactly against the lock file.
    QString Version;
    // The ZIP's name on the component server and in the download folder.
    QString File;
    // Kept as listed; requests address the server by File.
    QString DownloadUrl;
    // Of the whole ZIP, hexadecimal, compared ignoring case.
    QString Sha256;
    QList<DepFileDef> Files;
    // Of the ZIP; 0 when the manifest gives none.
    qint64 Size = 0;

    // The package folder relative to the components root: "ffmpeg/7.1".
    QString DirName() const { return Id + u'/' + Version; }
    // The sum of the files' sizes.
    qint64 InstalledBytes() const;
};

} // namespace Ostrane::Core
