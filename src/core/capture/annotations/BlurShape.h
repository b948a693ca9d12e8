#pragma once

#include "core/capture/annotations/AnnotationShape.h"

namespace Ostrane::Core::Capture::Annotations {

// A region that is blurred or pixelated.
class BlurShape final : public AnnotationShape
{
public:
    BlurShape(FloatRect rect, BlurMode mode, int uiLevel, const QUuid& id = {});

    AnnotationShapeKind Kind() const override { return AnnotationShapeKind::Blur; }
    FloatRect Bounds() const override { return m_rect; }
    AnnotationShapePtr Clone() const override;

    const FloatRect& Rect() const { return m_rect; }
    BlurMode Mode() const { return m_mode; }
    int UiLevel() const { return m_uiLevel; }
    double BlurRadius() const { return m_blurRadius; }
    int MosaicBlockSize() const { return m_mosaicBlockSize; }

    std::shared_ptr<const BlurShape> WithRect(const FloatRect& rect) const;
    std::shared_ptr<const BlurShape> WithMode(BlurMode mode) const;
    std::shared_ptr<const BlurShape> WithUiLevel(int uiLevel) const;

    static FloatRect Normalize(const FloatRect& rect);

private:
    FloatRect m_rect;
    BlurMode m_mode;
    int m_uiLevel;
    double m_blurRadius;
    int m_mosaicBlockSize;
};

} // namespace Ostrane::Core::Capture::Annotations
