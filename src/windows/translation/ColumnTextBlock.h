#pragma once

#include "controls/TextBlock.h"

#include <QFont>
#include <QString>

namespace Ostrane::Windows {

// A wrapped plain text of a card's one column. Its hints are its height at
// the column's width, where QLabel would lay the whole text out at several
// trial widths for each, and that height comes from one layout of a document
// set up as the label sets up its own.
class ColumnTextBlock final : public Controls::TextBlock
{
public:
    explicit ColumnTextBlock(int columnWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // Whether the text is laid out as the label's own document lays it out:
    // plain, wrapped, without line boxes, margin, indent or frame.
    bool LaysOutAsDocument() const;

    int m_columnWidth;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace Ostrane::Windows
