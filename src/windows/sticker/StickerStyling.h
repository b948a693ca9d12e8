#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace Ostrane::Windows {

// What the sticker colours depend on.
struct StickerStylingState
{
    bool Focused = false;
    bool Locked = false;
    bool ClickThrough = false;
    bool ShadowManuallySet = false;
    bool ManualShadow = false;
    // StickerShadowMode as stored; normalised here.
    QString ShadowMode;
    std::optional<bool> CaptureShadowIntent;
    bool BakedShadowBand = false;
    int BandWidth = 0;
};

// The state colours of stickers and the rules that pick the halo, the card
// highlight and the thumbnail frame from a sticker's state. A sticker in
// several states shows the first of click-through, locked, focused, idle.
class StickerStyling
{
public:
    StickerStyling() = delete;

    static const QColor& FocusedColor();
    static const QColor& IdleColor();
    static const QColor& LockedColor();
    static const QColor& ClickThroughColor();
    // The thumbnail frame of a sticker that is neither locked nor
    // click-through.
    static const QColor& ThumbnailIdleColor();

    using State = StickerStylingState;

    struct Halo
    {
        bool Enabled = false;
        // Only meaningful while enabled.
        QColor Colour;
    };

    // The manual choice, else the mode: "Off" none, "On" always, "Auto" unless
    // the capture already carries its own shadow.
    static bool ShouldPaintWindowShadow(const State& state);
    // The halo outside thumbnail mode.
    static Halo DecideHalo(const State& state);
    static const QColor& HighlightColor(bool clickThrough, bool locked);
    static const QColor& ThumbnailFrameColor(bool locked, bool clickThrough);
};

} // namespace Ostrane::Windows
