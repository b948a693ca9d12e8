#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>

namespace Ostrane::Services {

// Maps text-layer DIPs of the surface that showed them to pixels of the
// output bitmap.
class TextBakeContext
{
public:
    // selection: the crop rectangle in screen pixels; origin: where the text
    // surface begins, in screen pixels.
    static TextBakeContext CreateCaptureContext(const QImage& bitmap, const QRect& selection, double dipScale,
                                                QPoint origin);
    // scale: image pixels per DIP.
    static TextBakeContext CreateStickerContext(double scale);

    double OriginX = 0;
    double OriginY = 0;
    double SelectionX = 0;
    double SelectionY = 0;
    float DipScale = 1;
    float ScaleX = 1;
    float ScaleY = 1;
    float SizeScaleX = 1;
    float SizeScaleY = 1;
    float FontScale = 1;

    float ToBitmapX(double x) const;
    float ToBitmapY(double y) const;
    // Surface DIPs to bitmap pixels as one affine map.
    QTransform SurfaceToBitmap() const;

private:
    TextBakeContext() = default;
    void DeriveScales();
};

} // namespace Ostrane::Services
