#include "core/TextStickerRenderer.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "core/textsticker/CssColorReader.h"
#include "core/textsticker/HtmlEntities.h"
#include "core/textsticker/HtmlFragmentParser.h"
#include "core/textsticker/StickerBitmap.h"
#include "core/textsticker/TextClassifier.h"
#include "core/textsticker/TextStickerFonts.h"
#include "core/textsticker/TextTokenizer.h"
#include "core/textsticker/TextWrapper.h"
#include "core/textsticker/WhiteSpace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Ostrane::Core {

using TextSticker::StickerBitmap;
using TextSticker::TextStickerFonts;

namespace {

const QColor DefaultText(0x33, 0x33, 0x33);
const QColor DefaultDarkText(0xD4, 0xD4, 0xD4);
const QColor DefaultBack(0xFF, 0xFF, 0xFF);
const QColor DefaultCodeBack(0xF8, 0xF9, 0xFA);
const QColor DefaultCodeBorder(0xE9, 0xEC, 0xEF);
const QColor OwnDarkBorder(45, 45, 45);
const QColor OwnLightBorder(233, 236, 239);

QString Hex(const QColor& color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString HexOrNull(const std::optional<QColor>& color)
{
    return color ? Hex(*color) : QStringLiteral("null");
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<QColor> Field(const std::optional<TextStickerPalette>& palette,
                            std::optional<QColor> TextStickerPalette::*field)
{
    return palette ? (*palette).*field : std::nullopt;
}

double Luminance(int red, int green, int blue)
{
    return 0.299 * red + 0.587 * green + 0.114 * blue;
}

// Text is measured on a surface like the bitmap it is drawn into, so the
// advances agree.
QImage MeasuringSurface()
{
    QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
    if (surface.isNull())
        throw std::runtime_error("TextSticker: cannot create the measuring surface");
    return surface;
}

double BlockHeight(qsizetype lines, float lineHeight)
{
    return std::ceil(double(float(lines) * lineHeight));
}

QList<HtmlLine> SourceLines(const QString& text, const QColor& color)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QList<HtmlLine> lines;
    for (const QString& piece : unified.split(u'\n'))
        lines.append(HtmlLine{{HtmlRun{piece, std::nullopt, false, false, HtmlColor::FromArgb(color.rgba())}}});
    return lines;
}

} // namespace

TextStickerResult TextStickerRenderer::Render(const QString& text, int maxWidth,
                                              const std::optional<TextStickerPalette>& palette)
{
    if (text.isEmpty())
        throw std::invalid_argument("文本为空。");
    const int wrapWidth = std::max(maxWidth, SmallestMaxWidth) - 2 * Margin;
    const bool isCode = IsCodeOrFormatted(text);
    const QColor textColor = Field(palette, &TextStickerPalette::Text).value_or(DefaultText);
    const QString family = (isCode ? CodeFontFamily : PlainFontFamily).toString();
    const QColor back = isCode ? Field(palette, &TextStickerPalette::CodeBack).value_or(DefaultCodeBack)
                               : Field(palette, &TextStickerPalette::Back).value_or(DefaultBack);
    const std::optional<QColor> border =
        isCode ? std::optional(Field(palette, &TextStickerPalette::CodeBorder).value_or(DefaultCodeBorder))
               : std::nullopt;

    AppLogger::Info(QStringLiteral("TextSticker.Render: isCode=") + BoolText(isCode) + QStringLiteral(", backColor=") +
                    Hex(back) + QStringLiteral(", textColor=") + Hex(textColor) + QStringLiteral(", palette.Back=") +
                    HexOrNull(Field(palette, &TextStickerPalette::Back)) + QStringLiteral(", palette.Text=") +
                    HexOrNull(Field(palette, &TextStickerPalette::Text)) + QStringLiteral(", palette.CodeBack=") +
                    HexOrNull(Field(palette, &TextStickerPalette::CodeBack)));

    const QImage surface = MeasuringSurface();
    TextStickerFonts fonts(family, BaseFontPixelSize, surface);
    const QFontMetricsF& metrics = fonts.Metrics();
    const QStringList lines = WrapText(metrics, text, wrapWidth);
    const float lineHeight = float(metrics.lineSpacing());

    QList<float> lineWidths;
    lineWidths.reserve(lines.size());
    float widest = 0;
    for (const QString& line : lines) {
        lineWidths.append(fonts.Width(line));
        widest = std::max(widest, lineWidths.last());
    }

    QImage bitmap = StickerBitmap::Create(std::ceil(double(widest)) + 2 * Margin,
                                          BlockHeight(lines.size(), lineHeight) + 2 * Margin, back);
    {
        QPainter painter;
        StickerBitmap::BeginPainting(painter, bitmap);
        if (border)
            StickerBitmap::DrawBorder(painter, bitmap.size(), *border);
        painter.setFont(fonts.Font());
        painter.setPen(textColor);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(Margin, Margin + double(float(i) * lineHeight) + metrics.ascent()), lines[i]);
    }

    TextStickerResult result;
    result.Bitmap = std::move(bitmap);
    result.Layout.Text = lines.join(QStringLiteral("\r\n"));
    result.Layout.LineWidths = std::move(lineWidths);
    result.Layout.Lines = SourceLines(text, textColor);
    result.Layout.LineHeight = lineHeight;
    result.Layout.WrapWidth = wrapWidth;
    return result;
}

TextStickerResult TextStickerRenderer::RenderHtml(const QString& html, const QString& plainText, int maxWidth,
                                                  const std::optional<TextStickerPalette>& palette)
{
    if (html.isEmpty())
        return Render(plainText, maxWidth, palette);

    const int wrapWidth = std::max(maxWidth, SmallestMaxWidth) - 2 * Margin;
    std::optional<HtmlColor> canvasBackground;
    QList<HtmlLine> lines = ParseHtmlToLines(html, canvasBackground);
    AppLogger::Info(QStringLiteral("TextSticker.RenderHtml: HTML 解析完成, parsedLines=") +
                    QString::number(lines.size()) + QStringLiteral(", overallBgColor=") +
                    (canvasBackground ? Hex(canvasBackground->ToColor()) : QStringLiteral("null")));

    maxWidth = std::max(maxWidth, SmallestMaxWidth);
    if (lines.isEmpty()) {
        AppLogger::Warn(QStringLiteral("TextSticker.RenderHtml: 解析结果为空，fallback 到 Render(plainText)"));
        return Render(plainText, maxWidth, palette);
    }

    const bool coloured = IsCodeOrFormatted(plainText) || canvasBackground || HasMultipleColors(lines);
    const std::optional<QColor> paletteBack = Field(palette, &TextStickerPalette::Back);
    const std::optional<QColor> paletteCodeBack = Field(palette, &TextStickerPalette::CodeBack);
    QColor back;
    QString source;
    if (canvasBackground) {
        back = canvasBackground->ToColor();
        source = QStringLiteral("HTML自带背景");
    } else if (coloured) {
        back = paletteCodeBack.value_or(DefaultCodeBack);
        source = paletteCodeBack ? QStringLiteral("palette.CodeBack") : QStringLiteral("浅色默认");
    } else {
        back = paletteBack.value_or(DefaultBack);
        source = paletteBack ? QStringLiteral("palette.Back") : QStringLiteral("浅色默认");
    }
    if (back.alpha() != 255) {
        back = CompositeOver(back, paletteBack.value_or(DefaultBack));
        source += QStringLiteral("+半透明合成");
    }

    const double luminance = Luminance(back.red(), back.green(), back.blue());
    const bool dark = luminance < 128;
    AppLogger::Info(QStringLiteral("TextSticker.RenderHtml: 底色来源=") + source + QStringLiteral(", backColor=") +
                    Hex(back) + QStringLiteral(", luminance=") + QString::number(luminance, 'f', 1) +
                    QStringLiteral(", isDark=") + BoolText(dark) + QStringLiteral(", isCode=") + BoolText(coloured) +
                    QStringLiteral(", palette.Back=") + HexOrNull(paletteBack) + QStringLiteral(", palette.Text=") +
                    HexOrNull(Field(palette, &TextStickerPalette::Text)));

    // Runs that would vanish on this background take the default text colour.
    const QColor defaultText = dark ? DefaultDarkText : DefaultText;
    int totalRuns = 0;
    int flippedRuns = 0;
    for (HtmlLine& line : lines) {
        for (HtmlRun& run : line.Runs) {
            ++totalRuns;
            if ((Luminance(run.Color.Red(), run.Color.Green(), run.Color.Blue()) < 128) == dark) {
                run.Color = HtmlColor::FromArgb(defaultText.rgba());
                ++flippedRuns;
            }
        }
    }
    AppLogger::Info(QStringLiteral("TextSticker.RenderHtml: 对比度兜底完成, totalRuns=") + QString::number(totalRuns) +
                    QStringLiteral(", flippedRuns=") + QString::number(flippedRuns) +
                    QStringLiteral(", defaultTextClr=") + Hex(defaultText));

    std::optional<QColor> border;
    if (coloured) {
        if (canvasBackground)
            border = dark ? OwnDarkBorder : OwnLightBorder;
        else
            border = Field(palette, &TextStickerPalette::CodeBorder).value_or(DefaultCodeBorder);
    }

    const QString family = (coloured ? CodeFontFamily : PlainFontFamily).toString();
    const QImage surface = MeasuringSurface();
    QList<HtmlLine> wrapped;
    for (const HtmlLine& line : lines)
        wrapped += WrapHtmlLine(line, surface, family, BaseFontPixelSize, float(wrapWidth));
    if (wrapped.isEmpty()) {
        AppLogger::Warn(QStringLiteral("TextSticker.RenderHtml: 包裹后无行，fallback 到 Render(plainText)"));
        return Render(plainText, maxWidth, palette);
    }

    TextStickerFonts fonts(family, BaseFontPixelSize, surface);
    const float lineHeight = float(fonts.Metrics().lineSpacing());
    QList<float> lineWidths;
    lineWidths.reserve(wrapped.size());
    float widest = 0;
    for (const HtmlLine& line : wrapped) {
        float width = 0;
        for (const HtmlRun& run : line.Runs)
            width += fonts.Width(run.Text, run.Bold, run.Italic);
        lineWidths.append(width);
        widest = std::max(widest, width);
    }

    QImage bitmap = StickerBitmap::Create(
        std::max(std::ceil(double(widest)) + 2 * Margin, double(SmallestHtmlSide)),
        std::max(BlockHeight(wrapped.size(), lineHeight) + 2 * Margin, double(SmallestHtmlSide)), back);
    {
        QPainter painter;
        StickerBitmap::BeginPainting(painter, bitmap);
        if (border)
            StickerBitmap::DrawBorder(painter, bitmap.size(), *border);
        float y = Margin;
        for (const HtmlLine& line : wrapped) {
            float x = Margin;
            for (const HtmlRun& run : line.Runs) {
                painter.setFont(fonts.Font(run.Bold, run.Italic));
                painter.setPen(run.Color.ToColor());
                painter.drawText(QPointF(x, double(y) + fonts.Metrics(run.Bold, run.Italic).ascent()), run.Text);
                x += fonts.Width(run.Text, run.Bold, run.Italic);
            }
            y += lineHeight;
        }
    }

    QStringList textLines;
    textLines.reserve(wrapped.size());
    for (const HtmlLine& line : wrapped) {
        QString joined;
        for (const HtmlRun& run : line.Runs)
            joined += run.Text;
        textLines.append(TextSticker::WithoutTrailingWhiteSpace(joined));
    }

    TextStickerResult result;
    result.Bitmap = std::move(bitmap);
    result.Layout.Text = textLines.join(QStringLiteral("\r\n"));
    result.Layout.LineWidths = std::move(lineWidths);
    result.Layout.Lines = std::move(lines);
    result.Layout.LineHeight = lineHeight;
    result.Layout.WrapWidth = wrapWidth;
    return result;
}

QStringList TextStickerRenderer::WrapText(const QFontMetricsF& metrics, const QString& text, int maxWidth)
{
    return TextSticker::TextWrapper::WrapText(metrics, text, maxWidth);
}

QList<HtmlLine> TextStickerRenderer::WrapHtmlLine(const HtmlLine& line, const QPaintDevice& surface,
                                                  const QString& fontFamily, float fontSize, float maxWidth)
{
    return TextSticker::TextWrapper::WrapHtmlLine(line, surface, fontFamily, fontSize, maxWidth);
}

QStringList TextStickerRenderer::TokenizeText(const QString& text)
{
    return TextSticker::TextTokenizer::TokenizeText(text);
}

bool TextStickerRenderer::IsCjkCharacter(QChar c)
{
    return TextSticker::TextTokenizer::IsCjkCharacter(c);
}

bool TextStickerRenderer::IsCodeOrFormatted(const QString& text)
{
    return TextSticker::TextClassifier::IsCodeOrFormatted(text);
}

bool TextStickerRenderer::IsMarkdown(const QString& text)
{
    return TextSticker::TextClassifier::IsMarkdown(text);
}

QColor TextStickerRenderer::CompositeOver(const QColor& foreground, const QColor& background)
{
    const double a = foreground.alpha() / 255.0;
    const auto blend = [a](int back, int fore) {
        return std::clamp(int(RoundHalfEven(back * (1.0 - a) + fore * a)), 0, 255);
    };
    return QColor(blend(background.red(), foreground.red()), blend(background.green(), foreground.green()),
                  blend(background.blue(), foreground.blue()), 255);
}

QList<HtmlLine> TextStickerRenderer::ParseHtmlToLines(const QString& html, std::optional<HtmlColor>& canvasBackground)
{
    return TextSticker::HtmlFragmentParser::ParseHtmlToLines(html, canvasBackground);
}

bool TextStickerRenderer::HasMultipleColors(const QList<HtmlLine>& lines)
{
    std::optional<HtmlColor> first;
    for (const HtmlLine& line : lines) {
        for (const HtmlRun& run : line.Runs) {
            if (!first)
                first = run.Color;
            else if (run.Color != *first)
                return true;
        }
    }
    return false;
}

void TextStickerRenderer::ParseCss(const QString& css, TextSticker::RunStyle& style,
                                   std::optional<HtmlColor>& background)
{
    TextSticker::HtmlFragmentParser::ParseCss(css, style, background);
}

std::optional<HtmlColor> TextStickerRenderer::ParseColor(QStringView value)
{
    return TextSticker::CssColorReader::ParseColor(value);
}

QString TextStickerRenderer::DecodeHtmlEntities(const QString& text)
{
    return TextSticker::HtmlEntities::DecodeHtmlEntities(text);
}

void TextStickerRenderer::ClaimCanvasBackgrounds(QList<TextSticker::StyleFrame>& stack,
                                                 std::optional<HtmlColor>& canvasBackground, int& claimedDepth)
{
    TextSticker::HtmlFragmentParser::ClaimCanvasBackgrounds(stack, canvasBackground, claimedDepth);
}

} // namespace Ostrane::Core
