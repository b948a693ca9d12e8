#include "base/util/OrderedJsonWriter.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace Ostrane::Core {
namespace {

template<class Number> QString Shortest(Number value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("JSON has no text for a non-finite number");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

} // namespace

OrderedJsonWriter::OrderedJsonWriter()
    : OrderedJsonWriter(Options())
{}

OrderedJsonWriter::OrderedJsonWriter(Options options)
    : m_options(std::move(options))
{}

QString OrderedJsonWriter::Quote(QStringView value, bool escapeNonAscii, QStringView unicodeEscaped)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar ch : value) {
        const char16_t code = ch.unicode();
        const bool forced = unicodeEscaped.contains(ch);
        switch (forced ? 0xFFFF : code) {
        case u'"':
            out += QStringLiteral("\\\"");
            continue;
        case u'\\':
            out += QStringLiteral("\\\\");
            continue;
        case u'\b':
            out += QStringLiteral("\\b");
            continue;
        case u'\f':
            out += QStringLiteral("\\f");
            continue;
        case u'\n':
            out += QStringLiteral("\\n");
            continue;
        case u'\r':
            out += QStringLiteral("\\r");
            continue;
        case u'\t':
            out += QStringLiteral("\\t");
            continue;
        default:
            break;
        }
        if (forced || code < 0x20 || code == 0x7F || (escapeNonAscii && code > 0x7E)) {
            out += QStringLiteral("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(Hex[(code >> shift) & 0xF]);
        } else {
            out += ch;
        }
    }
    out += u'"';
    return out;
}

QString OrderedJsonWriter::FormatFloat(float value)
{
    return Shortest(value);
}

QString OrderedJsonWriter::FormatDouble(double value)
{
    return Shortest(value);
}

void OrderedJsonWriter::NewLineAndIndent(qsizetype depth)
{
    if (m_options.Indent.isEmpty())
        return;
    m_text += m_options.NewLine;
    for (qsizetype i = 0; i < depth; ++i)
        m_text += m_options.Indent;
}

void OrderedJsonWriter::BeforeValue()
{
    if (m_afterName) {
        m_afterName = false;
        return;
    }
    if (m_levels.isEmpty())
        return;
    Level& level = m_levels.last();
    if (level.IsObject)
        throw std::logic_error("an object member needs a name");
    if (level.Count++ > 0)
        m_text += u',';
    NewLineAndIndent(m_levels.size());
}

OrderedJsonWriter& OrderedJsonWriter::Name(QStringView name)
{
    if (m_levels.isEmpty() || !m_levels.last().IsObject || m_afterName)
        throw std::logic_error("a member name outside an object");
    Level& level = m_levels.last();
    if (level.Count++ > 0)
        m_text += u',';
    NewLineAndIndent(m_levels.size());
    m_text += Quote(name, m_options.EscapeNonAscii, m_options.UnicodeEscaped);
    m_text += m_options.Indent.isEmpty() ? QStringLiteral(":") : QStringLiteral(": ");
    m_afterName = true;
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::BeginObject()
{
    BeforeValue();
    m_text += u'{';
    m_levels.append(Level{true, 0});
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::BeginArray()
{
    BeforeValue();
    m_text += u'[';
    m_levels.append(Level{false, 0});
    return *this;
}

void OrderedJsonWriter::Close(bool isObject, QChar bracket)
{
    if (m_levels.isEmpty() || m_levels.last().IsObject != isObject || m_afterName)
        throw std::logic_error("unbalanced JSON");
    const Level level = m_levels.takeLast();
    if (level.Count > 0)
        NewLineAndIndent(m_levels.size());
    m_text += bracket;
}

OrderedJsonWriter& OrderedJsonWriter::EndObject()
{
    Close(true, u'}');
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::EndArray()
{
    Close(false, u']');
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::String(QStringView value)
{
    BeforeValue();
    m_text += Quote(value, m_options.EscapeNonAscii, m_options.UnicodeEscaped);
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::Null()
{
    BeforeValue();
    m_text += QStringLiteral("null");
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::Bool(bool value)
{
    BeforeValue();
    m_text += value ? QStringLiteral("true") : QStringLiteral("false");
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::Int(qint64 value)
{
    BeforeValue();
    m_text += QString::number(value);
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::Raw(QStringView json)
{
    BeforeValue();
    m_text += json;
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::Float(float value)
{
    const QString text = FormatFloat(value);
    BeforeValue();
    m_text += text;
    return *this;
}

OrderedJsonWriter& OrderedJsonWriter::Double(double value)
{
    const QString text = FormatDouble(value);
    BeforeValue();
    m_text += text;
    return *this;
}

} // namespace Ostrane::Core
