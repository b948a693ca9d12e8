#pragma once

#include "core/capture/annotations/ErasureClipCache.h"

#include <QGraphicsItem>
#include <QSizeF>

namespace Ostrane::Services {

struct TextLayerInfo;

// The root item of a text layer: its position on the canvas, its rotation
// about its centre and its eraser clip, which cuts every child when set. Its size is
// the plate's; it paints nothing and takes no mouse button itself.
class TextLayerContainer final : public QGraphicsItem
{
public:
    static constexpr int Type = UserType + 320;

    explicit TextLayerContainer(TextLayerInfo* layer);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    TextLayerInfo* Layer() const { return m_layer; }
    QSizeF Size() const { return m_size; }
    void SetSize(QSizeF size);
    const Core::Capture::Annotations::ErasureClip& Clip() const { return m_clip; }
    // The same clip object again changes nothing.
    void SetClip(Core::Capture::Annotations::ErasureClip clip);

private:
    TextLayerInfo* m_layer;
    QSizeF m_size;
    Core::Capture::Annotations::ErasureClip m_clip;
};

} // namespace Ostrane::Services
