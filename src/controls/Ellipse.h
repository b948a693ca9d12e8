#pragma once

#include <QBrush>
#include <QImage>
#include <QSize>
#include <QWidget>

#include <array>
#include <optional>

namespace Ostrane::Controls {

// A filled ellipse across its box; its fill is a brush or a theme resource
// that follows the variant, else the styles' "Fill" for "Ellipse" and its
// classes.
class Ellipse : public QWidget
{
    Q_OBJECT

public:
    explicit Ellipse(QWidget* parent = nullptr);

    void SetFillResource(const QString& key);
    QString FillResource() const { return m_fillKey; }
    // A ring drawn inside the box in a theme resource.
    void SetStroke(const QString& key, double thickness);
    QString StrokeResource() const { return m_strokeKey; }
    double StrokeThickness() const { return m_strokeThickness; }
    QBrush Fill() const;
    // Fills with the picture, scaled to cover the ellipse with its aspect
    // kept (the overflow cropped), until a fill resource is set again.
    void SetFillImage(const QImage& image);
    const QImage& FillImage() const { return m_image; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A large fill drawn from an image of it once it is painted a second
    // time: rasterizing a curved, antialiased outline with a gradient costs
    // far more than blending its image, and Qt spreads such a fill over its
    // thread pool and waits for it. The last two looks are kept (light and
    // dark).
    struct Look
    {
        QSize Size;
        QBrush Brush;
        QImage Image;
    };
    const QImage* FillPicture(const QBrush& fill);

    std::array<Look, 2> m_looks;
    std::optional<std::pair<QSize, QBrush>> m_paintedOnce;
    QString m_fillKey;
    QImage m_image;
    QString m_strokeKey;
    double m_strokeThickness = 0;
};

} // namespace Ostrane::Controls
