#pragma once

#include <QString>
#include <QStringList>

namespace Ostrane::Core::Scripting {

// The calls a script may make: for each canonical method its argument count
// and the option words it accepts.
class ScriptMethodTable
{
public:
    ScriptMethodTable() = delete;

    // The method in lower case after alias mapping; the arguments as the
    // parser holds them before the option words are rewritten. Option words
    // compare without regard to case.
    static bool Accepts(const QString& method, const QStringList& arguments);
};

} // namespace Ostrane::Core::Scripting
