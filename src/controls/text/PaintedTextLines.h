#pragma once

#include <QRectF>
#include <QString>
#include <QTextLayout>

class QFont;
class QPaintDevice;
class QPainter;

namespace Ostrane::Controls {

// A plain text laid out once for a width as QPainter::drawText(rect, flags,
// text) lays it out on every call, and drawn as drawText draws it: lines on
// whole pixels, each aligned in the rectangle, clipped to it when they do not
// fit. A label that repaints the same text keeps one and skips the shaping.
// flags are a visual alignment (QStyle::visualAlignment, so with
// Qt::AlignAbsolute) with Qt::TextWordWrap, Qt::TextExpandTabs and the
// text's direction (Qt::TextForceLeftToRight or Qt::TextForceRightToLeft).
class PaintedTextLines
{
public:
    // Whether drawText shows text in flags as these lines do: no mnemonics,
    // length variants or decorations (drawText draws those separately).
    static bool Draws(const QString& text, const QFont& font, int flags);

    // font on device, as the painter of that device holds it; width: the
    // width of the rectangle drawn into.
    PaintedTextLines(const QString& text, const QFont& font, const QPaintDevice* device, int flags, double width);
    PaintedTextLines(const PaintedTextLines&) = delete;
    PaintedTextLines& operator=(const PaintedTextLines&) = delete;

    // The width the lines of text in flags are broken at for a rectangle
    // width wide: one for every width when the text does not wrap.
    static double LineWidth(int flags, double width);
    double LineWidth() const { return m_lineWidth; }
    int Flags() const { return m_flags; }
    // Whether Draw places every line as drawText would: a right-aligned
    // right-to-left line ending in spaces is moved by their width there.
    bool Placeable() const { return m_placeable; }

    // Draws the lines into rect with the painter's pen.
    void Draw(QPainter& painter, const QRectF& rect) const;

private:
    QTextLayout m_layout;
    int m_flags;
    double m_lineWidth;
    double m_leading = 0;
    bool m_placeable = true;
};

} // namespace Ostrane::Controls
