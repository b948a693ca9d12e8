#include "core/settings/SettingsLineWriter.h"

#include "core/settings/SecretProtector.h"
#include "core/settings/SettingsValueFormat.h"

namespace Ostrane::Core {

SettingsLineWriter::SettingsLineWriter(const StoredSecrets& previous, const SecretProtector& protector)
    : m_previous(previous)
    , m_protector(protector)
{}

void SettingsLineWriter::Add(const QString& key, const QString& value)
{
    m_lines.append(key + u'=' + SettingsValueFormat::SingleLine(value));
}

void SettingsLineWriter::AddSecret(const QString& key, const QString& plain)
{
    if (plain.isEmpty()) {
        Add(key, QString());
        return;
    }
    const auto previous = m_previous.constFind(key);
    QString stored;
    if (previous != m_previous.constEnd() && previous->Plain == plain)
        stored = previous->Stored;
    else if (SecretProtector::IsProtectedBlob(plain))
        stored = plain; // a protected text kept as it was read (its key was not readable then)
    else
        stored = m_protector.Protect(plain);
    m_secrets.insert(key, {plain, stored});
    Add(key, stored);
}

} // namespace Ostrane::Core
