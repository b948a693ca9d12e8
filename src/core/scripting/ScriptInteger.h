#pragma once

#include <QStringView>

#include <optional>

namespace Ostrane::Core::Scripting {

// A whole number of a script argument: optional surrounding white space, an
// optional leading sign (ASCII or the user's locale) and decimal digits,
// within the 32-bit range. No group separators, no exponent.
class ScriptInteger
{
public:
    ScriptInteger() = delete;

    static std::optional<int> Parse(QStringView text);
};

} // namespace Ostrane::Core::Scripting
