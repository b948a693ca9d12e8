#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace Tamrix::Test {

struct ZipEntrySpec
{
    QString Name;
    // The entry's bytes, or the content of SourceFile when that is given.
    QByteArray Data;
    QString SourceFile;
    // Unix permission bits recorded for the entry; none: no Unix attributes.
    std::optional<unsigned> UnixMode;
};

// Writes a ZIP with these entries (stored, not compressed, when asked);
// false when libzip failed.
bool WriteZip(const QString& path, const QList<ZipEntrySpec>& entries, bool stored = false);

} // namespace Tamrix::Test
