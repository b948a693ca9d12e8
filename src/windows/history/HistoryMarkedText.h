#pragma once

#include "windows/history/HistoryHitSpans.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace Ostrane::Windows {

// Plain text with marked runs painted behind it. The text is laid out as
// it stands: nothing in it is read as markup.
class HistoryMarkedText
{
public:
    struct Style
    {
        QFont Font;
        QColor Color;
        std::optional<QBrush> Mark;
        // 1 elides a single line; more wraps and elides the last one.
        int MaxLines = 1;
        Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
        double LineHeight = 0;
    };

    HistoryMarkedText() = delete;

    // Paints inside rect; returns the height used.
    static double Paint(QPainter& painter, const QRectF& rect, const QString& text, const QList<HitSpan>& spans,
                        const Style& style);
    static double HeightFor(double width, const QString& text, const Style& style);
};

// A text label that shows marked search hits: the empty-state hint and the
// recognised text of the detail pane.
class HistoryMarkedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit HistoryMarkedLabel(QWidget* parent = nullptr);

    const QString& Text() const { return m_text; }
    void SetText(const QString& text, const QList<HitSpan>& spans = {});
    void SetMarkBrush(const std::optional<QBrush>& brush);
    const QList<HitSpan>& Spans() const { return m_spans; }
    void SetTextColor(const QColor& color);
    void SetMaxLines(int lines);
    void SetAlignment(Qt::Alignment alignment);
    void SetLineHeight(double height);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HistoryMarkedText::Style CurrentStyle() const;

    QString m_text;
    QList<HitSpan> m_spans;
    std::optional<QBrush> m_mark;
    QColor m_color;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    double m_lineHeight = 0;
};

} // namespace Ostrane::Windows
