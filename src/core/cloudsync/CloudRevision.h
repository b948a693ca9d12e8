#pragma once

#include "base/util/UtcTimestamp.h"
#include "core/cloudsync/CloudSnapshot.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core::CloudSync {

// One published configuration and the revisions it was based on; one file
// of the cloud store. A pruned revision keeps its place and its content's
// hash but no longer its content. Immutable.
class CloudRevision
{
public:
    CloudRevision(QString id, QStringList parents, QString device, UtcTimestamp::Zoned publishedAt,
                  CloudSnapshot snapshot, std::optional<QString> prunedHash = std::nullopt);

    const QString& Id() const { return m_id; }
    const QStringList& Parents() const { return m_parents; }
    const QString& Device() const { return m_device; }
    const UtcTimestamp::Zoned& PublishedAt() const { return m_publishedAt; }
    // The placeholder for a pruned revision.
    const CloudSnapshot& Snapshot() const { return m_snapshot; }
    const std::optional<QString>& PrunedHash() const { return m_prunedHash; }
    bool IsPruned() const { return m_prunedHash.has_value(); }

    // Compact, members in their fixed order, parents sorted, non-ASCII
    // escaped.
    QString ToJson() const;
    // Throws CloudInvalidDataError with the user's message, or the JSON
    // reader's error.
    static CloudRevision Parse(const QString& text);
    // The same checks on revision JSON already parsed, as an archive holds it.
    static CloudRevision Read(const JsonTree& root);
    CloudRevision WithoutSnapshot() const;

    // 32 hexadecimal digits, either case: a GUID without separators.
    static bool IsGuidN(QStringView text);
    // 32 hexadecimal digits, or "legacy-" and 64 of them.
    static bool ValidId(const QString& text);
    // "ThemeMode=System" alone, without secrets: the content of every
    // pruned revision, never applied.
    static const CloudSnapshot& Placeholder();

    static constexpr qsizetype MaxTextLength = 16 * 1024 * 1024;

    friend bool operator==(const CloudRevision& a, const CloudRevision& b);

private:
    QString m_id;
    QStringList m_parents;
    QString m_device;
    UtcTimestamp::Zoned m_publishedAt;
    CloudSnapshot m_snapshot;
    std::optional<QString> m_prunedHash;
};

} // namespace Ostrane::Core::CloudSync
