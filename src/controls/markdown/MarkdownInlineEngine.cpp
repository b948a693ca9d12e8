#include "controls/markdown/MarkdownInlineEngine.h"

#include <QRegularExpression>

#include <algorithm>

namespace Ostrane::Controls {

namespace {

constexpr auto Unicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression& HeadingPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(#{1,6})\s+(.+)$)"), Unicode);
    return pattern;
}

const QRegularExpression& ListPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\s*)([\*\-\+]|\d+\.)\s+(\[[\sxX]\]\s+)?(.+)$)"),
                                            Unicode);
    return pattern;
}

bool IsFence(const QString& trimmed)
{
    return trimmed.startsWith(u"```");
}

bool StartsTable(const QStringList& lines, qsizetype index, const QString& trimmed)
{
    return MarkdownInlineEngine::IsTableRow(trimmed) && index + 1 < lines.size() &&
           MarkdownInlineEngine::IsTableSeparator(lines.at(index + 1).trimmed());
}

// Whether a line would begin a block other than a paragraph.
bool StartsOtherBlock(const QStringList& lines, qsizetype index)
{
    const QString& raw = lines.at(index);
    const QString trimmed = raw.trimmed();
    return trimmed.isEmpty() || IsFence(trimmed) || StartsTable(lines, index, trimmed) ||
           MarkdownInlineEngine::IsHorizontalRule(trimmed) || HeadingPattern().match(raw).hasMatch() ||
           trimmed.startsWith(u'>') || ListPattern().match(raw).hasMatch();
}

QString StripOuterPipes(const QString& line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line.at(from) == u'|')
        ++from;
    while (to > from && line.at(to - 1) == u'|')
        --to;
    return line.mid(from, to - from);
}

MdListItem ListItemOf(const QRegularExpressionMatch& match)
{
    MdListItem item;
    item.Level = int(match.capturedLength(1) / 2);
    item.Text = match.captured(4);
    const QString box = match.captured(3);
    const QString marker = match.captured(2);
    if (!box.isEmpty())
        item.Marker = box.contains(u'x', Qt::CaseInsensitive) ? QStringLiteral("☑ ") : QStringLiteral("☐ ");
    else if (marker.at(0).isDigit())
        item.Marker = marker + u' ';
    else if (item.Level == 0)
        item.Marker = QStringLiteral("• ");
    else if (item.Level == 1)
        item.Marker = QStringLiteral("◦ ");
    else
        item.Marker = QStringLiteral("▪ ");
    return item;
}

} // namespace

QString MdBlock::Signature() const
{
    switch (Kind) {
    case MdBlockKind::Heading:
        return u'H' + QString::number(Level) + u'|' + Text;
    case MdBlockKind::List: {
        QStringList items;
        items.reserve(Items.size());
        for (const MdListItem& item : Items)
            items.append(item.Marker + item.Text);
        return QStringLiteral("L|") + items.join(QChar(0x0001));
    }
    case MdBlockKind::Quote:
        return QStringLiteral("Q|") + Text;
    case MdBlockKind::Code:
        return QStringLiteral("C|") + Language + u'|' + Code;
    case MdBlockKind::Table:
        return QStringLiteral("T|") + Rows.join(QChar(0x0001));
    case MdBlockKind::Rule:
        return QStringLiteral("R");
    case MdBlockKind::Paragraph:
        break;
    }
    return QStringLiteral("P|") + Text;
}

QList<MdBlock> MarkdownInlineEngine::ParseBlocks(const QString& markdown)
{
    QList<MdBlock> blocks;
    if (markdown.isEmpty())
        return blocks;
    QString text = markdown;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');

    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& raw = lines.at(i);
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty()) {
            ++i;
            continue;
        }
        MdBlock block;
        if (IsFence(trimmed)) {
            block.Kind = MdBlockKind::Code;
            if (trimmed.size() > 3)
                block.Language = trimmed.mid(3).trimmed();
            QStringList code;
            ++i;
            while (i < lines.size() && !IsFence(lines.at(i).trimmed()))
                code.append(lines.at(i++));
            if (i < lines.size())
                ++i;
            while (!code.isEmpty() && code.last().isEmpty())
                code.removeLast();
            block.Code = code.join(QStringLiteral("\r\n"));
        } else if (StartsTable(lines, i, trimmed)) {
            block.Kind = MdBlockKind::Table;
            block.Rows << trimmed << lines.at(i + 1).trimmed();
            i += 2;
            while (i < lines.size() && IsTableRow(lines.at(i).trimmed()))
                block.Rows << lines.at(i++).trimmed();
        } else if (IsHorizontalRule(trimmed)) {
            block.Kind = MdBlockKind::Rule;
            ++i;
        } else if (const QRegularExpressionMatch heading = HeadingPattern().match(raw); heading.hasMatch()) {
            block.Kind = MdBlockKind::Heading;
            block.Level = int(heading.capturedLength(1));
            block.Text = heading.captured(2).trimmed();
            ++i;
        } else if (trimmed.startsWith(u'>')) {
            static const QRegularExpression marker(QStringLiteral(R"(^>\s?)"), Unicode);
            block.Kind = MdBlockKind::Quote;
            QStringList quoted;
            while (i < lines.size()) {
                QString line = lines.at(i).trimmed();
                if (!line.startsWith(u'>'))
                    break;
                quoted.append(line.remove(marker));
                ++i;
            }
            block.Text = quoted.join(u'\n');
        } else if (QRegularExpressionMatch item = ListPattern().match(raw); item.hasMatch()) {
            block.Kind = MdBlockKind::List;
            while (item.hasMatch()) {
                block.Items.append(ListItemOf(item));
                if (++i >= lines.size())
                    break;
                item = ListPattern().match(lines.at(i));
            }
        } else {
            QStringList gathered{trimmed};
            ++i;
            while (i < lines.size() && !StartsOtherBlock(lines, i))
                gathered.append(lines.at(i++).trimmed());
            block.Text = gathered.join(u' ');
        }
        blocks.append(std::move(block));
    }
    return blocks;
}

bool MarkdownInlineEngine::IsHorizontalRule(const QString& line)
{
    if (line.size() <= 2)
        return false;
    QString compact = line;
    compact.remove(u' ');
    if (compact.size() <= 2)
        return false;
    const QChar first = compact.at(0);
    if (first != u'-' && first != u'*' && first != u'_')
        return false;
    return std::all_of(compact.cbegin(), compact.cend(), [first](QChar c) { return c == first; });
}

bool MarkdownInlineEngine::IsTableRow(const QString& line)
{
    return !line.isEmpty() && line.front() == u'|' && line.back() == u'|';
}

bool MarkdownInlineEngine::IsTableSeparator(const QString& line)
{
    if (!IsTableRow(line))
        return false;
    const QStringList parts = StripOuterPipes(line).trimmed().split(u'|');
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        QString rest = part.trimmed();
        rest.remove(u':');
        rest.remove(u'-');
        return rest.isEmpty();
    });
}

QStringList MarkdownInlineEngine::SplitTableCells(const QString& row)
{
    const QString inner = row.startsWith(u'|') || row.endsWith(u'|') ? StripOuterPipes(row) : row;
    QStringList cells = inner.split(u'|');
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

QString MarkdownInlineEngine::DecodeHtmlEntities(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString decoded = text;
    decoded.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    decoded.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    decoded.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    decoded.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    decoded.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    decoded.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return decoded;
}

QString MarkdownInlineEngine::StripMarkdown(const QString& markdown)
{
    if (markdown.trimmed().isEmpty())
        return QStringLiteral("");
    // "." never crosses a line break, whatever the engine's newline setting.
    static const struct Step
    {
        QRegularExpression Pattern;
        QString Replacement;
    } steps[] = {
        {QRegularExpression(QStringLiteral("```[a-zA-Z0-9_-]*\\r?\\n([\\s\\S]*?)```"), Unicode), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("```([\\s\\S]*?)```"), Unicode), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("^#{1,6}\\s+"), Unicode | QRegularExpression::MultilineOption), {}},
        {QRegularExpression(QStringLiteral("(\\*\\*|__)([^\\n]*?)\\1"), Unicode), QStringLiteral("\\2")},
        {QRegularExpression(QStringLiteral("(\\*|_)([^\\n]*?)\\1"), Unicode), QStringLiteral("\\2")},
        {QRegularExpression(QStringLiteral("`([^`]+)`"), Unicode), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"), Unicode), QStringLiteral("\\1")},
        {QRegularExpression(QStringLiteral("^[\\s]*([\\*\\-\\+]|\\d+\\.)\\s+"),
                            Unicode | QRegularExpression::MultilineOption),
         {}},
        {QRegularExpression(QStringLiteral("^[\\s]*>\\s?"), Unicode | QRegularExpression::MultilineOption), {}},
        {QRegularExpression(QStringLiteral("\\r?\\n{3,}"), Unicode), QStringLiteral("\n\n")},
    };
    QString text = markdown;
    for (const Step& step : steps)
        text.replace(step.Pattern, step.Replacement);
    return text.trimmed();
}

} // namespace Ostrane::Controls
