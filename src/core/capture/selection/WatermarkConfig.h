#pragma once

#include "core/capture/selection/WatermarkPosition.h"

#include <QRgb>
#include <QString>

namespace Ostrane::Core::Capture {

// A text watermark as chosen in the watermark options (settings
// WatermarkText, WatermarkPosition, WatermarkOpacity, WatermarkSize and
// WatermarkSpacing). An empty text means no watermark.
struct WatermarkConfig
{
    QString Text;
    WatermarkPosition Position = WatermarkPosition::Tile;
    int Opacity = 30;  // percent of the colour's alpha, used within 5..100
    int FontSize = 24; // em size in px, also the nominal text height
    int Spacing = 300; // tile step in percent of the text size, used within 100..1000
    QRgb ColorArgb = 0xFFFFFFFFu;
};

} // namespace Ostrane::Core::Capture
