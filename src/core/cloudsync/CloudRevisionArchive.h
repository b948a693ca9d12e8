#pragma once

#include "core/cloudsync/CloudRemoteFile.h"
#include "core/cloudsync/CloudRevision.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

namespace Ostrane::Core::CloudSync {

// Keeps a revision store small: packs all revisions of a run that ended in
// agreement into one archive file (the newest full, older ones pruned) and
// deletes the files it replaced, and expands archives again when the store is
// listed. One per transport object; it remembers what was listed and created,
// so that it only ever deletes files whose revisions it has packed. Used by
// one task at a time.
class CloudRevisionArchive
{
public:
    using ReadFile = std::function<QCoro::Task<QString>(CloudRemoteFile file, std::stop_token cancel)>;
    using UploadArchive =
        std::function<QCoro::Task<CloudRemoteFile>(QString archiveId, QString json, std::stop_token cancel)>;
    using DeleteFile = std::function<QCoro::Task<void>(CloudRemoteFile file, std::stop_token cancel)>;
    using StillValid = std::function<bool()>;

    static constexpr qsizetype MaxArchiveBytes = 16 * 1024 * 1024;
    // The head and the 29 newest others keep their configuration.
    static constexpr int FullRevisionsKept = 30;

    // 32 hexadecimal digits whose version digit (index 12) is "8".
    static bool IsArchiveId(const QString& text);
    static QString NewArchiveId();

    // Replaces each archive file of the listing by one file per revision it
    // holds, keyed "<archive key>#<revision id>", and remembers the listing.
    QCoro::Task<QList<CloudRemoteFile>> ExpandAsync(QList<CloudRemoteFile> files, ReadFile read,
                                                    std::stop_token cancel);
    // The revision JSON of a file that came out of an archive.
    std::optional<QString> KeptText(const QString& key) const;
    // A file the transport has just created; whether its id was new.
    bool Created(const CloudRemoteFile& file);

    // The revisions of an archive file whose name gives expectedId.
    static QList<CloudRevision> Parse(const QString& text, const QString& expectedId);
    // Compact, revisions in the given order, each as its own ToJson.
    static QString ToJson(const QString& archiveId, const QList<CloudRevision>& revisions);

    // Packs revisions (all of the run's) into a new archive and deletes the
    // listed files once it reads back intact. Does nothing unless there is
    // one full head, the store needs it and stillValid holds.
    QCoro::Task<void> CompactAsync(QList<CloudRevision> revisions, StillValid stillValid, UploadArchive upload,
                                   ReadFile read, DeleteFile remove, std::stop_token cancel);

    const QList<CloudRemoteFile>& ListedFiles() const { return m_listed; }

private:
    QHash<QString, QString> m_keptTexts;
    QList<CloudRemoteFile> m_listed;
    QSet<QString> m_knownIds;
};

} // namespace Ostrane::Core::CloudSync
