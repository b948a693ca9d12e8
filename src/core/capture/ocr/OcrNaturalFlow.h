#pragma once

#include "core/capture/ocr/OcrResultBox.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Core::Capture {

// Joins recognised lines into the text a reader copies: lines of one
// paragraph run together (no space between CJK characters, one between
// Latin words, words hyphenated at the line end mended), paragraphs end with
// a line feed. Paragraph ends come from the geometry (gaps, indentation,
// side-by-side blocks, a heading-like short line) and from the text
// (sentence ends, list markers, continuation punctuation). Stateless; any
// thread.
class OcrNaturalFlow
{
public:
    OcrNaturalFlow() = delete;

    // The lines, in their order, as paragraphs separated by one line feed;
    // lines with blank text are left out before anything is measured.
    static QString FormatNaturalText(const QList<OcrResultBox>& lines);
    // The lines of one paragraph joined; blank ones dropped, the others trimmed.
    static QString JoinParagraphLines(const QStringList& lines);

private:
    static QList<QList<OcrResultBox>> GroupBoxesIntoParagraphs(const QList<OcrResultBox>& lines, double medianHeight,
                                                               double medianGap);
    static bool ShouldBreakParagraph(const OcrResultBox& previous, const OcrResultBox& current, double medianHeight,
                                     double medianGap);
    static bool HasListMarker(const QString& text);
    static bool IsSentenceEnd(const QString& text);
    static bool IsLikelyHeading(const OcrResultBox& previous, const OcrResultBox& current, const QString& previousText,
                                const QString& currentText, double medianHeight);
    static bool IsCjk(QChar c);
    static bool IsCjkPunct(QChar c);
    static QString ApplySpacing(const QString& text);
    static double CalculateMedianHeight(const QList<OcrResultBox>& lines);
    static double CalculateMedianGap(const QList<OcrResultBox>& lines);
};

} // namespace Ostrane::Core::Capture
