#include "controls/markdown/SelectableMarkdownTextBlock.h"

#include <algorithm>

namespace Ostrane::Controls {

SelectableMarkdownTextBlock::SelectableMarkdownTextBlock(QWidget* parent)
    : SelectableDocumentBlock(parent)
{
    QFont base = font();
    base.setPixelSize(int(BaseFontSize));
    Document().setDefaultFont(base);
}

void SelectableMarkdownTextBlock::SetMarkdown(const QString& markdown)
{
    m_markdown = markdown;
    RebuildAll();
}

void SelectableMarkdownTextBlock::RebuildAll()
{
    ClearSelection();
    Document().setMarkdown(m_markdown);
    RelayOut();
}

QSizeF SelectableMarkdownTextBlock::MeasureAt(double width)
{
    const double previous = MaxTextWidth();
    const double available = width - Margin().left() - Margin().right();
    SetMaxTextWidth(previous > 0 ? std::min(previous, available) : available);
    const QSizeF size = NaturalSize();
    SetMaxTextWidth(previous);
    return size;
}

} // namespace Ostrane::Controls
