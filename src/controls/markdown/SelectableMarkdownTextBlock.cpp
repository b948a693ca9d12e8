#include "controls/markdown/SelectableMarkdownTextBlock.h"

#include "controls/text/CrossBlockSelectionController.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QLayout>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTextCursor>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace Ostrane::Controls {

namespace {

bool IsFence(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

} // namespace

SelectableMarkdownTextBlock::SelectableMarkdownTextBlock(QWidget* parent)
    : SelectableDocumentBlock(parent)
    , m_selection(new CrossBlockSelectionController(this, [this] { return TextBlocks(); }))
{
    ApplyBaseFont();
}

void SelectableMarkdownTextBlock::ApplyBaseFont()
{
    QFont base = font();
    base.setPixelSize(std::max(1, int(std::lround(m_baseFontSize > 0 ? m_baseFontSize : DefaultBaseFontSize))));
    Document().setDefaultFont(base);
}

QList<SelectableDocumentBlock*> SelectableMarkdownTextBlock::TextBlocks()
{
    return EnumerateTextBlocks(this);
}

QList<SelectableDocumentBlock*> SelectableMarkdownTextBlock::EnumerateTextBlocks(QWidget* root)
{
    QList<SelectableDocumentBlock*> blocks;
    if (!root)
        return blocks;
    if (auto* text = qobject_cast<SelectableDocumentBlock*>(root)) {
        if (text->IsSelectable())
            blocks.append(text);
        return blocks;
    }
    const std::function<void(QLayout*)> walk = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (QWidget* widget = item->widget())
                blocks.append(EnumerateTextBlocks(widget));
            else if (QLayout* inner = item->layout())
                walk(inner);
        }
    };
    if (QLayout* layout = root->layout())
        walk(layout);
    return blocks;
}

void SelectableMarkdownTextBlock::ApplySelectionBrushToAll()
{
    m_selection->SetSelectionBrush(SelectionBrush());
    m_selection->ApplySelectionBrushToAll();
    for (SelectableDocumentBlock* block : TextBlocks())
        block->SetSelectionBrush(SelectionBrush());
}

void SelectableMarkdownTextBlock::SetMarkdown(const QString& markdown)
{
    m_markdown = markdown.isNull() ? QStringLiteral("") : markdown;
    UpdateBlocks();
}

void SelectableMarkdownTextBlock::SetBaseFontSize(double pixelSize)
{
    if (pixelSize == m_baseFontSize)
        return;
    m_baseFontSize = pixelSize;
    ApplyBaseFont();
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetCompactLayout(bool compact)
{
    if (compact == m_compactLayout)
        return;
    m_compactLayout = compact;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetUseWorkspaceAppearance(bool use)
{
    if (use == m_useWorkspaceAppearance)
        return;
    m_useWorkspaceAppearance = use;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetThemeVariantOverride(std::optional<Themes::ThemeVariant> variant)
{
    if (variant == m_themeOverride)
        return;
    m_themeOverride = variant;
    RebuildAll();
}

void SelectableMarkdownTextBlock::SetPanelSpacing(int spacing)
{
    m_panelSpacing = std::max(0, spacing);
}

void SelectableMarkdownTextBlock::RebuildAll()
{
    m_signatures.clear();
    m_blockStarts.clear();
    UpdateBlocks();
}

QStringList SelectableMarkdownTextBlock::SplitBlocks(const QString& markdown)
{
    QStringList blocks;
    QString current;
    bool inFence = false;
    const auto close = [&] {
        if (!current.isEmpty())
            blocks.append(current);
        current.clear();
    };
    const QStringList lines = markdown.split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.endsWith(u'\r') ? raw.chopped(1) : raw;
        if (IsFence(line)) {
            if (!inFence)
                close();
            inFence = !inFence;
            current += current.isEmpty() ? line : u'\n' + line;
            if (!inFence)
                close();
            continue;
        }
        if (!inFence && line.trimmed().isEmpty()) {
            close();
            continue;
        }
        current += current.isEmpty() ? line : u'\n' + line;
    }
    close();
    return blocks;
}

void SelectableMarkdownTextBlock::UpdateBlocks()
{
    const QStringList blocks = SplitBlocks(m_markdown);
    qsizetype kept = 0;
    while (kept < blocks.size() && kept < m_signatures.size() && kept < m_blockStarts.size() &&
           blocks.at(kept) == m_signatures.at(kept))
        ++kept;
    ClearSelection();
    QTextCursor cursor(&Document());
    if (kept == 0) {
        Document().clear();
        m_blockStarts.clear();
    } else {
        // The block separator before the first changed block goes too.
        const int from = kept < m_blockStarts.size() ? m_blockStarts.at(kept) - 1 : -1;
        if (from >= 0) {
            cursor.setPosition(from);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        m_blockStarts.resize(kept);
    }
    cursor.movePosition(QTextCursor::End);
    for (qsizetype i = kept; i < blocks.size(); ++i) {
        if (i > 0) {
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        }
        m_blockStarts.append(cursor.position());
        cursor.insertMarkdown(blocks.at(i));
        cursor.movePosition(QTextCursor::End);
    }
    m_signatures = blocks;
    m_lastKept = kept;
    if (kept > 0)
        RelayOutTail();
    else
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

void SelectableMarkdownTextBlock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position();
    SelectableDocumentBlock::mousePressEvent(event);
}

void SelectableMarkdownTextBlock::mouseReleaseEvent(QMouseEvent* event)
{
    SelectableDocumentBlock::mouseReleaseEvent(event);
    const std::optional<QPointF> pressed = std::exchange(m_pressAt, std::nullopt);
    if (!pressed || event->button() != Qt::LeftButton)
        return;
    const QPointF moved = event->position() - *pressed;
    if (std::abs(moved.x()) > ClickSlop || std::abs(moved.y()) > ClickSlop)
        return;
    const QString anchor = Document().documentLayout()->anchorAt(ToTextPoint(event->position()));
    if (anchor.isEmpty())
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&SelectableMarkdownTextBlock::LinkClicked))) {
        emit LinkClicked(anchor);
        return;
    }
    // Only web links open from text that may come from a remote model.
    const QUrl url(anchor);
    if (url.scheme() == u"http" || url.scheme() == u"https")
        QDesktopServices::openUrl(url);
}

} // namespace Ostrane::Controls
