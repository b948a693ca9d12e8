#include "core/textsticker/TextWrapper.h"

#include "core/textsticker/TextStickerFonts.h"
#include "core/textsticker/TextTokenizer.h"
#include "core/textsticker/WhiteSpace.h"

#include <cmath>

namespace Ostrane::Core::TextSticker {
namespace {

float Advance(const QFontMetricsF& metrics, const QString& text)
{
    return text.isEmpty() ? 0.0f : float(metrics.horizontalAdvance(text));
}

void WrapSourceLine(const QFontMetricsF& metrics, const QString& line, int maxWidth, QStringList& wrapped)
{
    if (line.isEmpty()) {
        wrapped.append(QString());
        return;
    }
    const QString indent = line.first(LeadingBlanks(line));
    const QString rest = line.sliced(indent.size());
    if (rest.isEmpty()) {
        wrapped.append(indent);
        return;
    }
    const float indentWidth = Advance(metrics, indent);
    QString buffer = indent;
    float x = indentWidth;
    for (const QString& token : TextTokenizer::TokenizeText(rest)) {
        x += Advance(metrics, token);
        if (x > float(maxWidth) && buffer.size() > indent.size()) {
            wrapped.append(WithoutTrailingWhiteSpace(buffer));
            buffer = indent;
            const QString piece = WithoutLeadingBlanks(token);
            if (piece.isEmpty()) {
                x = indentWidth;
            } else {
                buffer += piece;
                x = indentWidth + Advance(metrics, piece);
            }
        } else {
            buffer += token;
        }
    }
    if (buffer.size() > indent.size())
        wrapped.append(WithoutTrailingWhiteSpace(buffer));
    else if (!buffer.isEmpty())
        wrapped.append(buffer);
}

HtmlRun StyledRun(const QString& text, const HtmlRun& source)
{
    return HtmlRun{text, std::nullopt, source.Bold, source.Italic, source.Color};
}

} // namespace

QStringList TextWrapper::WrapText(const QFontMetricsF& metrics, const QString& text, int maxWidth)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList wrapped;
    for (const QString& line : unified.split(u'\n'))
        WrapSourceLine(metrics, line, maxWidth, wrapped);
    return wrapped;
}

QList<HtmlLine> TextWrapper::WrapHtmlLine(const HtmlLine& line, const QPaintDevice& surface, const QString& fontFamily,
                                          float fontSize, float maxWidth)
{
    TextStickerFonts fonts(fontFamily, int(std::lround(fontSize)), surface);
    QList<HtmlLine> result(1);
    float x = 0;

    QString indent;
    for (const HtmlRun& run : line.Runs) {
        const qsizetype blanks = LeadingBlanks(run.Text);
        indent += run.Text.first(blanks);
        if (blanks < run.Text.size())
            break;
    }
    const float indentWidth = fonts.Width(indent);
    bool indentPending = indentWidth > 0;

    for (const HtmlRun& run : line.Runs) {
        if (run.Text.isEmpty())
            continue;
        for (const QString& token : TextTokenizer::TokenizeText(run.Text)) {
            float w = fonts.Width(token, run.Bold, run.Italic);
            if (indentPending && x == 0 && indentWidth > 0) {
                result.last().Runs.append(HtmlRun{indent, std::nullopt, false, false, run.Color});
                indentPending = false;
                x = indentWidth;
                QString piece = token;
                if (token.startsWith(indent)) {
                    piece = token.sliced(indent.size());
                    if (piece.isEmpty())
                        continue;
                    w = fonts.Width(piece, run.Bold, run.Italic);
                } else if (LeadingBlanks(token) > 0) {
                    piece = WithoutLeadingBlanks(token);
                    w = fonts.Width(piece, run.Bold, run.Italic);
                }
                if (indentWidth + w > maxWidth) {
                    result.append(HtmlLine());
                    x = 0;
                }
                result.last().Runs.append(StyledRun(piece, run));
                x += w;
            } else if (x + w > maxWidth && !result.last().Runs.isEmpty()) {
                result.append(HtmlLine());
                x = 0;
                indentPending = indentWidth > 0;
                const QString piece = WithoutLeadingBlanks(token);
                if (!piece.isEmpty()) {
                    w = fonts.Width(piece, run.Bold, run.Italic);
                    result.last().Runs.append(StyledRun(piece, run));
                    indentPending = false;
                    x = w;
                }
            } else {
                result.last().Runs.append(StyledRun(token, run));
                x += w;
            }
        }
    }
    return result;
}

} // namespace Ostrane::Core::TextSticker
