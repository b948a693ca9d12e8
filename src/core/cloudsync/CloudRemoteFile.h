#pragma once

#include <QString>

namespace Ostrane::Core::CloudSync {

// One file of a cloud revision store, or one revision taken out of an archive
// file.
struct CloudRemoteFile
{
    // How the transport finds the file again: its name in a WebDAV folder,
    // or the key an archive gives a revision it holds.
    QString Key;
    // 32 hexadecimal digits; an archive's own id for an archive file.
    QString RevisionId;
    // Many old revisions in one file.
    bool IsArchive = false;

    friend bool operator==(const CloudRemoteFile&, const CloudRemoteFile&) = default;
};

} // namespace Ostrane::Core::CloudSync
