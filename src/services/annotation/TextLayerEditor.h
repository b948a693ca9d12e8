#pragma once

#include <QGraphicsTextItem>

namespace Ostrane::Services {

// The text box of a text layer: plain text in one font with a fixed line
// pitch, as wide as its longest line up to the wrap width. Outside edit mode
// it takes no mouse button and no keys, so presses reach the host.
class TextLayerEditor final : public QGraphicsTextItem
{
    Q_OBJECT

public:
    explicit TextLayerEditor(QGraphicsItem* parent = nullptr);

    void SetStyle(const QFont& font, double lineHeight, double paddingRight);
    // The width the text box may take, its padding included; not positive is unbounded.
    void SetMaxWidth(double maxWidth);
    double MaxWidth() const { return m_maxWidth; }
    double LineHeight() const { return m_lineHeight; }
    double PaddingRight() const { return m_paddingRight; }
    QString Text() const;
    void SetText(const QString& text);
    // The laid-out box: text plus padding; 0 wide while empty.
    QSizeF LaidOutSize() const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;

    bool IsEditing() const { return m_editing; }
    void SetEditing(bool editing);

signals:
    void TextChanged();
    void LayoutChanged();
    void CtrlEnterPressed();
    // A plain left press in edit mode: the layer leaves edit mode and moves.
    void DragPressed(QPointF scenePos);
    void RightPressed();
    void FocusGained();
    void FocusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnContentsChanged();
    void Relayout();
    void InsertPlainText(const QString& text);
    void PlaceCursorAt(QPointF itemPos);

    double m_maxWidth = -1;
    double m_lineHeight = 0;
    double m_paddingRight = 0;
    bool m_editing = false;
    bool m_relayingOut = false;
};

} // namespace Ostrane::Services
