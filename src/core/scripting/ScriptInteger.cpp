#include "core/scripting/ScriptInteger.h"

#include <QLocale>

#include <limits>

namespace Ostrane::Core::Scripting {

namespace {

bool IsNumberWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

QStringView TrimNumberWhiteSpace(QStringView text)
{
    while (!text.isEmpty() && IsNumberWhiteSpace(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && IsNumberWhiteSpace(text.back()))
        text.chop(1);
    return text;
}

bool TakePrefix(QStringView& text, QStringView prefix)
{
    if (prefix.isEmpty() || !text.startsWith(prefix))
        return false;
    text = text.mid(prefix.size());
    return true;
}

} // namespace

std::optional<int> ScriptInteger::Parse(QStringView text)
{
    text = TrimNumberWhiteSpace(text);
    const QLocale locale;
    const QString negative = locale.negativeSign();
    const QString positive = locale.positiveSign();
    bool isNegative = false;
    if (TakePrefix(text, negative) || TakePrefix(text, u"-"))
        isNegative = true;
    else if (!TakePrefix(text, positive))
        TakePrefix(text, u"+");
    if (text.isEmpty())
        return std::nullopt;

    // Up to 2^31, so that the smallest int fits.
    constexpr qint64 limit = -static_cast<qint64>(std::numeric_limits<int>::min());
    qint64 magnitude = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    if (!isNegative && magnitude > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(isNegative ? -magnitude : magnitude);
}

} // namespace Ostrane::Core::Scripting
