#include "core/reflow/OcrReflowEngine.h"
#include "windows/ocr/OcrLineItem.h"
#include "windows/ocr/OcrWindow.h"

namespace Ostrane::Windows {

namespace {

using Core::OcrReflowEngine;
using Core::ReflowBlock;

// One line card's texts after the style step, and its region.
struct StyledLine
{
    QString Current;
    QString Recognised;
    int BoxIndex = -1;
};

class BlockCardBuilder
{
public:
    BlockCardBuilder(OcrWindow& window, QList<StyledLine> lines)
        : m_window(window)
        , m_lines(std::move(lines))
    {
        for (const StyledLine& line : m_lines)
            m_boxIndexOfLine.append(line.BoxIndex);
    }

    // The cards of one block; their indices.
    QList<int> Build(const ReflowBlock& block)
    {
        QList<int> made;
        switch (block.Kind) {
        case ReflowBlock::Title:
            if (OcrLineItem* card = AddFirstLine(block, u'T'))
                card->TitleLevel = OcrReflowEngine::TitleLevelOf(block.Level, block.IsLarge);
            break;
        case ReflowBlock::Paragraph:
            AddJoined(block.Lines, u'P');
            break;
        case ReflowBlock::List:
            AddListItems(block);
            break;
        case ReflowBlock::Line:
            AddFirstLine(block, u'O');
            break;
        case ReflowBlock::Code: {
            OcrLineItem* card = Add(u'C', Texts(block.Lines, &StyledLine::Current).join(u'\n'),
                                    Texts(block.Lines, &StyledLine::Recognised).join(u'\n'), block.Lines);
            card->CodeLang = block.Lang;
            break;
        }
        case ReflowBlock::Quote:
            AddJoined(block.Lines, u'Q');
            break;
        default:
            break;
        }
        for (int index = m_firstOfBlock; index < m_next; ++index)
            made.append(index);
        m_firstOfBlock = m_next;
        return made;
    }

private:
    QStringList Texts(const QList<int>& lines, QString StyledLine::*member) const
    {
        QStringList texts;
        for (int line : lines) {
            if (line >= 0 && line < m_lines.size())
                texts.append(m_lines.at(line).*member);
        }
        return texts;
    }

    OcrLineItem* Add(QChar role, const QString& current, const QString& recognised, const QList<int>& lines)
    {
        return m_window.AddBlockCard(m_next++, role, current, recognised, lines, m_boxIndexOfLine);
    }

    // Titles and standalone lines show their first line only, yet cover all of them.
    OcrLineItem* AddFirstLine(const ReflowBlock& block, QChar role)
    {
        if (block.Lines.isEmpty())
            return nullptr;
        const QList<int> first{block.Lines.first()};
        return Add(role, Texts(first, &StyledLine::Current).value(0), Texts(first, &StyledLine::Recognised).value(0),
                   block.Lines);
    }

    OcrLineItem* AddJoined(const QList<int>& lines, QChar role)
    {
        return Add(role, OcrReflowEngine::JoinLines(Texts(lines, &StyledLine::Current)),
                   OcrReflowEngine::JoinLines(Texts(lines, &StyledLine::Recognised)), lines);
    }

    QString ItemText(const QList<int>& lines, QString StyledLine::*member) const
    {
        const QStringList texts = Texts(lines, member);
        const QString text = texts.size() == 1 ? texts.first() : OcrReflowEngine::JoinLines(texts);
        return OcrReflowEngine::StripListMarker(text);
    }

    void AddListItems(const ReflowBlock& block)
    {
        if (!block.Items)
            return;
        int ordinal = 0;
        for (const Core::ReflowListItem& item : *block.Items) {
            OcrLineItem* card = Add(u'L', ItemText(item.Lines, &StyledLine::Current),
                                    ItemText(item.Lines, &StyledLine::Recognised), item.Lines);
            card->ListOrdered = block.Ordered;
            card->ListDepth = item.Depth;
            if (block.Ordered)
                card->ListOrdinal = ++ordinal;
        }
    }

    OcrWindow& m_window;
    QList<StyledLine> m_lines;
    QList<int> m_boxIndexOfLine;
    int m_next = 0;
    int m_firstOfBlock = 0;
};

} // namespace

void OcrWindow::ApplyReflowToItems(const Core::ReflowResult& result, const Core::ReflowStyleOp& styleOp)
{
    const auto styled = [&styleOp](const QString& text) { return styleOp ? styleOp(text) : text; };
    QStringList snapshot;
    QList<StyledLine> lines;
    for (const OcrLineItem* line : m_lines) {
        snapshot.append(line->CurrentText());
        lines.append({styled(line->CurrentText()), styled(line->Original()), line->BoxIndex()});
    }
    m_reflowSourceSnapshot = snapshot;

    qDeleteAll(m_reflowCards);
    m_reflowCards.clear();
    m_blockCardIndex.emplace();
    BlockCardBuilder builder(*this, std::move(lines));
    for (int block = 0; block < result.Blocks.size(); ++block)
        m_blockCardIndex->insert(block, builder.Build(result.Blocks.at(block)));
}

bool OcrWindow::ReflowSourcesStale() const
{
    if (!m_reflowSourceSnapshot || m_reflowSourceSnapshot->size() != m_lines.size())
        return true;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i)->CurrentText() != m_reflowSourceSnapshot->at(i))
            return true;
    }
    return false;
}

QString OcrWindow::GetReflowRawText() const
{
    return JoinedCardTexts();
}

} // namespace Ostrane::Windows
