#include "services/annotation/TextLayerEditor.h"

#include "services/annotation/TextLayerLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

namespace Ostrane::Services {

TextLayerEditor::TextLayerEditor(QGraphicsItem* parent)
    : QGraphicsTextItem(parent)
{
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    setAcceptDrops(true);
    SetEditing(false);
    connect(document(), &QTextDocument::contentsChanged, this, &TextLayerEditor::OnContentsChanged);
}

void TextLayerEditor::SetStyle(const QFont& font, double lineHeight, double paddingRight)
{
    m_lineHeight = lineHeight;
    m_paddingRight = paddingRight;
    setFont(font);
    Relayout();
}

void TextLayerEditor::SetMaxWidth(double maxWidth)
{
    m_maxWidth = maxWidth;
    Relayout();
}

QString TextLayerEditor::Text() const
{
    return document()->toPlainText();
}

void TextLayerEditor::SetText(const QString& text)
{
    if (text == Text())
        return;
    setPlainText(text);
}

QRectF TextLayerEditor::boundingRect() const
{
    // Painting clips to this rectangle: room for the ink outside the text box.
    return TextLayerLayout::InkRect(*document(), m_lineHeight);
}

QPainterPath TextLayerEditor::shape() const
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), document()->size()));
    return path;
}

QSizeF TextLayerEditor::LaidOutSize() const
{
    return TextLayerLayout::EditorSize(*document(), m_paddingRight);
}

void TextLayerEditor::SetEditing(bool editing)
{
    m_editing = editing;
    setTextInteractionFlags(editing ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    setAcceptedMouseButtons(editing ? Qt::AllButtons : Qt::NoButton);
    setFlag(QGraphicsItem::ItemIsFocusable, editing);
    if (!editing) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        if (hasFocus())
            clearFocus();
    }
}

void TextLayerEditor::OnContentsChanged()
{
    if (m_relayingOut)
        return;
    Relayout();
    emit TextChanged();
}

void TextLayerEditor::Relayout()
{
    if (m_relayingOut)
        return;
    m_relayingOut = true;
    prepareGeometryChange();
    // A pasted or typed line break makes a block that must keep the pitch too.
    TextLayerLayout::Configure(*document(), font(), m_lineHeight, m_maxWidth, m_paddingRight);
    m_relayingOut = false;
    emit LayoutChanged();
}

void TextLayerEditor::InsertPlainText(const QString& text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}

void TextLayerEditor::PlaceCursorAt(QPointF itemPos)
{
    const int position = document()->documentLayout()->hitTest(itemPos, Qt::FuzzyHit);
    QTextCursor cursor(document());
    cursor.setPosition(position < 0 ? document()->characterCount() - 1 : position);
    setTextCursor(cursor);
}

void TextLayerEditor::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ControlModifier)) {
        event->accept();
        emit CtrlEnterPressed();
        return;
    }
    if (event == QKeySequence::Paste) {
        event->accept();
        InsertPlainText(QGuiApplication::clipboard()->text());
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void TextLayerEditor::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit RightPressed();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        // The selection clipboard pastes as plain text too.
        event->accept();
        const QClipboard* clipboard = QGuiApplication::clipboard();
        if (m_editing && clipboard->supportsSelection()) {
            PlaceCursorAt(event->pos());
            InsertPlainText(clipboard->text(QClipboard::Selection));
        }
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier) || event->button() != Qt::LeftButton) {
        QGraphicsTextItem::mousePressEvent(event);
        return;
    }
    event->accept();
    emit DragPressed(event->scenePos());
}

void TextLayerEditor::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
}

void TextLayerEditor::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (m_editing && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextLayerEditor::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    dragEnterEvent(event);
}

void TextLayerEditor::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!m_editing || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    PlaceCursorAt(event->pos());
    InsertPlainText(event->mimeData()->text());
    event->acceptProposedAction();
}

void TextLayerEditor::focusInEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusInEvent(event);
    emit FocusGained();
}

void TextLayerEditor::focusOutEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusOutEvent(event);
    emit FocusLost();
}

} // namespace Ostrane::Services
