#include "controls/markdown/MarkdownInlineEngine.h"
#include "controls/markdown/MarkdownRenderContext.h"
#include "controls/text/SelectableDocumentBlock.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTextCursor>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

// Sizes are device-independent pixels; a document measures fonts in points.
double InlinePointsOf(double pixels)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / (dpi > 0 ? dpi : 96.0);
}

QTextCharFormat RunFormat(double size, int weight, bool italic, const QBrush& foreground)
{
    QTextCharFormat format;
    format.setFontPointSize(InlinePointsOf(size));
    format.setFontWeight(weight);
    format.setFontItalic(italic);
    format.setForeground(foreground);
    return format;
}

} // namespace

void MarkdownInlineEngine::ParseInlineFormatting(const QString& source, SelectableDocumentBlock& target,
                                                 const MarkdownRenderContext& context, double fontSize, int fontWeight,
                                                 bool italic, const QBrush& foreground, QList<MdInlineLink>* links)
{
    if (source.isEmpty())
        return;
    static const QRegularExpression linkPattern(QStringLiteral(R"(\[([^\]]+)\]\(([^)]+)\))"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    const QString text = DecodeHtmlEntities(source);
    QTextCursor cursor(&target.Document());
    cursor.movePosition(QTextCursor::End);
    // Every character the document holds counts, a line break as one.
    int offset = links ? target.RawLength() : 0;
    QString pending;
    const QTextCharFormat plain = RunFormat(fontSize, fontWeight, italic, foreground);
    const auto emitRun = [&](const QString& run, const QTextCharFormat& format) {
        cursor.insertText(run, format);
        offset += int(run.size());
    };
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        emitRun(pending, plain);
        pending.clear();
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            flush();
            emitRun(QString(QChar::LineSeparator), plain);
            ++i;
            continue;
        }
        if (c == u'`') {
            if (const qsizetype close = text.indexOf(u'`', i + 1); close >= 0) {
                flush();
                QTextCharFormat code = RunFormat(std::max(11.0, fontSize - 1), 500, false, context.AccentBrush);
                code.setFontFamilies(context.CodeFontFamilies());
                code.setBackground(context.TintBrush);
                emitRun(text.mid(i + 1, close - i - 1), code);
                i = close + 1;
                continue;
            }
        }
        if (c == u'!' && i + 1 < n && text.at(i + 1) == u'[' &&
            linkPattern
                .match(text, i + 1, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch()) {
            ++i;
            continue;
        }
        if (c == u'[') {
            const QRegularExpressionMatch link = linkPattern.match(text, i, QRegularExpression::NormalMatch,
                                                                   QRegularExpression::AnchorAtOffsetMatchOption);
            if (link.hasMatch()) {
                flush();
                const QString label = link.captured(1);
                QTextCharFormat format = RunFormat(fontSize, 500, false, context.AccentBrush);
                format.setFontUnderline(true);
                if (links)
                    links->append({link.captured(2), offset, offset + int(label.size())});
                emitRun(label, format);
                i = link.capturedEnd();
                continue;
            }
        }
        if (c == u'*' || c == u'_') {
            const QString triple(3, c);
            const QString pair(2, c);
            if (i + 2 < n && text.mid(i, 3) == triple) {
                if (const qsizetype close = text.indexOf(triple, i + 3); close >= 0) {
                    flush();
                    emitRun(text.mid(i + 3, close - i - 3), RunFormat(fontSize, 700, true, foreground));
                    i = close + 3;
                    continue;
                }
            }
            if (i + 1 < n && text.at(i + 1) == c) {
                if (const qsizetype close = text.indexOf(pair, i + 2); close >= 0) {
                    flush();
                    emitRun(text.mid(i + 2, close - i - 2), RunFormat(fontSize, 700, italic, foreground));
                    i = close + 2;
                    continue;
                }
            }
            if (const qsizetype close = text.indexOf(c, i + 1); close >= 0) {
                flush();
                emitRun(text.mid(i + 1, close - i - 1), RunFormat(fontSize, fontWeight, true, foreground));
                i = close + 1;
                continue;
            }
        }
        if (c == u'~' && i + 1 < n && text.at(i + 1) == u'~') {
            if (const qsizetype close = text.indexOf(QStringLiteral("~~"), i + 2); close >= 0) {
                flush();
                QTextCharFormat strike = RunFormat(fontSize, fontWeight, italic, context.MutedBrush);
                strike.setFontStrikeOut(true);
                emitRun(text.mid(i + 2, close - i - 2), strike);
                i = close + 2;
                continue;
            }
        }
        pending.append(c);
        ++i;
    }
    flush();
    target.ContentChanged();
}

} // namespace Ostrane::Controls
