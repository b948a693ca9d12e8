#include "windows/sticker/StickerContentView.h"

#include "windows/sticker/StickerLayer.h"

#include <QPainter>

namespace Ostrane::Windows {

StickerContentView::StickerContentView(const StickerLayerStack& layers, QWidget* parent)
    : QWidget(parent)
    , m_layers(layers)
{
    setObjectName(QStringLiteral("RootGrid"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void StickerContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(RootMargin, RootMargin);
    for (const StickerLayer* layer : m_layers.DrawingOrder()) {
        painter.save();
        painter.setOpacity(layer->Opacity);
        if (layer->Background.style() != Qt::NoBrush)
            painter.fillRect(layer->Geometry, layer->Background);
        if (layer->Paint)
            layer->Paint(painter, *layer);
        painter.restore();
    }
}

} // namespace Ostrane::Windows
