#include "controls/text/PaintedTextLines.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace Ostrane::Controls {

namespace {

// drawText's width for lines that do not wrap.
constexpr double UnwrappedWidth = 0x01000000;

bool RightToLeft(int flags)
{
    return flags & Qt::TextForceRightToLeft;
}

} // namespace

bool PaintedTextLines::Draws(const QString& text, const QFont& font, int flags)
{
    if (text.isEmpty() || (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextSingleLine |
                                    Qt::TextDontClip | Qt::TextWrapAnywhere | Qt::TextJustificationForced)))
        return false;
    // drawText holds underlines, overlines and strike-outs back until every
    // line is drawn.
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    return !text.contains(u'&') && !text.contains(QChar(0x9c));
}

double PaintedTextLines::LineWidth(int flags, double width)
{
    return (flags & Qt::TextWordWrap) ? std::max(0.0, width) : UnwrappedWidth;
}

PaintedTextLines::PaintedTextLines(const QString& text, const QFont& font, const QPaintDevice* device, int flags,
                                   double width)
    : m_layout(QString(), font, device)
    , m_flags(flags)
    , m_lineWidth(LineWidth(flags, width))
{
    const bool rtl = RightToLeft(flags);
    const bool expandTabs =
        (flags & Qt::TextExpandTabs) && (((flags & Qt::AlignLeft) && !rtl) || ((flags & Qt::AlignRight) && rtl));
    QString shown = text;
    QTextOption option;
    const QFontMetricsF metrics(m_layout.font());
    if (expandTabs && shown.contains(u'\t'))
        option.setTabStopDistance(qRound(metrics.horizontalAdvance(u'x') * 8));
    for (QChar& c : shown) {
        if (c == u'\r' || (c == u'\t' && !expandTabs))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    m_layout.setText(shown);
    // As drawText: the lines are aligned when drawn, not in the layout.
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment((flags & Qt::AlignJustify) ? Qt::AlignJustify : Qt::AlignLeft);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    m_leading = metrics.leading();
    const bool right = flags & Qt::AlignRight;
    double height = -m_leading;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(m_lineWidth);
        height = std::ceil(height + m_leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        if (rtl && right && line.textLength() > 0) {
            const QChar last = shown.at(line.textStart() + line.textLength() - 1);
            m_placeable = m_placeable && !last.isSpace() && last != QChar::LineSeparator;
        }
    }
    m_layout.endLayout();
}

void PaintedTextLines::Draw(QPainter& painter, const QRectF& rect) const
{
    // drawText stops at the first line that reaches the rectangle's bottom,
    // and aligns what it laid out up to there.
    double height = -m_leading;
    double width = 0;
    int count = 0;
    while (count < m_layout.lineCount()) {
        const QTextLine line = m_layout.lineAt(count++);
        height = std::ceil(height + m_leading) + line.ascent() + line.descent();
        width = std::max(width, line.naturalTextWidth());
        if (height >= rect.height())
            break;
    }
    double top = 0;
    if (m_flags & Qt::AlignBottom)
        top = rect.height() - height;
    else if (m_flags & Qt::AlignVCenter)
        top = (rect.height() - height) / 2;
    double left = 0;
    if (m_flags & Qt::AlignRight)
        left = rect.width() - width;
    else if (m_flags & Qt::AlignHCenter)
        left = (rect.width() - width) / 2;
    const bool clips = !rect.contains(QRectF(rect.x() + left, rect.y() + top, width, height));
    if (clips) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    for (int i = 0; i < count; ++i) {
        const QTextLine line = m_layout.lineAt(i);
        const double advance = line.horizontalAdvance();
        double x = 0;
        if (m_flags & Qt::AlignRight)
            x = rect.width() - advance;
        else if (m_flags & Qt::AlignHCenter)
            x = (rect.width() - advance) / 2;
        line.draw(&painter, QPointF(rect.x() + x, rect.y() + top));
    }
    if (clips)
        painter.restore();
}

} // namespace Ostrane::Controls
