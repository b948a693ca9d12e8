#pragma once

namespace Ostrane::Services {

// What a sticker's pointer press finds, read from the window before the
// press is routed.
struct StickerPressInput
{
    bool Left = false, Right = false, Middle = false; // buttons down at the press
    bool Ctrl = false, Alt = false, Shift = false;
    int ClickCount = 1;
    bool Locked = false, ClickThrough = false;
    bool ThumbnailMode = false, ThumbnailApplyPending = false, ThumbCornerHit = false;
    bool SelectionToolbarShown = false, InSelectionToolbar = false;
    bool TranslateBubbleShown = false, InTranslateElements = false;
    bool EdgeResizeActive = false, EdgeHit = false;
    bool InPill = false;                // spotlight-radius or counter pill
    bool AnnotationEditorTakes = false; // the annotation editor starts or edits a shape
    bool ImageWithSource = false;       // StickerImage visible with a source image
    bool TextSelectable = false, AltTextSelectRunning = false;
    bool WordHit = false;
    bool TextBlockActive = false, InTextBlock = false, OnBlankSpace = false;
    bool MarkdownActive = false, InMarkdown = false;
};

enum class StickerPressAction
{
    Pass,            // stop, unhandled: the control under the pointer gets it
    OpenContextMenu, // locked sticker, right press
    Close,           // middle press
    SwallowRight,    // the menu opens on the release
    ThumbCornerDrag,
    AnnotationEditor,
    PendingFileDrag, // Ctrl+left
    EdgeResize,
    AltQuickSelect,
    AltTextStickerSelect,
    WordSelect,
    TextFocus,     // press on text: the text block selects
    TextBlankDrag, // window drag from blank space of a text sticker
    MarkdownFocus,
    ToggleThumbnail, // Shift + double click
    DoubleClickAction,
    WindowDrag,
};

struct StickerPressDecision
{
    StickerPressAction Action = StickerPressAction::Pass;
    bool Handled = false;
    bool HideSelectionToolbar = false;
    bool HideTranslateBubble = false;
    bool EndEdgeResize = false;
    bool EndAltSelects = false;
    bool CloseContextMenu = false;
};

struct StickerReleaseInput
{
    bool InPill = false;
    bool AnnotationInteraction = false;
    bool ThumbCornerDrag = false;
    bool EdgeResize = false;
    bool RightButton = false; // the button the press started with
};

enum class StickerReleaseAction
{
    Pass,
    Annotation,
    EndThumbCornerDrag,
    EndEdgeResize,
    OpenContextMenu,
    EndDrags, // window, word and text selection drags; the selection toolbar follows
};

// The fixed order of tests that decides where a press or a release on a
// sticker goes. Pure: the window reads the input and acts on the result.
class StickerPointerRouting
{
public:
    StickerPointerRouting() = delete;

    static StickerPressDecision RoutePress(const StickerPressInput& input);
    static StickerReleaseAction RouteRelease(const StickerReleaseInput& input);
};

} // namespace Ostrane::Services
