#include "core/settings/SettingsValueFormat.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace Ostrane::Core {
namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Optional sign, then ASCII digits only.
bool IsInteger(const QString& value, bool allowMinus)
{
    qsizetype start = 0;
    if (!value.isEmpty() && (value[0] == u'+' || (allowMinus && value[0] == u'-')))
        start = 1;
    if (start >= value.size())
        return false;
    for (qsizetype i = start; i < value.size(); ++i) {
        if (!IsAsciiDigit(value[i]))
            return false;
    }
    return true;
}

// [+-]?(digits[.digits?]|.digits)([eE][+-]?digits)? with ASCII digits.
bool IsDecimalNumber(QStringView text)
{
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < text.size() && IsAsciiDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        fraction = digits();
    }
    if (whole == 0 && fraction == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

template<typename T> std::optional<T> ParseRange(const QString& value, bool allowMinus)
{
    if (!IsInteger(value, allowMinus))
        return std::nullopt;
    bool ok = false;
    if constexpr (std::numeric_limits<T>::is_signed) {
        const qint64 number = value.toLongLong(&ok);
        if (!ok || number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(number);
    } else {
        const QString digits = value.startsWith(u'+') ? value.mid(1) : value;
        const quint64 number = digits.toULongLong(&ok);
        if (!ok || number > std::numeric_limits<T>::max())
            return std::nullopt;
        return static_cast<T>(number);
    }
}

} // namespace

std::optional<bool> SettingsValueFormat::ParseFlag(const QString& value)
{
    const QString flag = value.trimmed();
    if (flag.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (flag.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<int> SettingsValueFormat::ParseInt(const QString& value)
{
    return ParseRange<int>(value.trimmed(), true);
}

std::optional<quint32> SettingsValueFormat::ParseUnsigned(const QString& value)
{
    return ParseRange<quint32>(value.trimmed(), false);
}

std::optional<qint64> SettingsValueFormat::ParseLong(const QString& value)
{
    return ParseRange<qint64>(value.trimmed(), true);
}

std::optional<double> SettingsValueFormat::ParseNumber(const QString& value)
{
    const QString text = value.trimmed();
    if (!IsDecimalNumber(text))
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok); // the C locale, as the file is written
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QStringList SettingsValueFormat::ParseList(const QString& value)
{
    QStringList items;
    for (const QString& item : value.split(u',')) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

QString SettingsValueFormat::FormatFlag(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString SettingsValueFormat::FormatNumber(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString SettingsValueFormat::SingleLine(const QString& value)
{
    if (!value.contains(u'\r') && !value.contains(u'\n'))
        return value;
    QString line = value;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

QString SettingsValueFormat::EncodeMultiline(const QString& text)
{
    QString encoded;
    encoded.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\')
            encoded += QLatin1String("\\\\");
        else if (c == u'\r')
            encoded += QLatin1String("\\r");
        else if (c == u'\n')
            encoded += QLatin1String("\\n");
        else
            encoded += c;
    }
    return encoded;
}

QString SettingsValueFormat::DecodeMultiline(const QString& text)
{
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == u'\\' || next == u'r' || next == u'n') {
                decoded += next == u'\\' ? u'\\' : (next == u'r' ? u'\r' : u'\n');
                ++i;
                continue;
            }
        }
        decoded += c;
    }
    return decoded;
}

} // namespace Ostrane::Core
