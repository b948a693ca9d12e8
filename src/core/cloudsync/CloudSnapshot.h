#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <array>

namespace Ostrane::Core::CloudSync {

// The configuration files that cloud sync carries, and the process-wide lock
// that every writer of them, every snapshot and every apply holds. A value
// is one device's four files as read, identified by a hash over them;
// immutable once built.
class CloudSnapshot
{
public:
    using Texts = std::array<QString, 4>;

    CloudSnapshot(Texts sections, bool includeSecrets);

    // Under the configuration lock: the four files of the folder (UTF-8, a
    // byte-order mark dropped), an empty text for a missing one.
    static CloudSnapshot Capture(const QString& settingsDirectory, bool includeSecrets);

    const Texts& Sections() const { return m_sections; }
    // 64 lower-case hexadecimal digits of SHA-256.
    const QString& Hash() const { return m_hash; }
    bool IncludeSecrets() const { return m_includeSecrets; }

    // settings.ini, actions.ini, shortcuts.ini, record_presets.ini, in the
    // fixed order whose indexes name the transaction files.
    static const QStringList& SyncedFileNames();

    // Re-entrant. The configuration lock is always taken before the settings
    // lock, never the other way round.
    static QRecursiveMutex& ConfigLock();

private:
    Texts m_sections;
    bool m_includeSecrets = true;
    QString m_hash;
};

} // namespace Ostrane::Core::CloudSync
