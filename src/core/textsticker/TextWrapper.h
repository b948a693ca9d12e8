#pragma once

#include "core/HtmlLine.h"

#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace Ostrane::Core::TextSticker {

// Breaks text into lines that fit a width. A piece is measured alone, so
// lines break only between the tokens of TextTokenizer: a word is never
// split and overflows when it is wider than the limit; CJK text breaks
// between any two characters.
class TextWrapper
{
public:
    TextWrapper() = delete;

    // Each source line (split at CR LF and LF) wraps by itself; continuation
    // lines repeat the source line's indent of spaces and TABs.
    static QStringList WrapText(const QFontMetricsF& metrics, const QString& text, int maxWidth);

    // One styled line into lines of runs measured in fontFamily at fontSize
    // pixels with each run's weight and slant. A leading indent becomes a
    // run of its own and starts a continuation line after a break at white
    // space; a line broken at a word starts at the margin. The result holds
    // at least one line; its runs carry text, colour, weight and slant only.
    static QList<HtmlLine> WrapHtmlLine(const HtmlLine& line, const QPaintDevice& surface, const QString& fontFamily,
                                        float fontSize, float maxWidth);
};

} // namespace Ostrane::Core::TextSticker
