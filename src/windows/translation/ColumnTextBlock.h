#pragma once

#include "controls/TextBlock.h"

#include <QFont>
#include <QLayoutItem>
#include <QString>

#include <memory>

class QTextDocument;

namespace Ostrane::Windows {

// A wrapped plain text of a card's one column. Its hints are its height at
// the column's width, where QLabel would lay the whole text out at several
// trial widths for each, and that height comes from one layout of a document
// set up as the label sets up its own. While nothing is selected and it has
// no focus (no selection and no cursor to draw), it paints that document:
// the label would fill its own one and lay it out four times over first.
// Given a maximum height, the hints, the paint and its layout item lay out
// only the start of the text that fills it: a long text shows a few lines of
// its many. Its height for a width is still the whole text's, laid out when
// asked.
class ColumnTextBlock final : public Controls::TextBlock
{
public:
    explicit ColumnTextBlock(int columnWidth, QWidget* parent = nullptr);
    ~ColumnTextBlock() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // The height of what the block shows at width: the whole text's up to
    // the maximum height, from the lines that fill it.
    int ShownHeightForWidth(int width) const;

protected:
    void PaintText(QPaintEvent* event) override;

private:
    // A text laid out as the label lays it out, kept while nothing it was
    // laid out with changes.
    struct LaidOut
    {
        std::unique_ptr<QTextDocument> Document;
        // The block's text it was laid out for, and what of it was laid out.
        QString From;
        QString Text;
        QFont Font;
        Qt::Alignment Alignment;
        int Width = -1;
        // How far down its lines are the whole text's.
        double Exact = 0;
    };

    // Whether the text is laid out as the label's own document lays it out:
    // plain, wrapped, without line boxes, margin, indent or frame.
    bool LaysOutAsDocument() const;
    // Whether a maximum height cuts what the block shows.
    bool IsCapped() const;
    // Whether laidOut holds the block's text, laid out textWidth wide.
    bool IsCurrent(const LaidOut& laidOut, int textWidth) const;
    // The start of the block's text, length long, laid out as the label lays
    // it out, textWidth wide.
    LaidOut Layout(qsizetype length, int textWidth) const;
    // The whole text laid out, textWidth wide.
    const QTextDocument& DocumentAt(int textWidth) const;
    // The lines the block shows, textWidth wide: where a maximum height cuts
    // them, a start of the text whose first lines are the whole text's.
    const QTextDocument& ShownDocumentAt(int textWidth) const;

    int m_columnWidth;
    mutable LaidOut m_whole;
    mutable LaidOut m_shown;
};

// A column text's place in a layout: its height for a width is what the
// block shows there, so the layout does not lay out a long text whole.
class ColumnTextItem final : public QWidgetItem
{
public:
    explicit ColumnTextItem(ColumnTextBlock* block);

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;

private:
    ColumnTextBlock* m_block;
};

} // namespace Ostrane::Windows
