#pragma once

#include <QImage>
#include <QList>
#include <QRect>

namespace Ostrane::Core::Capture::Annotations {

// A separable Gaussian blur on straight-alpha bytes, shared by the bake and
// the on-screen preview. Edges repeat their outermost pixel; alpha is blurred
// like a colour. Rows run in parallel on the global thread pool and the call
// returns when they are done.
class GaussianBlurHelper
{
public:
    static constexpr int MaxRadius = 60;

    GaussianBlurHelper() = delete;

    // The whole bitmap, in place. Nothing below 2 x 2 pixels or for sigma <= 0.1.
    static void ApplyGaussianBlurDirect(QImage& bitmap, double sigma);
    // Only the rectangle's pixels change; they are blurred with up to
    // KernelRadius + 2 pixels of their surroundings.
    static void ApplyGaussianBlur(QImage& bitmap, const QRect& rect, double sigma);
    // A blurred copy reduced by the factor; null for a null or empty bitmap.
    static QImage CreateBlurredLayer(const QImage& bitmap, double sigma, int downscaleFactor);

    static int KernelRadius(double sigma);
    // 2r + 1 weights for the offsets -r ... r, summing to 1.
    static QList<float> Kernel(double sigma);
};

} // namespace Ostrane::Core::Capture::Annotations
