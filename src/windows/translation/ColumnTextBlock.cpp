#include "windows/translation/ColumnTextBlock.h"

#include "controls/text/ShapedGlyphs.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

ColumnTextBlock::ColumnTextBlock(int columnWidth, QWidget* parent)
    : TextBlock({}, parent)
    , m_columnWidth(columnWidth)
{}

ColumnTextBlock::~ColumnTextBlock() = default;

QSize ColumnTextBlock::sizeHint() const
{
    return {m_columnWidth, ShownHeightForWidth(m_columnWidth)};
}

QSize ColumnTextBlock::minimumSizeHint() const
{
    return {0, ShownHeightForWidth(m_columnWidth)};
}

bool ColumnTextBlock::LaysOutAsDocument() const
{
    return wordWrap() && textFormat() == Qt::PlainText && LineHeight() <= 0 && !CharacterEllipsis() && margin() == 0 &&
           indent() < 0 && frameWidth() == 0 && !text().isEmpty();
}

bool ColumnTextBlock::IsCapped() const
{
    return maximumHeight() < QWIDGETSIZE_MAX && LaysOutAsDocument();
}

bool ColumnTextBlock::IsCurrent(const LaidOut& laidOut, int textWidth) const
{
    return laidOut.Document && textWidth == laidOut.Width && text() == laidOut.From && font() == laidOut.Font &&
           alignment() == laidOut.Alignment;
}

ColumnTextBlock::LaidOut ColumnTextBlock::Layout(qsizetype length, int textWidth) const
{
    LaidOut laidOut{std::make_unique<QTextDocument>(), text(), text().left(length), font(), alignment(), textWidth};
    // The options and the width go to the empty document, so the text is laid
    // out once.
    QTextDocument& document = *laidOut.Document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(font());
    QTextOption option = document.defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(option);
    // The label takes the margin off its root frame; the document's own
    // margin outlives the text being set.
    document.setDocumentMargin(0);
    document.setTextWidth(textWidth);
    document.setPlainText(laidOut.Text);
    // The paint draws the glyphs the measure shaped.
    Controls::ShapedGlyphs::KeepIn(document);
    return laidOut;
}

const QTextDocument& ColumnTextBlock::DocumentAt(int textWidth) const
{
    if (!IsCurrent(m_whole, textWidth))
        m_whole = Layout(text().size(), textWidth);
    return *m_whole.Document;
}

namespace {

// Whether a right-to-left character is in text: the directions of the
// characters before it could then depend on text after it.
bool HasRightToLeft(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The tops of the document's lines, in order.
QList<double> LineTops(const QTextDocument& document)
{
    QList<double> tops;
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const double top = layout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i)
            tops.append(top + lines->lineAt(i).y());
    }
    return tops;
}

} // namespace

const QTextDocument& ColumnTextBlock::ShownDocumentAt(int textWidth) const
{
    if (!IsCapped() || IsCurrent(m_whole, textWidth))
        return DocumentAt(textWidth);
    const QMargins margins = contentsMargins();
    const double shownHeight = maximumHeight() - margins.top() - margins.bottom();
    if (IsCurrent(m_shown, textWidth) && m_shown.Exact >= shownHeight)
        return *m_shown.Document;
    const QString& whole = text();
    if (HasRightToLeft(whole))
        return DocumentAt(textWidth);
    // A guess at the length of the shown lines and one more, from the width
    // of a narrow letter; a start too short for them is doubled.
    const QFontMetricsF metrics(font());
    const double lines = std::ceil(shownHeight / std::max(metrics.lineSpacing(), 1.0)) + 1;
    const double perLine = textWidth / std::max(metrics.horizontalAdvance(QLatin1Char('n')), 1.0) * 1.1;
    qsizetype length = qsizetype(lines * perLine) + 1;
    while (length < whole.size()) {
        // Not between the halves of a pair.
        if (whole.at(length).isLowSurrogate())
            ++length;
        LaidOut start = Layout(length, textWidth);
        // The cut shortens the last word, which may then fit at the end of
        // the line the whole word does not: the start's last line. Each line
        // above it breaks where the whole text's does, before a word that is
        // not cut, so they are the whole text's lines.
        const QList<double> tops = LineTops(*start.Document);
        if (!tops.isEmpty() && tops.constLast() >= shownHeight) {
            start.Exact = tops.constLast();
            m_shown = std::move(start);
            return *m_shown.Document;
        }
        length *= 2;
    }
    return DocumentAt(textWidth);
}

int ColumnTextBlock::heightForWidth(int width) const
{
    if (!LaysOutAsDocument())
        return TextBlock::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int textWidth = std::max(std::max(width, minimumWidth()) - margins.left() - margins.right(), 0);
    const int height = int(std::ceil(DocumentAt(textWidth).size().height())) + margins.top() + margins.bottom();
    return std::max(height, minimumHeight());
}

int ColumnTextBlock::ShownHeightForWidth(int width) const
{
    if (!IsCapped())
        return heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int textWidth = std::max(std::max(width, minimumWidth()) - margins.left() - margins.right(), 0);
    const int height = int(std::ceil(ShownDocumentAt(textWidth).size().height())) + margins.top() + margins.bottom();
    return std::min(std::max(height, minimumHeight()), maximumHeight());
}

void ColumnTextBlock::PaintText(QPaintEvent* event)
{
    // A selection, a cursor or a style sheet's colours are the label's own.
    if (!LaysOutAsDocument() || hasSelectedText() || hasFocus() || style()->inherits("QStyleSheetStyle")) {
        TextBlock::PaintText(event);
        return;
    }
    // Where and how the label draws its document: its contents, the text
    // centred in them when it is lower, in the foreground colour.
    const QRect contents = contentsRect();
    const QTextDocument& document = ShownDocumentAt(contents.width());
    double top = contents.top();
    const double height = document.documentLayout()->documentSize().height();
    if (alignment() & Qt::AlignVCenter)
        top += std::max((contents.height() - height) / 2, 0.0);
    else if (alignment() & Qt::AlignBottom)
        top += std::max(contents.height() - height, 0.0);
    const QRect shown = QRectF(contents.left(), top, contents.width(), contents.height()).toAlignedRect();
    QStyleOption option;
    option.initFrom(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    if (foregroundRole() != QPalette::Text && isEnabled())
        context.palette.setColor(QPalette::Text, TextColour(option.palette));
    // Lines wholly outside the repainted part are not drawn at all.
    const QRect drawn = event->rect().translated(-shown.topLeft()) & QRect(QPoint(0, 0), shown.size());
    if (drawn.isEmpty())
        return;
    context.clip = drawn;
    QPainter painter(this);
    painter.translate(shown.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), shown.size()));
    document.documentLayout()->draw(&painter, context);
}

ColumnTextItem::ColumnTextItem(ColumnTextBlock* block)
    : QWidgetItem(block)
    , m_block(block)
{}

int ColumnTextItem::heightForWidth(int width) const
{
    if (isEmpty())
        return -1;
    return std::clamp(m_block->ShownHeightForWidth(width), m_block->minimumHeight(), m_block->maximumHeight());
}

int ColumnTextItem::minimumHeightForWidth(int width) const
{
    return heightForWidth(width);
}

} // namespace Ostrane::Windows
