#include "controls/text/SelectableDocumentBlock.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

SelectableDocumentBlock::SelectableDocumentBlock(QWidget* parent)
    : QWidget(parent)
{
    QTextOption option = m_document.defaultTextOption();
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    m_document.setDocumentMargin(0);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SelectableDocumentBlock::SetMaxTextWidth(double width)
{
    m_maxTextWidth = width;
    RelayOut();
}

void SelectableDocumentBlock::SetMargin(const QMarginsF& margin)
{
    m_margin = margin;
    RelayOut();
}

void SelectableDocumentBlock::SetForeground(const QColor& color)
{
    m_foreground = color;
    update();
}

void SelectableDocumentBlock::SetSelectionBrush(const QColor& color)
{
    m_selectionBrush = color;
    update();
}

void SelectableDocumentBlock::SetViewScale(double scale)
{
    m_viewScale = scale > 0 ? scale : 1.0;
    update();
}

void SelectableDocumentBlock::RelayOut()
{
    m_document.setTextWidth(-1);
    const double ideal = m_document.idealWidth();
    if (m_maxTextWidth > 0 && ideal > m_maxTextWidth)
        m_document.setTextWidth(m_maxTextWidth);
    else
        m_document.setTextWidth(std::ceil(ideal));
    updateGeometry();
    update();
}

QSizeF SelectableDocumentBlock::NaturalSize() const
{
    const QSizeF text = m_document.size();
    return QSizeF(text.width() + m_margin.left() + m_margin.right(),
                  text.height() + m_margin.top() + m_margin.bottom());
}

QSize SelectableDocumentBlock::sizeHint() const
{
    const QSizeF natural = NaturalSize() * m_viewScale;
    return QSize(int(std::ceil(natural.width())), int(std::ceil(natural.height())));
}

QList<QSizeF> SelectableDocumentBlock::LineExtents() const
{
    QList<QSizeF> lines;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.append(QSizeF(line.naturalTextWidth(), line.height()));
        }
    }
    return lines;
}

QPointF SelectableDocumentBlock::ToTextPoint(const QPointF& widgetPoint) const
{
    return widgetPoint / m_viewScale - QPointF(m_margin.left(), m_margin.top());
}

int SelectableDocumentBlock::PositionAt(const QPointF& widgetPoint) const
{
    return m_document.documentLayout()->hitTest(ToTextPoint(widgetPoint), Qt::FuzzyHit);
}

QString SelectableDocumentBlock::SelectedText() const
{
    if (!HasSelection())
        return {};
    QTextCursor cursor(const_cast<QTextDocument*>(&m_document));
    cursor.setPosition(m_anchor);
    cursor.setPosition(m_position, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

bool SelectableDocumentBlock::HasSelection() const
{
    return m_anchor >= 0 && m_position >= 0 && m_anchor != m_position;
}

void SelectableDocumentBlock::ClearSelection()
{
    m_anchor = m_position = -1;
    update();
}

void SelectableDocumentBlock::SetSelection(int anchor, int position)
{
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    m_anchor = std::clamp(anchor, 0, end);
    m_position = std::clamp(position, 0, end);
    update();
}

QList<QRectF> SelectableDocumentBlock::RangeRects(int start, int length) const
{
    QList<QRectF> rects;
    if (length <= 0)
        return rects;
    const int end = start + length;
    QAbstractTextDocumentLayout* layout = m_document.documentLayout();
    for (QTextBlock block = m_document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout* text = block.layout();
        if (!text)
            continue;
        // Line coordinates are relative to the block's place in the document.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int from = std::max(start, lineStart);
            const int to = std::min(end, lineEnd);
            if (from >= to)
                continue;
            const double left = line.cursorToX(from - block.position());
            const double right = line.cursorToX(to - block.position());
            const QRectF local(std::min(left, right), line.y(), std::abs(right - left), line.height());
            const QRectF inText = local.translated(origin);
            rects.append(QRectF((inText.topLeft() + QPointF(m_margin.left(), m_margin.top())) * m_viewScale,
                                inText.size() * m_viewScale));
        }
    }
    return rects;
}

void SelectableDocumentBlock::SelectAll()
{
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    m_anchor = 0;
    m_position = cursor.position();
    update();
}

void SelectableDocumentBlock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_viewScale, m_viewScale);
    painter.translate(m_margin.left(), m_margin.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, m_foreground);
    if (HasSelection() && m_selectionPainted) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(&m_document);
        selection.cursor.setPosition(m_anchor);
        selection.cursor.setPosition(m_position, QTextCursor::KeepAnchor);
        selection.format.setBackground(m_selectionBrush);
        context.selections.append(selection);
    }
    m_document.documentLayout()->draw(&painter, context);
}

void SelectableDocumentBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_anchor = m_position = PositionAt(event->position());
    m_selecting = true;
    update();
}

void SelectableDocumentBlock::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_position = PositionAt(event->position());
    update();
}

void SelectableDocumentBlock::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_selecting && event->button() == Qt::LeftButton)
        m_selecting = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace Ostrane::Controls
