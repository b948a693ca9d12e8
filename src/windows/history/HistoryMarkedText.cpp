#include "windows/history/HistoryMarkedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>

#include <algorithm>
#include <limits>

namespace Ostrane::Windows {

namespace {

struct Laid
{
    QString Text;
    std::unique_ptr<QTextLayout> Layout;
    double Height = 0;
};

QList<QTextLayout::FormatRange> Ranges(const QList<HitSpan>& spans, qsizetype length, const QBrush& mark)
{
    QList<QTextLayout::FormatRange> ranges;
    for (const HitSpan& span : spans) {
        if (span.Start >= length)
            continue;
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(span.Start);
        range.length = static_cast<int>(std::min(span.Length, length - span.Start));
        range.format.setBackground(mark);
        ranges.append(range);
    }
    return ranges;
}

// Lays the text out in width; with a line limit the last kept line ends in
// an ellipsis when text was cut.
Laid LayOut(double width, const QString& source, const HistoryMarkedText::Style& style)
{
    const QFontMetricsF metrics(style.Font);
    const double lineStep = style.LineHeight > 0 ? style.LineHeight : metrics.lineSpacing();
    const int maxLines = style.MaxLines > 0 ? style.MaxLines : std::numeric_limits<int>::max();
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (maxLines == 1)
        text = metrics.elidedText(QString(source).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight, width);

    for (int attempt = 0; attempt < 2; ++attempt) {
        Laid laid;
        laid.Text = text;
        laid.Layout = std::make_unique<QTextLayout>(text, style.Font);
        QTextOption option(style.Alignment & Qt::AlignHorizontal_Mask);
        option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
        laid.Layout->setTextOption(option);
        laid.Layout->beginLayout();
        int lines = 0;
        bool cut = false;
        for (;;) {
            QTextLine line = laid.Layout->createLine();
            if (!line.isValid())
                break;
            if (lines == maxLines) {
                cut = true;
                break;
            }
            line.setLineWidth(width);
            line.setPosition(QPointF(0, lines * lineStep + (lineStep - line.height()) / 2.0));
            ++lines;
        }
        laid.Layout->endLayout();
        laid.Height = lines * lineStep;
        if (!cut || attempt == 1)
            return laid;
        // Cut: keep the lines that fit and elide the last of them.
        const QTextLine last = laid.Layout->lineAt(lines - 1);
        const QString kept = text.left(last.textStart());
        const QString tail = text.mid(last.textStart());
        text = kept + metrics.elidedText(tail, Qt::ElideRight, width);
    }
    return {};
}

} // namespace

double HistoryMarkedText::HeightFor(double width, const QString& text, const Style& style)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    return LayOut(width, text, style).Height;
}

double HistoryMarkedText::Paint(QPainter& painter, const QRectF& rect, const QString& text, const QList<HitSpan>& spans,
                                const Style& style)
{
    if (text.isEmpty() || rect.width() <= 0)
        return 0;
    const Laid laid = LayOut(rect.width(), text, style);
    if (!laid.Layout)
        return 0;
    double top = rect.top();
    if (style.Alignment & Qt::AlignVCenter)
        top += (rect.height() - laid.Height) / 2.0;
    painter.save();
    painter.setPen(style.Color);
    painter.setFont(style.Font);
    const QList<QTextLayout::FormatRange> ranges =
        style.Mark ? Ranges(spans, laid.Text.size(), *style.Mark) : QList<QTextLayout::FormatRange>();
    laid.Layout->draw(&painter, QPointF(rect.left(), top), ranges);
    painter.restore();
    return laid.Height;
}

HistoryMarkedLabel::HistoryMarkedLabel(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HistoryMarkedLabel::SetText(const QString& text, const QList<HitSpan>& spans)
{
    m_text = text;
    m_spans = spans;
    updateGeometry();
    update();
}

void HistoryMarkedLabel::SetMarkBrush(const std::optional<QBrush>& brush)
{
    m_mark = brush;
    update();
}

void HistoryMarkedLabel::SetTextColor(const QColor& color)
{
    m_color = color;
    update();
}

void HistoryMarkedLabel::SetMaxLines(int lines)
{
    m_maxLines = lines;
    updateGeometry();
}

void HistoryMarkedLabel::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void HistoryMarkedLabel::SetLineHeight(double height)
{
    m_lineHeight = height;
    updateGeometry();
}

HistoryMarkedText::Style HistoryMarkedLabel::CurrentStyle() const
{
    HistoryMarkedText::Style style;
    style.Font = font();
    style.Color = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    style.Mark = m_mark;
    style.MaxLines = m_maxLines;
    style.Alignment = m_alignment;
    style.LineHeight = m_lineHeight;
    return style;
}

int HistoryMarkedLabel::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(HistoryMarkedText::HeightFor(width, m_text, CurrentStyle())));
}

QSize HistoryMarkedLabel::sizeHint() const
{
    const int width = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : 240;
    return {width, heightForWidth(width)};
}

QSize HistoryMarkedLabel::minimumSizeHint() const
{
    return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())};
}

void HistoryMarkedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    HistoryMarkedText::Paint(painter, QRectF(rect()), m_text, m_spans, CurrentStyle());
}

} // namespace Ostrane::Windows
