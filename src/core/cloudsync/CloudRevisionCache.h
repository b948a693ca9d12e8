#pragma once

#include "core/cloudsync/CloudRevision.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace Ostrane::Core::CloudSync {

// The engine's copies of a store's revision files, one per listed file key,
// each protected for the user as a whole file (it may hold secrets). Reading,
// parsing and writing run on the thread pool: opening and parsing a store's
// worth of revisions is no work for the UI thread. Continuations stay on the
// caller's thread.
class CloudRevisionCache
{
public:
    // A file's text and what it parses to, or why it does not.
    struct Parsed
    {
        std::optional<QString> Text; // none: not in the cache
        std::optional<CloudRevision> Revision;
        std::exception_ptr Error;
    };

    explicit CloudRevisionCache(const QString& storeFolder);

    QString PathOf(const QString& fileKey) const;

    // The cached copy of each key, in order; a copy that does not open is
    // not in the cache.
    QCoro::Task<std::vector<Parsed>> ReadAsync(QStringList fileKeys) const;
    // Texts read from the store.
    static QCoro::Task<std::vector<Parsed>> ParseAsync(QStringList texts);
    // (file key, text) pairs; the first failure is raised after the others.
    QCoro::Task<void> WriteAsync(QList<std::pair<QString, QString>> entries) const;
    // Deletes the copies of every key not given.
    QCoro::Task<void> KeepOnlyAsync(QStringList fileKeys) const;

private:
    QString m_folder;
};

} // namespace Ostrane::Core::CloudSync
