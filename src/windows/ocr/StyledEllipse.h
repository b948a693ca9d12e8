#pragma once

#include <QBrush>
#include <QWidget>

namespace Ostrane::Windows {

// An ellipse filling its box: its fill and size come from the styles for
// the style key "Ellipse", its classes and its ancestors (a lamp's state
// class, a pill's "on"), else from its own size. Follows the theme variant.
class StyledEllipse final : public QWidget
{
    Q_OBJECT

public:
    explicit StyledEllipse(double width, double height, QWidget* parent = nullptr);

    QBrush Fill() const { return m_fill; }
    QBrush Stroke() const { return m_stroke; }
    double StrokeThickness() const { return m_strokeThickness; }
    // Resource keys of its own, over the styles; empty: none.
    void SetFillResource(const QString& key);
    void SetStrokeResource(const QString& key, double thickness);
    void RefreshStyle();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF m_ownSize;
    QBrush m_fill;
    QBrush m_stroke;
    double m_strokeThickness = 0;
    QString m_fillKey;
    QString m_strokeKey;
};

} // namespace Ostrane::Windows
