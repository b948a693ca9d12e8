#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QWidget>

namespace Ostrane::Controls {

// A vector icon whose look comes from the styles for the style key "Path"
// and its classes ("icon" strokes, "iconFill" fills, in OztIconBrush):
// fill, stroke with its thickness, caps and joins, and the size it is
// stretched uniformly into. UI thread only.
class StyledPath : public QWidget
{
    Q_OBJECT

public:
    explicit StyledPath(QPainterPath geometry, QWidget* parent = nullptr);

    const QPainterPath& Data() const { return m_data; }
    QBrush Fill() const { return m_fill; }
    QBrush Stroke() const { return m_stroke; }
    double StrokeThickness() const { return m_strokeThickness; }

    void Render(QPainter& painter) const;
    // Re-evaluates styles and theme resources.
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPainterPath m_data;
    QBrush m_fill;
    QBrush m_stroke;
    double m_strokeThickness = 0;
    Qt::PenCapStyle m_cap = Qt::FlatCap;
    Qt::PenJoinStyle m_join = Qt::MiterJoin;
    bool m_uniform = false;
};

} // namespace Ostrane::Controls
