#pragma once

#include <QString>

#include <functional>

namespace Ostrane::Core {

class AppSettings;
class SettingsLineWriter;

// One key of settings.ini: how a line is applied, how the value is written
// and how CopyFrom carries it over. A key without Read is written only.
struct SettingsKey
{
    QString Name;
    // A protected value: Read gets the opened text.
    bool Secret = false;
    // Gets the value as the line gave it (already trimmed by the reader).
    std::function<void(AppSettings&, const QString&)> Read;
    std::function<void(const AppSettings&, SettingsLineWriter&)> Write;
    // Target, source, and a default instance for values that fall back.
    std::function<void(AppSettings&, const AppSettings&, const AppSettings&)> Copy;
};

} // namespace Ostrane::Core
