#pragma once

#include <QString>

#include <functional>

namespace Ostrane::Core {

// The outcome of one text operation: the new text and how many places changed.
class TextOpResult
{
public:
    TextOpResult(QString text, int count)
        : m_text(std::move(text))
        , m_count(count)
    {}

    const QString& Text() const { return m_text; }
    // 0 means nothing was found to process.
    int Count() const { return m_count; }

    bool operator==(const TextOpResult&) const = default;

private:
    QString m_text;
    int m_count = 0;
};

using TextOp = std::function<TextOpResult(const QString&)>;

// Clean-up and proofreading operations on plain text. Pure and stateless; the
// patterns are built once and shared, so any thread may call them. A null or
// empty text comes back as it was with a count of 0.
class OcrTextOps
{
public:
    OcrTextOps() = delete;

    static TextOpResult ClearSpaces(const QString& text);
    // Spaces and tabs go; a run of line breaks becomes one LF.
    static TextOpResult ClearWhitespace(const QString& text);
    static TextOpResult ClearZeroWidth(const QString& text);
    // Removes the innermost bracket pairs with their content.
    static TextOpResult ClearParenthesizedContent(const QString& text);
    // Circled and parenthesised numbers to plain digits.
    static TextOpResult RestoreDigits(const QString& text);

    static TextOpResult ToStraightQuotes(const QString& text);
    static TextOpResult ToCurlyQuotes(const QString& text);
    static TextOpResult ToCornerQuotes(const QString& text);

    static TextOpResult ToEnglishParentheses(const QString& text);
    static TextOpResult ToChineseParentheses(const QString& text);

    // Decimal points are kept.
    static TextOpResult ToChinesePunctuation(const QString& text);
    // A full-width comma between digits becomes a comma without being counted.
    static TextOpResult ToEnglishPunctuation(const QString& text);

    static bool IsCjkChar(QChar ch);
    // Every match of pattern, left to right, becomes replacement; one change each.
    static TextOpResult Replace(const QString& text, const QString& pattern, const QString& replacement);
};

} // namespace Ostrane::Core
