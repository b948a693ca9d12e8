#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace Ostrane::Core {

// The text rules the reflow applies to recognised lines: how physical lines
// join into one block text, where spaces go between Chinese and Latin text,
// list markers and title levels. Stateless: the patterns are built once and
// shared by every call, on any thread.
class OcrReflowEngine
{
public:
    OcrReflowEngine() = delete;

    // Characters between which lines join without a space: CJK ideographs,
    // CJK and full-width punctuation, the em dash, the ellipsis and curly quotes.
    static bool IsCjk(QChar ch);

    // The lines of one block as one text: trimmed, glued before closing
    // punctuation and between CJK, a hyphenated Latin word rejoined, one
    // space between words and after sentence punctuation; then spaced.
    static QString JoinLines(const QStringList& lines);

    // One space between CJK and an adjacent Latin letter, digit or sign.
    static QString ApplySpacing(const QString& text);

    // The text without its leading list marker: a bullet ("•", "·", or a
    // dash or star followed by white space), else an ordered marker ("1.",
    // "（一）", "二、" ...) with the white space after it. Null gives "".
    static QString StripListMarker(const QString& text);
    static bool HasListMarker(const QString& text);
    static bool HasOrderedMarker(const QString& text);

    // The model's level when it is 1 to 3; else 1 for a notably tall line, 2 otherwise.
    static int TitleLevelOf(int level, bool isLarge);
};

} // namespace Ostrane::Core
