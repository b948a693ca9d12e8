#pragma once

#include "services/sticker/StickerGeometry.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <limits>

namespace Ostrane::Services {

// What the fitted window rectangle of a sticker is computed from (px).
struct StickerFitInput
{
    double Scaling = 1.0;
    QRectF Content;  // the content rectangle of the envelope
    QRectF Viewport; // the viewport rectangle of the envelope
    QPointF Anchor{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    bool EnvelopeActive = false;
    bool GestureOpen = false;
    bool PanDragActive = false;
    bool LayeredActive = false;
    bool UsesImageViewport = false;
    bool EdgeResizeActive = false;
    bool EdgeResizeReflow = false;
    bool EdgeWest = false;
    bool EdgeNorth = false;
    QList<QRect> Displays;
    // Visible content of a window of that size whose content rectangle is
    // given relative to the window (general path); none: that rectangle.
    std::function<QRectF(int width, int height, const QRectF& content)> VisibleContent;
    // Visible part of the content rectangle (0, 0, w, h) (image path);
    // none or empty: all of it.
    std::function<QRectF(const QRectF& content)> VisibleImage;
};

struct StickerFitResult
{
    QRect Window; // outer rectangle, shadow margin included
    bool Clamped = false;
    QPointF Shift; // added to the content origin so content and window move together
};

// The outer window rectangle whose viewport shows as much of the content
// as the displays allow: grown ahead of an open zoom gesture, limited to
// the work area, snapped to stable pixel counts and kept on a display.
class StickerFittedWindowRect
{
public:
    StickerFittedWindowRect() = delete;

    static constexpr double GrowthHeadroom = 0.25;

    static StickerFitResult Compute(const StickerFitInput& input);
};

} // namespace Ostrane::Services
