#include "windows/sticker/StickerStyling.h"

#include "core/settings/AppSettings.h"

namespace Ostrane::Windows {

const QColor& StickerStyling::FocusedColor()
{
    static const QColor colour = QColor::fromString(u"#0A6CFF");
    return colour;
}

const QColor& StickerStyling::IdleColor()
{
    static const QColor colour = QColor::fromString(u"#3A3A3A");
    return colour;
}

const QColor& StickerStyling::LockedColor()
{
    static const QColor colour = QColor::fromString(u"#FF8A00");
    return colour;
}

const QColor& StickerStyling::ClickThroughColor()
{
    static const QColor colour = QColor::fromString(u"#1FBF3A");
    return colour;
}

const QColor& StickerStyling::ThumbnailIdleColor()
{
    static const QColor colour = QColor::fromString(u"#4219F2");
    return colour;
}

bool StickerStyling::ShouldPaintWindowShadow(const State& state)
{
    if (state.ShadowManuallySet)
        return state.ManualShadow;
    const QString mode = Core::AppSettings::NormalizeStickerShadowMode(state.ShadowMode);
    if (mode == u"Off")
        return false;
    if (mode == u"On")
        return true;
    return !state.CaptureShadowIntent.value_or(false);
}

StickerStyling::Halo StickerStyling::DecideHalo(const State& state)
{
    const bool wanted = ShouldPaintWindowShadow(state);
    const bool autoMode = Core::AppSettings::NormalizeStickerShadowMode(state.ShadowMode) == u"Auto";
    const bool intent = !state.ShadowManuallySet && autoMode && state.CaptureShadowIntent.value_or(false);
    if (state.BakedShadowBand && state.BandWidth > 0) {
        const bool on = state.ShadowManuallySet && state.ManualShadow;
        return {on, state.Focused ? FocusedColor() : IdleColor()};
    }
    if (state.ClickThrough)
        return {wanted || intent, ClickThroughColor()};
    if (state.Locked)
        return {wanted || intent, LockedColor()};
    if (state.Focused)
        return {wanted || intent, FocusedColor()};
    return {wanted, IdleColor()};
}

const QColor& StickerStyling::HighlightColor(bool clickThrough, bool locked)
{
    if (clickThrough)
        return ClickThroughColor();
    return locked ? LockedColor() : FocusedColor();
}

const QColor& StickerStyling::ThumbnailFrameColor(bool locked, bool clickThrough)
{
    if (locked)
        return LockedColor();
    return clickThrough ? ClickThroughColor() : ThumbnailIdleColor();
}

} // namespace Ostrane::Windows
