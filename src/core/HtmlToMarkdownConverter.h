#pragma once

#include <QString>

namespace Ostrane::Core {

// Turns the HTML another program put on the clipboard into Markdown text: a
// fixed chain of pattern replacements, not an HTML parser. Headings, bold,
// italics, inline code, quotes, list items, rules, breaks, paragraphs and
// divisions get their Markdown form; every other tag is dropped and keeps
// its text. Stateless; any thread.
class HtmlToMarkdownConverter
{
public:
    HtmlToMarkdownConverter() = delete;

    // Never fails: empty input gives empty output.
    static QString Convert(const QString& html);
};

} // namespace Ostrane::Core
