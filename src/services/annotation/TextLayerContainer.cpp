#include "services/annotation/TextLayerContainer.h"

#include <utility>

namespace Ostrane::Services {

namespace {

// Room for the dashed frame and the two handles that stick out of the plate.
constexpr double ChildOverhang = 10;

} // namespace

TextLayerContainer::TextLayerContainer(TextLayerInfo* layer)
    : m_layer(layer)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(ItemHasNoContents, true);
}

QRectF TextLayerContainer::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size).adjusted(-ChildOverhang, -ChildOverhang, ChildOverhang, ChildOverhang);
}

QPainterPath TextLayerContainer::shape() const
{
    QPainterPath path;
    if (m_clip)
        return *m_clip;
    path.addRect(boundingRect());
    return path;
}

void TextLayerContainer::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{}

void TextLayerContainer::SetSize(QSizeF size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
}

void TextLayerContainer::SetClip(Core::Capture::Annotations::ErasureClip clip)
{
    if (clip == m_clip)
        return;
    prepareGeometryChange();
    m_clip = std::move(clip);
    // Without an eraser nothing is cut: ink past the plate (an italic
    // overhang, a wide outline) shows as the bake draws it.
    setFlag(ItemClipsChildrenToShape, m_clip != nullptr);
    update();
}

} // namespace Ostrane::Services
