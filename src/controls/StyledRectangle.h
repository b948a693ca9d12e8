#pragma once

#include <QBrush>
#include <QList>
#include <QMarginsF>
#include <QWidget>

#include <optional>

namespace Ostrane::Controls {

// A plain painted rectangle, styled as "Rectangle" with its classes: fill,
// stroke (thickness and dash pattern in stroke widths), a fixed width or
// height, a margin inside which it paints, and whether it takes pointer
// input ("IsHitTestVisible"). A fill or stroke set from code holds over the
// styles.
// Follows the theme variant.
class StyledRectangle : public QWidget
{
    Q_OBJECT

public:
    explicit StyledRectangle(QWidget* parent = nullptr);

    QBrush Fill() const;
    void SetFill(const QBrush& fill);
    QBrush Stroke() const { return m_stroke; }
    void SetStroke(const QBrush& stroke);
    double StrokeThickness() const { return m_strokeThickness; }
    void SetStrokeThickness(double thickness);
    QList<qreal> StrokeDashArray() const { return m_dashes; }
    // Empty: a solid line.
    void SetStrokeDashArray(const QList<qreal>& dashes);
    QMarginsF Margin() const { return m_margin; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RefreshStyle();

    QBrush m_localFill;
    std::optional<QBrush> m_localStroke;
    std::optional<double> m_localStrokeThickness;
    std::optional<QList<qreal>> m_localDashes;
    QBrush m_fill;
    QBrush m_stroke;
    double m_strokeThickness = 0;
    QList<qreal> m_dashes;
    QMarginsF m_margin;
};

} // namespace Ostrane::Controls
