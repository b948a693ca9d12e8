#pragma once

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

namespace Ostrane::Controls {

// A block of rich text the mouse can select, over a QTextDocument. It lays
// the text out at its natural size (capped by a maximum width) and draws it
// uniformly scaled into its own rectangle, as a view box would; trailing
// white space counts towards a line's width.
class SelectableDocumentBlock : public QWidget
{
    Q_OBJECT

public:
    explicit SelectableDocumentBlock(QWidget* parent = nullptr);

    QTextDocument& Document() { return m_document; }
    const QTextDocument& Document() const { return m_document; }

    // The widest the text may lay out, margin not included (DIP); 0 or
    // less: no limit.
    void SetMaxTextWidth(double width);
    double MaxTextWidth() const { return m_maxTextWidth; }
    void SetMargin(const QMarginsF& margin);
    QMarginsF Margin() const { return m_margin; }
    void SetForeground(const QColor& color);
    QColor Foreground() const { return m_foreground; }
    void SetSelectionBrush(const QColor& color);
    QColor SelectionBrush() const { return m_selectionBrush; }
    // The ratio at which the natural layout is drawn.
    void SetViewScale(double scale);
    double ViewScale() const { return m_viewScale; }

    // Wrapping at the width it is given instead of at its natural width,
    // for text inside laid-out blocks: it reports a height for each width.
    // With a view scale it wraps at the width divided by it and draws scaled.
    void SetFillsWidth(bool fills);
    bool FillsWidth() const { return m_fillsWidth; }
    // Every line of the text this tall (DIP); 0 or less: as the font lays it.
    void SetLineHeight(double height);
    double LineHeight() const { return m_lineHeight; }
    // A block that only shows text (a list marker, a label) takes no mouse
    // selection and is left out where selectable blocks are gathered.
    void SetSelectable(bool selectable) { m_selectable = selectable; }
    bool IsSelectable() const { return m_selectable; }
    // A free value its builder keeps with it.
    void SetTag(const QVariant& tag) { m_tag = tag; }
    QVariant Tag() const { return m_tag; }
    // After the document's content was filled from outside.
    void ContentChanged() { RelayOut(); }

    bool hasHeightForWidth() const override { return m_fillsWidth; }
    int heightForWidth(int width) const override;

    // Desired size with unlimited height, margin included (DIP, unscaled).
    QSizeF NaturalSize() const;
    QSize sizeHint() const override;

    // Each laid-out line as (width including trailing white space, height).
    QList<QSizeF> LineExtents() const;
    // Widget position to the text's own coordinates (unscaled, margin removed).
    QPointF ToTextPoint(const QPointF& widgetPoint) const;

    QString SelectedText() const;
    // The selected text with each embedded control selected even in part
    // giving its whole text.
    QString GetSelection() const;
    bool HasSelection() const;
    // Document positions of the selection's ends (-1 without one).
    int SelectionStart() const { return m_anchor; }
    int SelectionEnd() const { return m_position; }
    void SetSelection(int anchor, int position);
    // A rendering of the text for a picture leaves the selection out.
    void SetSelectionPainted(bool painted) { m_selectionPainted = painted; }
    // The laid-out rectangles of a document range, one per line it touches,
    // in this widget's coordinates (view scale and margin applied).
    QList<QRectF> RangeRects(int start, int length) const;
    void ClearSelection();
    void SelectAll();

    // Raw offsets are document positions: an embedded control is one
    // position (its object character). The length is that of the whole text.
    int RawLength() const;
    // The position nearest to a point in widget coordinates: a point on a
    // character's trailing half gives the position after it; -1 before the
    // text is laid out.
    int HitTestPoint(const QPointF& widgetPoint) const;
    // The character under a point in widget coordinates, counted as the
    // layout counts (a line break is one); -1 outside the laid-out text.
    int CharacterAt(const QPointF& widgetPoint) const;
    // Places control, made a child of this block, at the end of the text as
    // one object character sized to the control.
    void AppendEmbeddedControl(QWidget* control);
    // The control at a document position, or null.
    QWidget* EmbeddedControlAt(int position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // After the document's content changed.
    void RelayOut();
    // After only the document's end changed: text already wrapped at the
    // maximum width stays at it, and the document lays out the changed part
    // alone instead of measuring all of it again.
    void RelayOutTail();

private:
    int PositionAt(const QPointF& widgetPoint) const;
    void PlaceEmbeddedControls();
    // A control's own text, else those of the text controls inside it.
    static QString EmbeddedText(const QWidget* control);

    QTextDocument m_document;
    double m_maxTextWidth = 0;
    QMarginsF m_margin;
    QColor m_foreground = Qt::black;
    QColor m_selectionBrush = QColor(0x00, 0x78, 0xD7, 0x90);
    double m_viewScale = 1.0;
    int m_anchor = -1;
    int m_position = -1;
    bool m_selecting = false;
    bool m_selectionPainted = true;
    // Embedded controls by the id their object character's format carries.
    QList<QPointer<QWidget>> m_embeddedControls;
    bool m_fillsWidth = false;
    double m_lineHeight = 0;
    bool m_selectable = true;
    QVariant m_tag;
    // Unscaled heights per unscaled text width (1/64 DIP) since the content
    // last changed.
    mutable QHash<qint64, double> m_heightForWidth;
    // The unwrapped width, measured on demand (-1: not yet).
    mutable double m_naturalWidth = -1;
    void FitTextWidth() const;
};

} // namespace Ostrane::Controls
