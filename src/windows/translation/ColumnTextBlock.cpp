#include "windows/translation/ColumnTextBlock.h"

#include "controls/text/ShapedGlyphs.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

ColumnTextBlock::ColumnTextBlock(int columnWidth)
    : m_columnWidth(columnWidth)
{}

ColumnTextBlock::~ColumnTextBlock() = default;

QSize ColumnTextBlock::sizeHint() const
{
    return {m_columnWidth, heightForWidth(m_columnWidth)};
}

QSize ColumnTextBlock::minimumSizeHint() const
{
    return {0, heightForWidth(m_columnWidth)};
}

bool ColumnTextBlock::LaysOutAsDocument() const
{
    return wordWrap() && textFormat() == Qt::PlainText && LineHeight() <= 0 && !CharacterEllipsis() && margin() == 0 &&
           indent() < 0 && frameWidth() == 0 && !text().isEmpty();
}

const QTextDocument& ColumnTextBlock::DocumentAt(int textWidth) const
{
    if (m_document && textWidth == m_laidOutWidth && text() == m_laidOutText && font() == m_laidOutFont &&
        alignment() == m_laidOutAlignment)
        return *m_document;
    // The options and the width go to the empty document, so the text is laid
    // out once.
    m_document = std::make_unique<QTextDocument>();
    m_document->setUndoRedoEnabled(false);
    m_document->setDefaultFont(font());
    QTextOption option = m_document->defaultTextOption();
    option.setAlignment(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    m_document->setDefaultTextOption(option);
    // The label takes the margin off its root frame; the document's own
    // margin outlives the text being set.
    m_document->setDocumentMargin(0);
    m_document->setTextWidth(textWidth);
    m_document->setPlainText(text());
    // The paint draws the glyphs the measure shaped.
    Controls::ShapedGlyphs::KeepIn(*m_document);
    m_laidOutText = text();
    m_laidOutFont = font();
    m_laidOutAlignment = alignment();
    m_laidOutWidth = textWidth;
    return *m_document;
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
    const QTextDocument& document = DocumentAt(contents.width());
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
        context.palette.setColor(QPalette::Text, context.palette.color(foregroundRole()));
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

} // namespace Ostrane::Windows
