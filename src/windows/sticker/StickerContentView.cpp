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

void StickerContentView::SetZoom(double scale, const QPointF& origin)
{
    if (scale == m_zoom && origin == m_zoomOrigin)
        return;
    m_zoom = scale;
    m_zoomOrigin = origin;
    update();
}

void StickerContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(RootMargin, RootMargin);
    if (m_zoom != 1.0) {
        painter.translate(m_zoomOrigin);
        painter.scale(m_zoom, m_zoom);
        painter.translate(-m_zoomOrigin);
    }
    for (const StickerLayer* layer : m_layers.DrawingOrder()) {
        // Hidden while another surface draws it (the layered pin surface).
        if (layer->Opacity <= 0)
            continue;
        painter.save();
        painter.setOpacity(layer->Opacity);
        if (layer->Clip)
            painter.setClipRect(*layer->Clip, Qt::IntersectClip);
        painter.translate(layer->Translate);
        // A clear brush over SourceOver changes nothing: it is not drawn.
        const bool clear = layer->Background.style() == Qt::SolidPattern && layer->Background.color().alpha() == 0;
        if (layer->Background.style() != Qt::NoBrush && !clear)
            painter.fillRect(layer->Geometry, layer->Background);
        if (layer->Paint)
            layer->Paint(painter, *layer);
        painter.restore();
    }
}

} // namespace Ostrane::Windows
