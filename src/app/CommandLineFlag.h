#pragma once

#include <QLatin1StringView>
#include <QStringView>

namespace Ostrane::App {

// Command-line flags and launch markers match ignoring ASCII letter case only:
// a general case fold would let non-ASCII look-alikes pass as a flag.
inline bool IsCommandLineFlag(QStringView argument, QLatin1StringView flag)
{
    if (argument.size() != flag.size())
        return false;
    for (qsizetype index = 0; index < argument.size(); ++index) {
        const char16_t given = argument[index].unicode();
        const char16_t wanted = static_cast<unsigned char>(flag[index].toLatin1());
        const auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
        if (lower(given) != lower(wanted))
            return false;
    }
    return true;
}

} // namespace Ostrane::App
