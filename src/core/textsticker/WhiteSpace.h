#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace Ostrane::Core::TextSticker {

// Blanks are what lines break at and indent with: spaces and TABs. Trimming
// at a break takes any white space.
inline bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

inline qsizetype LeadingBlanks(QStringView text)
{
    qsizetype count = 0;
    while (count < text.size() && IsBlank(text[count]))
        ++count;
    return count;
}

inline QString WithoutLeadingBlanks(const QString& text)
{
    return text.sliced(LeadingBlanks(text));
}

inline QStringView WithoutLeadingWhiteSpace(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return text.sliced(start);
}

inline QString WithoutTrailingWhiteSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.first(end);
}

} // namespace Ostrane::Core::TextSticker
