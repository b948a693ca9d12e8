#pragma once

#include <QBrush>
#include <QList>
#include <QWidget>

namespace Ostrane::Windows {

// A rounded surface of the colour picker filled with a background brush and
// then with overlay brushes in order (gradients in the panel's own box):
// the saturation/value square, the hue strip and the alpha track. UI thread
// only.
class ColorPickerPanel final : public QWidget
{
public:
    explicit ColorPickerPanel(double cornerRadius, QWidget* parent = nullptr);

    QBrush Background() const { return m_background; }
    void SetBackground(const QBrush& brush);
    void SetOverlays(QList<QBrush> overlays);

    // A gradient across the panel's box from (x1, y1) to (x2, y2), in
    // fractions of it.
    static QLinearGradient Gradient(double x1, double y1, double x2, double y2,
                                    const QList<QPair<double, QColor>>& stops);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    QBrush m_background;
    QList<QBrush> m_overlays;
};

} // namespace Ostrane::Windows
