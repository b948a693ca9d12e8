#pragma once

#include <QBrush>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace Ostrane::Windows {

// One named element of the sticker layout that needs no input of its own: a
// rectangle (DIP, relative to the root grid inside the shadow margin) that
// the sticker's content view paints. Missing layers are looked up as null.
struct StickerLayer
{
    QString Name;
    QRectF Geometry;
    bool Visible = true;
    bool HitTestVisible = true;
    double Opacity = 1.0;
    int ZIndex = 0;
    QBrush Background = Qt::NoBrush;
    // Shifts what the layer paints (the thumbnail viewport offset), DIP.
    QPointF Translate;
    // Paints only inside this rectangle of the root grid (DIP).
    std::optional<QRectF> Clip;
    // Paints the layer's content into its geometry (painter in DIP).
    std::function<void(QPainter&, const StickerLayer&)> Paint;
};

// The layers of one sticker, bottom to top in the order added, a z-index
// drawing above the rest.
class StickerLayerStack
{
public:
    StickerLayer& Add(const QString& name, bool visible, bool hitTestVisible, int zIndex = 0);
    StickerLayer* Find(const QString& name) const;
    // Every layer, hidden ones too, in the order added.
    std::vector<StickerLayer*> All() const;

    // Visible layers in drawing order.
    std::vector<const StickerLayer*> DrawingOrder() const;
    // The topmost visible, hit-testable layer containing the point.
    const StickerLayer* HitTest(const QPointF& rootPoint) const;

private:
    std::vector<std::unique_ptr<StickerLayer>> m_layers;
};

} // namespace Ostrane::Windows
