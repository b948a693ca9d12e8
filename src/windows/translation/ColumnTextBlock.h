#pragma once

#include "controls/TextBlock.h"

#include <QFont>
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
class ColumnTextBlock final : public Controls::TextBlock
{
public:
    explicit ColumnTextBlock(int columnWidth);
    ~ColumnTextBlock() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void PaintText(QPaintEvent* event) override;

private:
    // Whether the text is laid out as the label's own document lays it out:
    // plain, wrapped, without line boxes, margin, indent or frame.
    bool LaysOutAsDocument() const;
    // The text laid out as the label lays it out, textWidth wide.
    const QTextDocument& DocumentAt(int textWidth) const;

    int m_columnWidth;
    mutable std::unique_ptr<QTextDocument> m_document;
    mutable QString m_laidOutText;
    mutable QFont m_laidOutFont;
    mutable Qt::Alignment m_laidOutAlignment;
    mutable int m_laidOutWidth = -1;
};

} // namespace Ostrane::Windows
