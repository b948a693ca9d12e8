#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <stdexcept>

namespace Ostrane::Core {

// A JSON value of another kind than its reader accepts.
class JsonKindError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A parsed JSON value that keeps each number as written: whether 1.0 or 1e0
// was an integer, and integers beyond a double's 53 bits, stay knowable.
// QJsonValue turns every number into a double.
class JsonTree
{
public:
    enum class Type
    {
        Null,
        Bool,
        Number,
        String,
        Array,
        Object,
    };

    // Strict RFC 8259 text (no comments, no trailing commas), UTF-8 with an
    // optional byte-order mark; nesting is limited so hostile input cannot
    // exhaust the stack. Throws std::runtime_error naming the offset.
    static JsonTree Parse(const QByteArray& utf8);

    Type Kind() const { return m_type; }
    bool IsObject() const { return m_type == Type::Object; }
    bool IsArray() const { return m_type == Type::Array; }
    bool IsString() const { return m_type == Type::String; }
    bool IsNumber() const { return m_type == Type::Number; }
    bool IsBool() const { return m_type == Type::Bool; }
    bool IsNull() const { return m_type == Type::Null; }

    bool BoolValue() const { return m_bool; }
    // The string's value, or a number's lexeme.
    const QString& Text() const { return m_text; }
    // A string's value, none for null; any other kind throws JsonKindError.
    std::optional<QString> StringOrNull() const;
    // Only for a lexeme without fraction or exponent that fits.
    std::optional<qint64> Int64() const;
    // The same rule within the 32-bit range.
    std::optional<qint32> Int32() const;
    // Any number whose value is within the double range.
    std::optional<double> Double() const;

    // An array's elements, or an object's member values in order.
    const QList<JsonTree>& Elements() const { return m_elements; }
    // An object's member names in order, repeated names kept; Elements()
    // holds the value of each.
    const QList<QString>& MemberNames() const { return m_names; }
    // The first member of that name; none when not an object or absent.
    const JsonTree* Member(QStringView name) const;
    // That member's string; none when it is absent or null, JsonKindError
    // when it is of another kind.
    std::optional<QString> StringMemberOrNull(QStringView name) const;

private:
    friend class JsonTreeParser;

    Type m_type = Type::Null;
    bool m_bool = false;
    QString m_text;
    QList<JsonTree> m_elements;
    QList<QString> m_names;
};

} // namespace Ostrane::Core
