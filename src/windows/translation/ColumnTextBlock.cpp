#include "windows/translation/ColumnTextBlock.h"

#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

ColumnTextBlock::ColumnTextBlock(int columnWidth)
    : m_columnWidth(columnWidth)
{}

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

int ColumnTextBlock::heightForWidth(int width) const
{
    if (!LaysOutAsDocument())
        return TextBlock::heightForWidth(width);
    if (width == m_measuredWidth && text() == m_measuredText && font() == m_measuredFont)
        return m_measuredHeight;
    const QMargins margins = contentsMargins();
    const int textWidth = std::max(std::max(width, minimumWidth()) - margins.left() - margins.right(), 0);
    // The options and the width go to the empty document, so the text is laid
    // out once.
    QTextDocument document;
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
    document.setPlainText(text());
    const int height = int(std::ceil(document.size().height())) + margins.top() + margins.bottom();
    m_measuredText = text();
    m_measuredFont = font();
    m_measuredWidth = width;
    m_measuredHeight = std::max(height, minimumHeight());
    return m_measuredHeight;
}

} // namespace Ostrane::Windows
