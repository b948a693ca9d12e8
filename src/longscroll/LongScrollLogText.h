#pragma once

#include <QLocale>
#include <QString>

namespace Ostrane::LongScroll {

// How the long-scroll log lines write their values.
inline QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

inline QString DecimalText(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

// Whether the count-th repeat of a frequent line is logged: the first few,
// then every every-th.
inline bool Thinned(int count, int first, int every)
{
    return count <= first || count % every == 0;
}

} // namespace Ostrane::LongScroll
