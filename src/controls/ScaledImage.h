#pragma once

#include <QImage>
#include <QWidget>

namespace Ostrane::Controls {

// An image stretched over the whole widget. It paints through the painter's
// scale, only the part that is exposed, so a zoomed picture never exists as
// a scaled copy.
class ScaledImage final : public QWidget
{
    Q_OBJECT

public:
    explicit ScaledImage(QWidget* parent = nullptr);

    void SetImage(const QImage& image);
    void Clear() { SetImage(QImage()); }
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace Ostrane::Controls
