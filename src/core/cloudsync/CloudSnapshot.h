#pragma once

#include "core/cloudsync/CloudOperationSemaphore.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Ostrane::Core {
class JsonTree;
class OrderedJsonWriter;
} // namespace Ostrane::Core

namespace Ostrane::Core::CloudSync {

// The configuration that cloud sync carries: the four configuration files of
// one device with the device's own settings (and, unless asked for,
// secrets) left out, each in one canonical form, and a hash over that form,
// so that two devices whose configuration means the same hash alike.
// Immutable once built. Failures are CloudInvalidDataError with the user's
// message.
class CloudSnapshot
{
public:
    using Texts = std::array<QString, 4>;

    struct SettingsEntry
    {
        QString Key;
        QString Value;
    };
    // Keyed by the upper-cased key: one entry per key ignoring case, in the
    // order that compares upper-cased characters ("_" after letters).
    using SettingsMap = QMap<QString, SettingsEntry>;

    // Filters, canonicalises and hashes the four texts as read.
    CloudSnapshot(const Texts& texts, bool includeSecrets);

    // Under the configuration lock: the four files of the folder, the
    // default text for a missing one; protected secrets of settings.ini are
    // opened first.
    static CloudSnapshot Capture(const QString& settingsDirectory, bool includeSecrets);

    const Texts& Sections() const { return m_sections; }
    // 64 lower-case hexadecimal digits of SHA-256.
    const QString& Hash() const { return m_hash; }
    bool IncludeSecrets() const { return m_includeSecrets; }

    static QString Digest(const QString& text);

    static SettingsMap ParseSettings(const QString& text);
    // Lower-cased keys, "=", values, one line each ending in a line feed.
    static QString EncodeSettings(const SettingsMap& settings);
    // actions.ini (1), shortcuts.ini (2) or record_presets.ini (3).
    static QString CanonicalSidecar(const QString& text, int index);

    static bool IsLocalKey(const QString& key);
    static bool IsSecret(const QString& key);

    // The four texts that installing the snapshot writes: the cloud's
    // settings with this device's own settings and, where the cloud has
    // none to give, its secrets; secrets protected again as the settings
    // store keeps them.
    static Texts MergeLocal(const CloudSnapshot& snapshot, const QString& settingsDirectory);

    // {"secrets":…,"ini":…,"actions":…,"shortcuts":…,"recordPresets":…}
    void Write(OrderedJsonWriter& writer) const;
    static CloudSnapshot Read(const JsonTree& element, std::optional<bool> secretsOverride = std::nullopt,
                              const CloudSnapshot* fallback = nullptr);
    // A configuration backup file of the older format; a section it lacks
    // comes from current.
    static CloudSnapshot ReadLegacy(const QString& envelope, const CloudSnapshot& current);

    // settings.ini, actions.ini, shortcuts.ini, record_presets.ini, in the
    // fixed order whose indexes name the transaction files.
    static const QStringList& SyncedFileNames();
    // "ini", "actions", "shortcuts", "recordPresets".
    static const QStringList& SectionNames();
    static const Texts& DefaultTexts();

    // Re-entrant. The configuration lock is always taken before the settings
    // lock, never the other way round, and only inside an operation lease.
    static QRecursiveMutex& ConfigLock();

    // co_await for the lease of the one cloud operation that may run.
    static CloudOperationSemaphore::Wait EnterOperationAsync();
    static CloudOperationSemaphore& OperationSemaphore();

private:
    Texts m_sections;
    bool m_includeSecrets = true;
    QString m_hash;
};

} // namespace Ostrane::Core::CloudSync
