#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core {

// Stored recording enumerations: a member name in its exact case, or a number.
class RecordEnumText
{
public:
    RecordEnumText() = delete;

    // The member's value for its name, or the number the text holds.
    static std::optional<int> Parse(const QString& text, const QStringList& names);
    // The member name, or the number as text for a value without one.
    static QString Name(int value, const QStringList& names);
};

} // namespace Ostrane::Core
