#include "services/annotation/TextBakeContext.h"

#include <algorithm>
#include <cmath>

namespace Ostrane::Services {

TextBakeContext TextBakeContext::CreateCaptureContext(const QImage& bitmap, const QRect& selection, double dipScale,
                                                      QPoint origin)
{
    TextBakeContext context;
    context.DipScale = dipScale > 0 ? static_cast<float>(dipScale) : 1.0F;
    context.ScaleX =
        selection.width() >= 1 ? static_cast<float>(bitmap.width()) / static_cast<float>(selection.width()) : 1.0F;
    context.ScaleY =
        selection.height() >= 1 ? static_cast<float>(bitmap.height()) / static_cast<float>(selection.height()) : 1.0F;
    context.OriginX = origin.x();
    context.OriginY = origin.y();
    context.SelectionX = selection.left();
    context.SelectionY = selection.top();
    context.DeriveScales();
    return context;
}

TextBakeContext TextBakeContext::CreateStickerContext(double scale)
{
    TextBakeContext context;
    context.DipScale = scale > 0 ? static_cast<float>(scale) : 1.0F;
    context.DeriveScales();
    return context;
}

void TextBakeContext::DeriveScales()
{
    SizeScaleX = ScaleX * DipScale;
    SizeScaleY = ScaleY * DipScale;
    FontScale = DipScale * std::min(ScaleX, ScaleY);
}

float TextBakeContext::ToBitmapX(double x) const
{
    return static_cast<float>((static_cast<double>(DipScale) * x + OriginX - SelectionX) * ScaleX);
}

float TextBakeContext::ToBitmapY(double y) const
{
    return static_cast<float>((static_cast<double>(DipScale) * y + OriginY - SelectionY) * ScaleY);
}

QTransform TextBakeContext::SurfaceToBitmap() const
{
    return {static_cast<double>(SizeScaleX),
            0,
            0,
            static_cast<double>(SizeScaleY),
            (OriginX - SelectionX) * static_cast<double>(ScaleX),
            (OriginY - SelectionY) * static_cast<double>(ScaleY)};
}

} // namespace Ostrane::Services
