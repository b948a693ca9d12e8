#include "services/sticker/StickerPointerRouting.h"

namespace Ostrane::Services {
namespace {

StickerPressDecision Decide(StickerPressDecision decision, StickerPressAction action, bool handled)
{
    decision.Action = action;
    decision.Handled = handled;
    return decision;
}

StickerPressAction DoubleClick(const StickerPressInput& in)
{
    return in.Shift ? StickerPressAction::ToggleThumbnail : StickerPressAction::DoubleClickAction;
}

} // namespace

StickerPressDecision StickerPointerRouting::RoutePress(const StickerPressInput& in)
{
    using A = StickerPressAction;
    StickerPressDecision d;
    if (in.SelectionToolbarShown) {
        if (in.InSelectionToolbar)
            return Decide(d, A::Pass, false);
        d.HideSelectionToolbar = true;
    }
    if (in.InTranslateElements)
        return Decide(d, A::Pass, false);
    d.HideTranslateBubble = in.TranslateBubbleShown;

    if (in.ThumbnailMode && !in.ThumbnailApplyPending && !in.Locked && !in.Ctrl && in.Left && in.ThumbCornerHit)
        return Decide(d, A::ThumbCornerDrag, false);
    if (in.Locked || in.ClickThrough) {
        if (in.Right && in.Locked)
            return Decide(d, A::OpenContextMenu, true);
        return Decide(d, A::Pass, false);
    }
    d.EndEdgeResize = in.EdgeResizeActive;
    if (in.Middle)
        return Decide(d, A::Close, true);
    if (in.Right)
        return Decide(d, A::SwallowRight, true);
    if (!in.Left)
        return Decide(d, A::Pass, false);

    if (in.InPill)
        return Decide(d, A::Pass, false);
    if (in.AnnotationEditorTakes)
        return Decide(d, A::AnnotationEditor, true);

    d.CloseContextMenu = true;
    if (in.Ctrl)
        return Decide(d, A::PendingFileDrag, true);
    if (!in.ThumbnailMode && in.ClickCount < 2 && in.EdgeHit)
        return Decide(d, A::EdgeResize, false);
    if (in.Alt && in.ImageWithSource)
        return Decide(d, A::AltQuickSelect, true);
    if (in.Alt && !in.ImageWithSource && !in.TextSelectable && !in.AltTextSelectRunning)
        return Decide(d, A::AltTextStickerSelect, true);
    d.EndAltSelects = !in.Alt && !in.TextSelectable;
    if (in.TextSelectable && in.WordHit)
        return Decide(d, A::WordSelect, true);
    if (in.TextBlockActive && in.InTextBlock) {
        if (in.ClickCount >= 2)
            return Decide(d, DoubleClick(in), true);
        if (in.OnBlankSpace)
            return Decide(d, A::TextBlankDrag, false);
        return Decide(d, A::TextFocus, false);
    }
    if (in.MarkdownActive && in.InMarkdown) {
        if (in.ClickCount < 2)
            return Decide(d, A::MarkdownFocus, false);
        return Decide(d, DoubleClick(in), true);
    }
    if (in.ClickCount >= 2)
        return Decide(d, DoubleClick(in), true);
    return Decide(d, A::WindowDrag, true);
}

StickerReleaseAction StickerPointerRouting::RouteRelease(const StickerReleaseInput& in)
{
    using A = StickerReleaseAction;
    if (in.InPill)
        return A::Pass;
    if (in.AnnotationInteraction)
        return A::Annotation;
    if (in.ThumbCornerDrag)
        return A::EndThumbCornerDrag;
    if (in.EdgeResize)
        return A::EndEdgeResize;
    if (in.RightButton)
        return A::OpenContextMenu;
    return A::EndDrags;
}

} // namespace Ostrane::Services
