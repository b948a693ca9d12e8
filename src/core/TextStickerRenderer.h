#pragma once

#include "core/HtmlColor.h"
#include "core/HtmlLine.h"
#include "core/TextStickerPalette.h"
#include "core/TextStickerResult.h"
#include "core/textsticker/RunStyle.h"
#include "core/textsticker/StyleFrame.h"
#include "core/textsticker/TextStickerFonts.h"

#include <QColor>
#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QPaintDevice;

namespace Ostrane::Core {

// Turns clipboard text into the picture and line layout of a text sticker:
// plain text wrapped to a width, code in the monospaced font on a bordered
// card, and copied HTML with its colours, weight, slant and background.
// Stateless: every call makes its own fonts and surfaces, so any thread may
// call. Sizes are bitmap pixels.
class TextStickerRenderer
{
public:
    static constexpr int BaseFontPixelSize = 18;
    static constexpr int Margin = 16;
    static constexpr int SmallestMaxWidth = 33;
    static constexpr int SmallestHtmlSide = 40;
    static constexpr QStringView PlainFontFamily = TextSticker::TextStickerFonts::PlainFamily;
    static constexpr QStringView CodeFontFamily = TextSticker::TextStickerFonts::CodeFamily;

    TextStickerRenderer() = delete;

    // Plain text or code. maxWidth is the widest bitmap wanted, margins
    // included. Empty text is refused (std::invalid_argument "文本为空。");
    // a bitmap that cannot be made raises std::runtime_error.
    static TextStickerResult Render(const QString& text, int maxWidth,
                                    const std::optional<TextStickerPalette>& palette = std::nullopt);

    // Copied HTML beside its plain text; falls back to Render(plainText)
    // when the markup is empty or gives nothing to draw.
    static TextStickerResult RenderHtml(const QString& html, const QString& plainText, int maxWidth,
                                        const std::optional<TextStickerPalette>& palette = std::nullopt);

    static QStringList WrapText(const QFontMetricsF& metrics, const QString& text, int maxWidth);
    static QList<HtmlLine> WrapHtmlLine(const HtmlLine& line, const QPaintDevice& surface, const QString& fontFamily,
                                        float fontSize, float maxWidth);
    static QStringList TokenizeText(const QString& text);
    static bool IsCjkCharacter(QChar c);

    static bool IsCodeOrFormatted(const QString& text);
    static bool IsMarkdown(const QString& text);

    // The foreground over the background, opaque; halves round to even.
    static QColor CompositeOver(const QColor& foreground, const QColor& background);

    static QList<HtmlLine> ParseHtmlToLines(const QString& html, std::optional<HtmlColor>& canvasBackground);
    // Whether the runs use more than one text colour; a colour given by name
    // differs from the same value given by numbers.
    static bool HasMultipleColors(const QList<HtmlLine>& lines);
    static void ParseCss(const QString& css, TextSticker::RunStyle& style, std::optional<HtmlColor>& background);
    static std::optional<HtmlColor> ParseColor(QStringView value);
    static QString DecodeHtmlEntities(const QString& text);
    static void ClaimCanvasBackgrounds(QList<TextSticker::StyleFrame>& stack,
                                       std::optional<HtmlColor>& canvasBackground, int& claimedDepth);
};

} // namespace Ostrane::Core
