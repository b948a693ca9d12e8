#pragma once

#include "services/sticker/StickerPinner.h"

namespace Ostrane::App {

// Opens the stickers a capture pins, over the sticker window as it stands:
// the image at its place, shown, raised and focused.
class CaptureStickerPinner final : public Services::StickerPinner
{
public:
    bool RevealSameImage(const QImage& image, const QString& reason) override;
    void Pin(Services::StickerPinRequest request) override;
};

} // namespace Ostrane::App
