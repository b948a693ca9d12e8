#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core {

// How each value type of the settings file is read and written. Readers get
// the trimmed value and return nothing when it does not parse.
class SettingsValueFormat
{
public:
    SettingsValueFormat() = delete;

    static std::optional<bool> ParseFlag(const QString& value);
    static std::optional<int> ParseInt(const QString& value);
    static std::optional<quint32> ParseUnsigned(const QString& value);
    static std::optional<qint64> ParseLong(const QString& value);
    // Invariant form only; "nan", "inf" and overflowing values do not parse.
    static std::optional<double> ParseNumber(const QString& value);
    // Items split at ",", trimmed, empty items dropped.
    static QStringList ParseList(const QString& value);

    static QString FormatFlag(bool value);
    // Shortest text that reads back to the same value, invariant.
    static QString FormatNumber(double value);

    // A value is written on one line: a line break would start a new key.
    static QString SingleLine(const QString& value);

    static QString EncodeMultiline(const QString& text);
    static QString DecodeMultiline(const QString& text);
};

} // namespace Ostrane::Core
