#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace Ostrane::Core {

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
    // Only for a lexeme without fraction or exponent that fits.
    std::optional<qint64> Int64() const;
    // Any number whose value is within the double range.
    std::optional<double> Double() const;

    const QList<JsonTree>& Elements() const { return m_elements; }
    // The first member of that name; none when not an object or absent.
    const JsonTree* Member(QStringView name) const;

private:
    friend class JsonTreeParser;

    Type m_type = Type::Null;
    bool m_bool = false;
    QString m_text;
    QList<JsonTree> m_elements;
    QList<QString> m_names;
};

} // namespace Ostrane::Core
