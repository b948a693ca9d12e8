#pragma once

#include "controls/DeferredRecolour.h"
#include <QBrush>
#include <QList>
#include <QMarginsF>
#include <QWidget>

namespace Ostrane::Controls {

// A plain painted rectangle, styled as "Rectangle" with its classes: fill,
// stroke (thickness and dash pattern in stroke widths), a fixed width or
// height, a margin inside which it paints, and whether it takes pointer
// input ("IsHitTestVisible"). A fill set from code holds over the styles.
// Follows the theme variant.
class StyledRectangle : public QWidget
{
    Q_OBJECT

public:
    explicit StyledRectangle(QWidget* parent = nullptr);

    QBrush Fill() const;
    void SetFill(const QBrush& fill);
    QBrush Stroke() const
    {
        Settle();
        return m_stroke;
    }
    double StrokeThickness() const { return m_strokeThickness; }
    QList<qreal> StrokeDashArray() const { return m_dashes; }
    // A stroke set from code holds over the styles; dashes in stroke widths.
    void SetStroke(const QBrush& stroke, double thickness, const QList<qreal>& dashes);
    QMarginsF Margin() const { return m_margin; }
    // Rounded corners of this radius; 0 keeps them square.
    double Radius() const { return m_radius; }
    void SetRadius(double radius);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RefreshStyle();
    // Restyles a control that waits, hidden, after a variant switch.
    void Settle() const;

    QBrush m_localFill;
    QBrush m_fill;
    QBrush m_stroke;
    double m_strokeThickness = 0;
    QList<qreal> m_dashes;
    QMarginsF m_margin;
    bool m_localStroke = false;
    double m_radius = 0;
    DeferredRecolour m_recolour;
};

} // namespace Ostrane::Controls
