#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Ostrane::Core::TextSticker {

// The character references of copied markup: the 252 named entities of
// HTML 4 and numeric references.
class HtmlEntities
{
public:
    static constexpr int NamedCount = 252;

    HtmlEntities() = delete;

    // The character of a named entity (case-sensitive, without "&" and ";").
    static std::optional<char16_t> Find(QStringView name);

    // Named, decimal and hexadecimal references decoded in one pass; a
    // reference that names nothing stays as written.
    static QString DecodeReferences(const QString& text);

    // Text of a markup fragment as shown: non-breaking spaces (also written
    // with a full-width semicolon) become spaces, references are decoded in
    // one pass (so "&amp;lt;" gives "&lt;"), TABs become four spaces.
    static QString DecodeHtmlEntities(const QString& text);
};

} // namespace Ostrane::Core::TextSticker
