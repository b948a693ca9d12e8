#pragma once

#include "core/HtmlColor.h"
#include "core/HtmlLine.h"
#include "core/textsticker/RunStyle.h"
#include "core/textsticker/StyleFrame.h"

#include <QList>
#include <QString>

#include <optional>

namespace Ostrane::Core::TextSticker {

// Reads a copied markup fragment into lines of styled runs: a small subset
// of HTML and inline CSS chosen for clipboard fragments, no general engine.
// It never fails: unknown tags and properties are ignored, unreadable
// colours leave the inherited one, a "<" without ">" is text.
class HtmlFragmentParser
{
public:
    // Elements that end the current line when opened or closed.
    static bool IsBlockElement(QStringView name);

    HtmlFragmentParser() = delete;

    // The fragment between the clipboard's fragment markers, else the whole
    // text; at least one line. canvasBackground is the one background of the
    // whole sticker: that of the outermost styled element enclosing text.
    static QList<HtmlLine> ParseHtmlToLines(const QString& html, std::optional<HtmlColor>& canvasBackground);

    // Applies an inline style to style; background is the first visible
    // background colour it sets, none otherwise.
    static void ParseCss(const QString& css, RunStyle& style, std::optional<HtmlColor>& background);

    // Marks the open frames from the top down to the first already claimed;
    // a background of a frame nearer the root than claimedDepth becomes the
    // canvas background.
    static void ClaimCanvasBackgrounds(QList<StyleFrame>& stack, std::optional<HtmlColor>& canvasBackground,
                                       int& claimedDepth);
};

} // namespace Ostrane::Core::TextSticker
