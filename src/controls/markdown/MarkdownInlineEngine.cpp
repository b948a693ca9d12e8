#include "controls/markdown/MarkdownInlineEngine.h"

#include <QRegularExpression>
#include <QStringList>

namespace Ostrane::Controls {

namespace {

constexpr auto Unicode = QRegularExpression::UseUnicodePropertiesOption;

bool IsFence(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

// Emphasis and links of text outside code spans.
QString StripEmphasisAndLinks(QString text)
{
    static const QRegularExpression link(QStringLiteral(R"(!?\[([^\]]*)\]\([^)]*\))"), Unicode);
    static const QRegularExpression strongStars(QStringLiteral(R"(\*\*(.+?)\*\*)"), Unicode);
    static const QRegularExpression strongUnderscores(QStringLiteral(R"((?<!\w)__(.+?)__(?!\w))"), Unicode);
    static const QRegularExpression emphasisStar(QStringLiteral(R"(\*(?!\s)(.+?)(?<!\s)\*)"), Unicode);
    static const QRegularExpression emphasisUnderscore(QStringLiteral(R"((?<!\w)_(?!\s)(.+?)(?<!\s)_(?!\w))"), Unicode);
    text.replace(link, QStringLiteral("\\1"));
    text.replace(strongStars, QStringLiteral("\\1"));
    text.replace(strongUnderscores, QStringLiteral("\\1"));
    text.replace(emphasisStar, QStringLiteral("\\1"));
    text.replace(emphasisUnderscore, QStringLiteral("\\1"));
    return text;
}

// One line outside fenced code: block marks first, then the inline ones;
// the content of code spans stays as written.
QString StripLine(const QString& line)
{
    static const QRegularExpression quote(QStringLiteral(R"(^\s*(?:>\s?)+)"), Unicode);
    static const QRegularExpression heading(QStringLiteral(R"(^\s{0,3}#{1,6}(?:\s+|$))"), Unicode);
    static const QRegularExpression closingHashes(QStringLiteral(R"(\s+#+\s*$)"), Unicode);
    static const QRegularExpression listMarker(QStringLiteral(R"(^(\s*)(?:[-*+]|\d+[.)])\s+)"), Unicode);
    static const QRegularExpression codeSpan(QStringLiteral(R"((`+)(.+?)\1)"), Unicode);

    QString text = line;
    text.remove(quote);
    if (const QRegularExpressionMatch match = heading.match(text); match.hasMatch()) {
        text.remove(0, match.capturedLength());
        text.remove(closingHashes);
    }
    text.replace(listMarker, QStringLiteral("\\1"));

    QString stripped;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator spans = codeSpan.globalMatch(text); spans.hasNext();) {
        const QRegularExpressionMatch span = spans.next();
        stripped += StripEmphasisAndLinks(text.mid(from, span.capturedStart() - from));
        stripped += span.captured(2).trimmed();
        from = span.capturedEnd();
    }
    stripped += StripEmphasisAndLinks(text.mid(from));
    return stripped;
}

} // namespace

QString MarkdownInlineEngine::StripMarkdown(const QString& markdown)
{
    if (markdown.trimmed().isEmpty())
        return QStringLiteral("");
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    bool inFence = false;
    for (const QString& line : text.split(u'\n')) {
        if (IsFence(line)) {
            inFence = !inFence;
            continue;
        }
        lines << (inFence ? line : StripLine(line));
    }
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
    return lines.join(u'\n').replace(manyBreaks, QStringLiteral("\n\n")).trimmed();
}

} // namespace Ostrane::Controls
