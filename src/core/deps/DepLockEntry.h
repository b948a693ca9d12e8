#pragma once

#include "base/util/UtcTimestamp.h"

#include <QList>
#include <QString>

#include <utility>

namespace Ostrane::Core {

// The record of one installed package in deps.lock.json.
struct DepLockEntry
{
    QString Version;
    // The ZIP hash of that version, as the manifest gave it.
    QString Sha256;
    // "download", "redownload", "adoption" or "import".
    QString Source;
    UtcTimestamp VerifiedUtc;
};

// Installed packages by component id (ignoring case), in insertion order,
// which is the order the file lists them in.
class DepLockTable
{
public:
    const DepLockEntry* Find(const QString& id) const;
    // Replaces an entry of that id in its place, else appends.
    void Put(const QString& id, const DepLockEntry& entry);
    // Whether there was one.
    bool Remove(const QString& id);

    const QList<std::pair<QString, DepLockEntry>>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.isEmpty(); }

private:
    QList<std::pair<QString, DepLockEntry>> m_entries;
};

} // namespace Ostrane::Core
