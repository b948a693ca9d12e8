#include "controls/text/SelectableDocumentBlock.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextObjectInterface>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

namespace {

constexpr int EmbeddedControlType = QTextFormat::UserObject + 1;
constexpr int EmbeddedControlId = QTextFormat::UserProperty + 1;

// Lays an embedded control out as one inline object of the control's size;
// the control paints itself as the block's child.
class EmbeddedControlHandler final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    EmbeddedControlHandler(const QList<QPointer<QWidget>>& controls, QObject* parent)
        : QObject(parent)
        , m_controls(controls)
    {}

    QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override
    {
        const QWidget* control = m_controls.value(format.intProperty(EmbeddedControlId));
        return control ? QSizeF(control->sizeHint()) : QSizeF();
    }

    void drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) override {}

private:
    const QList<QPointer<QWidget>>& m_controls;
};

} // namespace

SelectableDocumentBlock::SelectableDocumentBlock(QWidget* parent)
    : QWidget(parent)
{
    QTextOption option = m_document.defaultTextOption();
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    m_document.setDocumentMargin(0);
    m_document.documentLayout()->registerHandler(EmbeddedControlType,
                                                 new EmbeddedControlHandler(m_embeddedControls, this));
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
    const double viewScale = scale > 0 ? scale : 1.0;
    if (viewScale == m_viewScale)
        return;
    m_viewScale = viewScale;
    if (m_fillsWidth)
        FitTextWidth();
    updateGeometry();
    PlaceEmbeddedControls();
    update();
}

void SelectableDocumentBlock::SetFillsWidth(bool fills)
{
    m_fillsWidth = fills;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(fills);
    if (fills)
        policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    RelayOut();
}

void SelectableDocumentBlock::SetLineHeight(double height)
{
    m_lineHeight = height;
    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    if (height > 0)
        format.setLineHeight(height, QTextBlockFormat::FixedHeight);
    else
        format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
    RelayOut();
}

int SelectableDocumentBlock::heightForWidth(int width) const
{
    if (!m_fillsWidth)
        return QWidget::heightForWidth(width);
    const double textWidth = std::max(1.0, width / m_viewScale - m_margin.left() - m_margin.right());
    // Kept by the unscaled width, so a zoom finds the natural width's height.
    const auto key = qint64(std::lround(textWidth * 64));
    double unscaled = 0;
    if (const auto known = m_heightForWidth.constFind(key); known != m_heightForWidth.cend()) {
        unscaled = known.value();
    } else {
        auto& document = const_cast<QTextDocument&>(m_document);
        // Setting a width lays the whole text out again, even the same width.
        if (document.textWidth() != textWidth)
            document.setTextWidth(textWidth);
        unscaled = document.size().height() + m_margin.top() + m_margin.bottom();
        // The width asked for is usually the one it gets next: the layout stays.
        m_heightForWidth.insert(key, unscaled);
    }
    return int(std::ceil(unscaled * m_viewScale));
}

void SelectableDocumentBlock::FitTextWidth() const
{
    const double fitted = std::max(1.0, width() / m_viewScale - m_margin.left() - m_margin.right());
    if (m_document.textWidth() != fitted)
        const_cast<QTextDocument&>(m_document).setTextWidth(fitted);
}

int SelectableDocumentBlock::CharacterAt(const QPointF& widgetPoint) const
{
    if (m_fillsWidth)
        FitTextWidth();
    const QPointF point = ToTextPoint(widgetPoint);
    QAbstractTextDocumentLayout* layout = m_document.documentLayout();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* text = block.layout();
        const QRectF bounds = layout->blockBoundingRect(block);
        if (!text || !bounds.contains(point))
            continue;
        const QPointF inBlock = point - bounds.topLeft();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            if (inBlock.y() < line.y() || inBlock.y() >= line.y() + line.height())
                continue;
            if (inBlock.x() < line.x() || inBlock.x() >= line.x() + line.naturalTextWidth())
                return -1;
            return block.position() + line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
        }
    }
    return -1;
}

void SelectableDocumentBlock::RelayOut()
{
    m_heightForWidth.clear();
    m_naturalWidth = -1;
    if (m_fillsWidth) {
        if (width() > 0)
            FitTextWidth();
        PlaceEmbeddedControls();
        updateGeometry();
        update();
        return;
    }
    m_document.setTextWidth(-1);
    const double ideal = m_document.idealWidth();
    if (m_maxTextWidth > 0 && ideal > m_maxTextWidth)
        m_document.setTextWidth(m_maxTextWidth);
    else
        m_document.setTextWidth(std::ceil(ideal));
    PlaceEmbeddedControls();
    updateGeometry();
    update();
}

void SelectableDocumentBlock::RelayOutTail()
{
    if (m_fillsWidth || m_maxTextWidth <= 0 || m_document.textWidth() != m_maxTextWidth) {
        RelayOut();
        return;
    }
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
    if (m_fillsWidth) {
        if (m_naturalWidth < 0) {
            auto& document = const_cast<QTextDocument&>(m_document);
            document.setTextWidth(-1);
            m_naturalWidth = std::ceil(document.idealWidth());
        }
        const int natural = int(std::ceil((m_naturalWidth + m_margin.left() + m_margin.right()) * m_viewScale));
        return QSize(natural, heightForWidth(std::max(1, natural)));
    }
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
    if (m_fillsWidth)
        FitTextWidth();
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
    if (m_fillsWidth)
        FitTextWidth();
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

int SelectableDocumentBlock::RawLength() const
{
    return std::max(0, m_document.characterCount() - 1);
}

int SelectableDocumentBlock::HitTestPoint(const QPointF& widgetPoint) const
{
    return PositionAt(widgetPoint);
}

QString SelectableDocumentBlock::GetSelection() const
{
    if (!HasSelection())
        return {};
    const int start = std::min(m_anchor, m_position);
    const int end = std::max(m_anchor, m_position);
    QString text;
    for (QTextBlock block = m_document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        if (block.position() > start)
            text += QStringLiteral("\r\n");
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const int from = std::max(start, piece.position());
            const int to = std::min(end, piece.position() + piece.length());
            if (from >= to)
                continue;
            if (piece.charFormat().objectType() == EmbeddedControlType)
                text += EmbeddedText(m_embeddedControls.value(piece.charFormat().intProperty(EmbeddedControlId)));
            else
                text += piece.text().mid(from - piece.position(), to - from);
        }
    }
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

QString SelectableDocumentBlock::EmbeddedText(const QWidget* control)
{
    if (!control)
        return {};
    const auto textOf = [](const QWidget* widget) -> QString {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            return label->text();
        if (const auto* block = qobject_cast<const SelectableDocumentBlock*>(widget))
            return block->Document().toPlainText();
        return {};
    };
    if (const QString own = textOf(control); !own.isEmpty())
        return own;
    QString text;
    for (const QWidget* child : control->findChildren<QWidget*>())
        text += textOf(child);
    return text;
}

void SelectableDocumentBlock::AppendEmbeddedControl(QWidget* control)
{
    control->setParent(this);
    control->show();
    QTextCharFormat format;
    format.setObjectType(EmbeddedControlType);
    format.setProperty(EmbeddedControlId, int(m_embeddedControls.size()));
    m_embeddedControls.append(control);
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    RelayOut();
}

QWidget* SelectableDocumentBlock::EmbeddedControlAt(int position) const
{
    if (position < 0 || position >= RawLength() ||
        m_document.characterAt(position) != QChar::ObjectReplacementCharacter)
        return nullptr;
    // A cursor's format is that of the character before it.
    QTextCursor cursor(const_cast<QTextDocument*>(&m_document));
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    if (format.objectType() != EmbeddedControlType)
        return nullptr;
    return m_embeddedControls.value(format.intProperty(EmbeddedControlId));
}

void SelectableDocumentBlock::PlaceEmbeddedControls()
{
    if (m_embeddedControls.isEmpty())
        return;
    QAbstractTextDocumentLayout* layout = m_document.documentLayout();
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* text = block.layout();
        if (!text)
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (piece.charFormat().objectType() != EmbeddedControlType)
                continue;
            QWidget* control = m_embeddedControls.value(piece.charFormat().intProperty(EmbeddedControlId));
            if (!control)
                continue;
            const int inBlock = piece.position() - block.position();
            const QTextLine line = text->lineForTextPosition(inBlock);
            if (!line.isValid())
                continue;
            const QSizeF size = control->sizeHint();
            // Inline objects stand on the baseline.
            const QPointF topLeft(line.cursorToX(inBlock), line.y() + line.ascent() - size.height());
            const QPointF inWidget = (topLeft + origin + QPointF(m_margin.left(), m_margin.top())) * m_viewScale;
            control->setGeometry(QRectF(inWidget, size * m_viewScale).toRect());
        }
    }
}

void SelectableDocumentBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fillsWidth)
        FitTextWidth();
    PlaceEmbeddedControls();
}

void SelectableDocumentBlock::paintEvent(QPaintEvent*)
{
    if (m_fillsWidth)
        FitTextWidth();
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
    if (event->button() != Qt::LeftButton || !m_selectable) {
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

#include "SelectableDocumentBlock.moc"
