#pragma once

#include <QWidget>

namespace Ostrane::Windows {

class StickerLayerStack;

// Paints a sticker's light layers under the root grid's transform (the
// 16 DIP shadow margin). Fills its window.
class StickerContentView final : public QWidget
{
    Q_OBJECT

public:
    StickerContentView(const StickerLayerStack& layers, QWidget* parent);

    // The root grid's origin inside the window, DIP.
    static constexpr double RootMargin = 16.0;

    // The zoom effect: the layers drawn scaled about a point of the root
    // grid (DIP); 1 draws them as laid out.
    void SetZoom(double scale, const QPointF& origin);
    double ZoomScale() const { return m_zoom; }
    QPointF ZoomOrigin() const { return m_zoomOrigin; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const StickerLayerStack& m_layers;
    double m_zoom = 1.0;
    QPointF m_zoomOrigin;
};

} // namespace Ostrane::Windows
