#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVector>

namespace Ostrane::Core {

// Writes JSON whose bytes are fixed by a file format: members in the order
// written, our own escapes, indentation and line ends. QJsonDocument sorts
// keys and cannot be told otherwise.
class OrderedJsonWriter
{
public:
    struct Options
    {
        // Empty: compact, no white space between tokens.
        QString Indent;
        QString NewLine = QStringLiteral("\n");
        // Every character outside printable ASCII as \uXXXX (upper-case hex).
        bool EscapeNonAscii = true;
        // Characters always written as \uXXXX, ahead of the short escapes.
        QString UnicodeEscaped;
    };

    OrderedJsonWriter();
    explicit OrderedJsonWriter(Options options);

    OrderedJsonWriter& BeginObject();
    OrderedJsonWriter& EndObject();
    OrderedJsonWriter& BeginArray();
    OrderedJsonWriter& EndArray();
    // The next value's member name.
    OrderedJsonWriter& Name(QStringView name);

    OrderedJsonWriter& String(QStringView value);
    OrderedJsonWriter& Null();
    OrderedJsonWriter& Bool(bool value);
    OrderedJsonWriter& Int(qint64 value);
    // Shortest text that reads back to the same single-precision value.
    OrderedJsonWriter& Float(float value);
    // Shortest text that reads back to the same double.
    OrderedJsonWriter& Double(double value);
    // One value that is JSON already, copied as it is: a record embedded
    // byte for byte as its own writer made it.
    OrderedJsonWriter& Raw(QStringView json);

    const QString& Text() const { return m_text; }
    QByteArray ToUtf8() const { return m_text.toUtf8(); }

    static QString Quote(QStringView value, bool escapeNonAscii = true, QStringView unicodeEscaped = {});
    static QString FormatFloat(float value);
    static QString FormatDouble(double value);

private:
    struct Level
    {
        bool IsObject = false;
        int Count = 0;
    };

    void BeforeValue();
    void Close(bool isObject, QChar bracket);
    void NewLineAndIndent(qsizetype depth);

    Options m_options;
    QString m_text;
    QVector<Level> m_levels;
    bool m_afterName = false;
};

} // namespace Ostrane::Core
