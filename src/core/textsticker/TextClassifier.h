#pragma once

#include <QString>

namespace Ostrane::Core::TextSticker {

// Tells clipboard text apart: code or preformatted text (drawn monospaced on
// a bordered card) and Markdown (shown as a Markdown sticker).
class TextClassifier
{
public:
    TextClassifier() = delete;

    // A TAB anywhere, or several lines of which one starts with a space.
    static bool IsCodeOrFormatted(const QString& text);
    // Emphasis, code spans, table rules, headings, list items or quotes.
    static bool IsMarkdown(const QString& text);
};

} // namespace Ostrane::Core::TextSticker
