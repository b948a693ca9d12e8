#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace Ostrane::Core {

class SecretProtector;

// A secret as it stands in memory and the protected text last read or
// written for it: writing the same text again keeps the file stable while
// the secret does not change (every protection gives a new text).
struct StoredSecret
{
    QString Plain;
    QString Stored;
};
using StoredSecrets = QHash<QString, StoredSecret>;

// Collects the lines of settings.ini; protects secrets on the way.
class SettingsLineWriter
{
public:
    SettingsLineWriter(const StoredSecrets& previous, const SecretProtector& protector);

    void Add(const QString& key, const QString& value);
    // Throws when the secret cannot be protected: it is never written in the clear.
    void AddSecret(const QString& key, const QString& plain);

    const QStringList& Lines() const { return m_lines; }
    // The protected texts of this write, to reuse next time.
    const StoredSecrets& Secrets() const { return m_secrets; }

private:
    const StoredSecrets& m_previous;
    const SecretProtector& m_protector;
    QStringList m_lines;
    StoredSecrets m_secrets;
};

} // namespace Ostrane::Core
