#include "core/reflow/ReflowDecisionConverter.h"

#include "core/reflow/OcrReflowEngine.h"
#include "core/reflow/OcrTextOps.h"

#include <algorithm>
#include <utility>

namespace Ostrane::Core {

namespace {

// A title this much taller than the median line is a large one.
constexpr double LargeTitleRatio = 1.22;

bool Is(const std::optional<QString>& setting, QStringView value)
{
    return setting && *setting == value;
}

struct ListEntry
{
    int Line = 0;
    int Depth = 0;
};

class Conversion
{
public:
    explicit Conversion(const QList<AiReflowInputLine>& inputLines)
        : m_inputLines(inputLines)
    {}

    QString TextOf(int line) const
    {
        return line >= 0 && line < m_inputLines.size() ? m_inputLines.at(line).Text : QString();
    }

    // The height of a line with geometry, else 0.
    double HeightOf(int line) const
    {
        if (line < 0 || line >= m_inputLines.size() || !m_inputLines.at(line).HasGeometry)
            return 0;
        return m_inputLines.at(line).Height;
    }

    // A lead paragraph of unmarked lines before the first marker, then the list.
    void BuildList(const QList<ListEntry>& entries, bool ordered, int depth, QList<ReflowBlock>& blocks) const
    {
        QList<int> lead;
        QList<ReflowListItem> items;
        std::optional<ReflowListItem> current;
        for (const ListEntry& entry : entries) {
            if (OcrReflowEngine::HasListMarker(TextOf(entry.Line))) {
                if (current)
                    items.append(*current);
                current = ReflowListItem{{entry.Line}, QStringLiteral(""), entry.Depth};
            } else if (current) {
                current->Lines.append(entry.Line);
            } else {
                lead.append(entry.Line);
            }
        }
        if (current)
            items.append(*current);

        QList<int> allLines;
        for (const ListEntry& entry : entries)
            allLines.append(entry.Line);
        if (items.isEmpty()) {
            blocks.append(ReflowBlock(ReflowBlock::Paragraph, allLines));
            return;
        }
        if (!lead.isEmpty())
            blocks.append(ReflowBlock(ReflowBlock::Paragraph, lead));
        ReflowBlock list(ReflowBlock::List, allLines, {}, false, items);
        list.Ordered = ordered;
        list.Depth = depth;
        blocks.append(list);
    }

private:
    const QList<AiReflowInputLine>& m_inputLines;
};

} // namespace

ReflowResult ReflowDecisionConverter::ConvertAiDecision(const AiReflowDecision& decision,
                                                        const QList<AiReflowInputLine>& inputLines)
{
    QList<double> heights;
    for (const AiReflowInputLine& line : inputLines) {
        if (line.HasGeometry)
            heights.append(line.Height);
    }
    const double median = MedianHeight(heights);
    const Conversion conversion(inputLines);

    ReflowResult result;
    const QList<AiReflowBlock>& blocks = decision.Blocks;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const AiReflowBlock& block = blocks.at(i);
        const QList<int> lines(block.Lines.cbegin(), block.Lines.cend());
        switch (block.Type) {
        case AiReflowBlockType::Title: {
            const double height = lines.isEmpty() ? 0 : conversion.HeightOf(lines.first());
            ReflowBlock title(ReflowBlock::Title, lines, {}, height >= median * LargeTitleRatio);
            title.Level = block.Level;
            result.Blocks.append(title);
            break;
        }
        case AiReflowBlockType::Para: {
            const auto marked = std::count_if(lines.cbegin(), lines.cend(), [&](int line) {
                return OcrReflowEngine::HasListMarker(conversion.TextOf(line));
            });
            if (marked > 1) {
                const auto ordered = std::count_if(lines.cbegin(), lines.cend(), [&](int line) {
                    return OcrReflowEngine::HasOrderedMarker(conversion.TextOf(line));
                });
                QList<ListEntry> entries;
                for (int line : lines)
                    entries.append({line, 0});
                conversion.BuildList(entries, ordered > marked - ordered, 0, result.Blocks);
            } else {
                result.Blocks.append(ReflowBlock(ReflowBlock::Paragraph, lines));
            }
            break;
        }
        case AiReflowBlockType::List: {
            QList<ListEntry> entries;
            qsizetype last = i;
            while (last < blocks.size() && blocks.at(last).Type == AiReflowBlockType::List &&
                   blocks.at(last).Ordered == block.Ordered) {
                for (qint32 line : blocks.at(last).Lines)
                    entries.append({line, blocks.at(last).Depth});
                ++last;
            }
            conversion.BuildList(entries, block.Ordered, block.Depth, result.Blocks);
            i = last - 1;
            break;
        }
        case AiReflowBlockType::Code: {
            ReflowBlock code(ReflowBlock::Code, lines);
            code.Lang = block.Lang.value_or(QStringLiteral(""));
            result.Blocks.append(code);
            break;
        }
        case AiReflowBlockType::Quote:
            result.Blocks.append(ReflowBlock(ReflowBlock::Quote, lines));
            break;
        default:
            result.Blocks.append(ReflowBlock(ReflowBlock::Line, lines));
            break;
        }
    }
    return result;
}

double ReflowDecisionConverter::MedianHeight(QList<double> heights)
{
    if (heights.isEmpty())
        return 20;
    std::sort(heights.begin(), heights.end());
    const qsizetype middle = heights.size() / 2;
    if (heights.size() % 2 == 1)
        return heights.at(middle);
    return (heights.at(middle - 1) + heights.at(middle)) / 2;
}

ReflowStyleOp ReflowDecisionConverter::BuildStyleOp(const std::optional<AiReflowStyleDecision>& styles)
{
    if (!styles)
        return {};
    using Operation = TextOpResult (*)(const QString&);
    QList<Operation> operations;
    if (Is(styles->QuoteStyle, u"straight"))
        operations.append(&OcrTextOps::ToStraightQuotes);
    else if (Is(styles->QuoteStyle, u"curly"))
        operations.append(&OcrTextOps::ToCurlyQuotes);
    else if (Is(styles->QuoteStyle, u"corner"))
        operations.append(&OcrTextOps::ToCornerQuotes);
    if (Is(styles->ParenStyle, u"english"))
        operations.append(&OcrTextOps::ToEnglishParentheses);
    else if (Is(styles->ParenStyle, u"chinese"))
        operations.append(&OcrTextOps::ToChineseParentheses);
    if (Is(styles->PunctStyle, u"chinese"))
        operations.append(&OcrTextOps::ToChinesePunctuation);
    else if (Is(styles->PunctStyle, u"english"))
        operations.append(&OcrTextOps::ToEnglishPunctuation);
    if (operations.isEmpty())
        return {};
    return [operations](const QString& text) {
        QString styled = text;
        for (Operation operation : operations)
            styled = operation(styled).Text();
        return styled;
    };
}

} // namespace Ostrane::Core
