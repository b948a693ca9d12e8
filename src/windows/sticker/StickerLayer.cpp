#include "windows/sticker/StickerLayer.h"

#include <algorithm>

namespace Ostrane::Windows {

StickerLayer& StickerLayerStack::Add(const QString& name, bool visible, bool hitTestVisible, int zIndex)
{
    auto layer = std::make_unique<StickerLayer>();
    layer->Name = name;
    layer->Visible = visible;
    layer->HitTestVisible = hitTestVisible;
    layer->ZIndex = zIndex;
    m_layers.push_back(std::move(layer));
    return *m_layers.back();
}

StickerLayer* StickerLayerStack::Find(const QString& name) const
{
    for (const auto& layer : m_layers) {
        if (layer->Name == name)
            return layer.get();
    }
    return nullptr;
}

std::vector<StickerLayer*> StickerLayerStack::All() const
{
    std::vector<StickerLayer*> all;
    all.reserve(m_layers.size());
    for (const auto& layer : m_layers)
        all.push_back(layer.get());
    return all;
}

std::vector<const StickerLayer*> StickerLayerStack::DrawingOrder() const
{
    std::vector<const StickerLayer*> order;
    for (const auto& layer : m_layers) {
        if (layer->Visible && layer->Opacity > 0)
            order.push_back(layer.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const StickerLayer* a, const StickerLayer* b) { return a->ZIndex < b->ZIndex; });
    return order;
}

const StickerLayer* StickerLayerStack::HitTest(const QPointF& rootPoint) const
{
    std::vector<const StickerLayer*> order;
    for (const auto& layer : m_layers) {
        if (layer->Visible && layer->HitTestVisible)
            order.push_back(layer.get());
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const StickerLayer* a, const StickerLayer* b) { return a->ZIndex < b->ZIndex; });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->Geometry.contains(rootPoint))
            return *it;
    }
    return nullptr;
}

} // namespace Ostrane::Windows
