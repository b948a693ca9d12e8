#include "core/capture/annotations/BlurShape.h"

#include "core/capture/annotations/BlurIntensityMapper.h"
#include "core/capture/annotations/RectangleShape.h"

#include <algorithm>

namespace Ostrane::Core::Capture::Annotations {

BlurShape::BlurShape(FloatRect rect, BlurMode mode, int uiLevel, const QUuid& id)
    : AnnotationShape(id)
    , m_rect(Normalize(rect))
    , m_mode(mode)
    , m_uiLevel(std::clamp(uiLevel, BlurIntensityMapper::MinLevel, BlurIntensityMapper::MaxLevel))
    , m_blurRadius(BlurIntensityMapper::UiToPhysical(m_uiLevel))
    , m_mosaicBlockSize(BlurIntensityMapper::UiLevelToMosaicBlockSize(m_uiLevel))
{}

AnnotationShapePtr BlurShape::Clone() const
{
    return std::make_shared<const BlurShape>(*this);
}

std::shared_ptr<const BlurShape> BlurShape::WithRect(const FloatRect& rect) const
{
    return std::make_shared<const BlurShape>(rect, m_mode, m_uiLevel, Id());
}

std::shared_ptr<const BlurShape> BlurShape::WithMode(BlurMode mode) const
{
    return std::make_shared<const BlurShape>(m_rect, mode, m_uiLevel, Id());
}

std::shared_ptr<const BlurShape> BlurShape::WithUiLevel(int uiLevel) const
{
    return std::make_shared<const BlurShape>(m_rect, m_mode, uiLevel, Id());
}

FloatRect BlurShape::Normalize(const FloatRect& rect)
{
    return RectangleShape::Normalize(rect);
}

} // namespace Ostrane::Core::Capture::Annotations
