#include "base/util/JsonTree.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace Ostrane::Core {

class JsonTreeParser
{
public:
    explicit JsonTreeParser(const QByteArray& text)
        : m_data(text.constData())
        , m_size(text.size())
    {
        if (m_size >= 3 && quint8(m_data[0]) == 0xEF && quint8(m_data[1]) == 0xBB && quint8(m_data[2]) == 0xBF)
            m_at = 3;
    }

    JsonTree Document()
    {
        JsonTree root = Value(0);
        SkipSpace();
        if (m_at != m_size)
            Fail("text after the JSON value");
        return root;
    }

private:
    static constexpr int MaxDepth = 128;

    [[noreturn]] void Fail(const char* what) const
    {
        throw std::runtime_error(std::string("JSON ") + what + " at offset " + std::to_string(m_at));
    }

    void SkipSpace()
    {
        while (m_at < m_size &&
               (m_data[m_at] == ' ' || m_data[m_at] == '\t' || m_data[m_at] == '\n' || m_data[m_at] == '\r'))
            ++m_at;
    }

    bool Literal(const char* word)
    {
        qsizetype n = 0;
        while (word[n])
            ++n;
        if (m_size - m_at < n || std::string_view(m_data + m_at, size_t(n)) != word)
            return false;
        m_at += n;
        return true;
    }

    JsonTree Value(int depth)
    {
        if (depth > MaxDepth)
            Fail("nested too deeply");
        SkipSpace();
        if (m_at >= m_size)
            Fail("ends early");
        JsonTree value;
        const char c = m_data[m_at];
        if (c == '{') {
            value.m_type = JsonTree::Type::Object;
            ++m_at;
            SkipSpace();
            if (m_at < m_size && m_data[m_at] == '}') {
                ++m_at;
                return value;
            }
            for (;;) {
                SkipSpace();
                if (m_at >= m_size || m_data[m_at] != '"')
                    Fail("expects a member name");
                value.m_names.append(String());
                SkipSpace();
                if (m_at >= m_size || m_data[m_at] != ':')
                    Fail("expects ':'");
                ++m_at;
                value.m_elements.append(Value(depth + 1));
                SkipSpace();
                if (m_at < m_size && m_data[m_at] == ',') {
                    ++m_at;
                    continue;
                }
                if (m_at < m_size && m_data[m_at] == '}') {
                    ++m_at;
                    return value;
                }
                Fail("expects ',' or '}'");
            }
        }
        if (c == '[') {
            value.m_type = JsonTree::Type::Array;
            ++m_at;
            SkipSpace();
            if (m_at < m_size && m_data[m_at] == ']') {
                ++m_at;
                return value;
            }
            for (;;) {
                value.m_elements.append(Value(depth + 1));
                SkipSpace();
                if (m_at < m_size && m_data[m_at] == ',') {
                    ++m_at;
                    continue;
                }
                if (m_at < m_size && m_data[m_at] == ']') {
                    ++m_at;
                    return value;
                }
                Fail("expects ',' or ']'");
            }
        }
        if (c == '"') {
            value.m_type = JsonTree::Type::String;
            value.m_text = String();
            return value;
        }
        if (Literal("true") || Literal("false")) {
            value.m_type = JsonTree::Type::Bool;
            value.m_bool = m_data[m_at - 1] == 'e' && m_data[m_at - 2] == 'u';
            return value;
        }
        if (Literal("null"))
            return value;
        value.m_type = JsonTree::Type::Number;
        value.m_text = Number();
        return value;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    QString Number()
    {
        const qsizetype start = m_at;
        if (m_at < m_size && m_data[m_at] == '-')
            ++m_at;
        if (m_at < m_size && m_data[m_at] == '0') {
            ++m_at;
        } else if (m_at < m_size && IsDigit(m_data[m_at])) {
            while (m_at < m_size && IsDigit(m_data[m_at]))
                ++m_at;
        } else {
            Fail("has an unexpected character");
        }
        if (m_at < m_size && m_data[m_at] == '.') {
            ++m_at;
            if (m_at >= m_size || !IsDigit(m_data[m_at]))
                Fail("has a fraction without digits");
            while (m_at < m_size && IsDigit(m_data[m_at]))
                ++m_at;
        }
        if (m_at < m_size && (m_data[m_at] == 'e' || m_data[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_size && (m_data[m_at] == '+' || m_data[m_at] == '-'))
                ++m_at;
            if (m_at >= m_size || !IsDigit(m_data[m_at]))
                Fail("has an exponent without digits");
            while (m_at < m_size && IsDigit(m_data[m_at]))
                ++m_at;
        }
        return QString::fromLatin1(m_data + start, m_at - start);
    }

    int Hex4()
    {
        if (m_size - m_at < 4)
            Fail("has a short \\u escape");
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_data[m_at++];
            code <<= 4;
            if (IsDigit(c))
                code |= c - '0';
            else if (c >= 'a' && c <= 'f')
                code |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                code |= c - 'A' + 10;
            else
                Fail("has a bad \\u escape");
        }
        return code;
    }

    QString String()
    {
        ++m_at; // opening quote
        QString out;
        qsizetype runStart = m_at;
        const auto flush = [&] {
            if (m_at > runStart) {
                const QByteArray run(m_data + runStart, m_at - runStart);
                const QString decoded = QString::fromUtf8(run);
                if (decoded.contains(QChar::ReplacementCharacter) && !run.contains("\xEF\xBF\xBD"))
                    Fail("has invalid UTF-8");
                out += decoded;
            }
        };
        for (;;) {
            if (m_at >= m_size)
                Fail("has an unterminated string");
            const char c = m_data[m_at];
            if (c == '"') {
                flush();
                ++m_at;
                return out;
            }
            if (quint8(c) < 0x20)
                Fail("has a control character in a string");
            if (c != '\\') {
                ++m_at;
                continue;
            }
            flush();
            ++m_at;
            if (m_at >= m_size)
                Fail("has an unterminated string");
            const char e = m_data[m_at++];
            switch (e) {
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            case '/':
                out += u'/';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u':
                out += QChar(char16_t(Hex4()));
                break;
            default:
                Fail("has an unknown escape");
            }
            runStart = m_at;
        }
    }

    const char* m_data;
    qsizetype m_size;
    qsizetype m_at = 0;
};

JsonTree JsonTree::Parse(const QByteArray& utf8)
{
    return JsonTreeParser(utf8).Document();
}

std::optional<qint64> JsonTree::Int64() const
{
    if (m_type != Type::Number || m_text.contains(u'.') || m_text.contains(u'e') || m_text.contains(u'E'))
        return std::nullopt;
    const QByteArray latin = m_text.toLatin1();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (error != std::errc() || end != latin.constData() + latin.size())
        return std::nullopt;
    return value;
}

std::optional<qint32> JsonTree::Int32() const
{
    const std::optional<qint64> value = Int64();
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

std::optional<double> JsonTree::Double() const
{
    if (m_type != Type::Number)
        return std::nullopt;
    const QByteArray latin = m_text.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> JsonTree::StringOrNull() const
{
    if (m_type == Type::Null)
        return std::nullopt;
    if (m_type != Type::String)
        throw JsonKindError("JSON value is not a string");
    return m_text;
}

const JsonTree* JsonTree::Member(QStringView name) const
{
    if (m_type != Type::Object)
        return nullptr;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i) == name)
            return &m_elements.at(i);
    }
    return nullptr;
}

std::optional<QString> JsonTree::StringMemberOrNull(QStringView name) const
{
    const JsonTree* member = Member(name);
    return member ? member->StringOrNull() : std::nullopt;
}

} // namespace Ostrane::Core
