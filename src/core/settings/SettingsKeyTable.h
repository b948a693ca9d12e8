#pragma once

#include "core/settings/SettingsKey.h"

#include <QList>

namespace Ostrane::Core {

// Every key of settings.ini in the file's fixed order.
class SettingsKeyTable
{
public:
    SettingsKeyTable() = delete;

    static const QList<SettingsKey>& Keys();
    // Ignoring case; nullptr for an unknown key.
    static const SettingsKey* Find(const QString& name);
    // Whether the store keeps the key's value protected (SecretProtector).
    static bool IsProtected(const QString& name);

    // Fields of numbered list entries, in the order they are written.
    static const QStringList& ProfileFields();
    static const QStringList& PromptFields();
    static constexpr int MaxListIndex = 255;
};

} // namespace Ostrane::Core
