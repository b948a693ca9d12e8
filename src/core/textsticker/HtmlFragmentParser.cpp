#include "core/textsticker/HtmlFragmentParser.h"

#include "core/textsticker/CssColorReader.h"
#include "core/textsticker/HtmlEntities.h"
#include "core/textsticker/TextStickerFonts.h"

#include <limits>

namespace Ostrane::Core::TextSticker {
namespace {

constexpr QStringView StartMarker = u"<!--StartFragment-->";
constexpr QStringView EndMarker = u"<!--EndFragment-->";

QStringView Fragment(const QString& html)
{
    const qsizetype start = html.indexOf(StartMarker, 0, Qt::CaseInsensitive);
    const qsizetype end = html.indexOf(EndMarker, 0, Qt::CaseInsensitive);
    if (start >= 0 && end >= 0 && start < end) {
        const qsizetype from = start + StartMarker.size();
        return QStringView(html).sliced(from, qMax<qsizetype>(0, end - from));
    }
    return html;
}

// The value of style="..." or style='...' in a tag, none when unquoted or
// unterminated.
std::optional<QStringView> StyleAttribute(QStringView tag)
{
    const qsizetype attribute = tag.indexOf(u"style=", 0, Qt::CaseInsensitive);
    if (attribute < 0)
        return std::nullopt;
    const qsizetype from = attribute + 6;
    const qsizetype doubleQuote = tag.indexOf(u'"', from);
    const qsizetype singleQuote = tag.indexOf(u'\'', from);
    qsizetype open = doubleQuote;
    if (open < 0 || (singleQuote >= 0 && singleQuote < open))
        open = singleQuote;
    if (open < 0)
        return std::nullopt;
    const qsizetype close = tag.indexOf(tag[open], open + 1);
    if (close < 0)
        return std::nullopt;
    return tag.sliced(open + 1, close - open - 1);
}

class Parser
{
public:
    QList<HtmlLine> Run(QStringView fragment, std::optional<HtmlColor>& canvasBackground)
    {
        m_lines.append(HtmlLine());
        m_stack.append(StyleFrame());
        qsizetype i = 0;
        while (i < fragment.size()) {
            const QChar c = fragment[i];
            if (c == u'<') {
                Flush();
                // One search serves every "<" before the ">" it found, and a
                // failed search every later "<", so many "<" stay linear.
                if (m_nextClose != NoClose && m_nextClose < i)
                    m_nextClose = fragment.indexOf(u'>', i);
                const qsizetype close = m_nextClose;
                if (close > i) {
                    HandleTag(fragment.sliced(i + 1, close - i - 1).trimmed());
                    i = close + 1;
                    continue;
                }
                m_text += c;
            } else if (c == u'\n') {
                Flush();
                StartLine();
            } else if (c == u'\r') {
                Flush();
            } else {
                m_text += c;
            }
            ++i;
        }
        Flush();
        canvasBackground = m_canvasBackground;
        while (m_lines.size() > 1 && m_lines.last().Runs.isEmpty())
            m_lines.removeLast();
        return m_lines;
    }

private:
    void StartLine() { m_lines.append(HtmlLine()); }

    bool CurrentLineHasRuns() const { return !m_lines.last().Runs.isEmpty(); }

    void Flush()
    {
        if (m_text.isEmpty())
            return;
        const QString decoded = HtmlEntities::DecodeHtmlEntities(m_text);
        m_text.clear();
        if (decoded.isEmpty())
            return;
        HtmlFragmentParser::ClaimCanvasBackgrounds(m_stack, m_canvasBackground, m_claimedDepth);
        const RunStyle& style = m_stack.last().Style;
        m_lines.last().Runs.append(HtmlRun{decoded, style.FontFamily, style.Bold, style.Italic, style.Color});
    }

    void HandleTag(QStringView tag)
    {
        if (tag.startsWith(u'/')) {
            const QString name = tag.sliced(1).trimmed().toString().toLower();
            // Closing tags are not matched by name: whatever is on top goes.
            if (m_stack.size() > 1)
                m_stack.removeLast();
            if (HtmlFragmentParser::IsBlockElement(name) && CurrentLineHasRuns())
                StartLine();
            return;
        }
        const bool selfClosing = tag.endsWith(u'/');
        if (selfClosing)
            tag = tag.chopped(1).trimmed();
        const qsizetype space = tag.indexOf(u' ');
        const QString name = (space < 0 ? tag : tag.first(space)).toString().toLower();
        if (name == u"br") {
            StartLine();
            return;
        }
        RunStyle style = m_stack.last().Style;
        std::optional<HtmlColor> background;
        if (const std::optional<QStringView> css = StyleAttribute(tag))
            HtmlFragmentParser::ParseCss(css->toString(), style, background);
        if (name == u"b" || name == u"strong")
            style.Bold = true;
        else if (name == u"i" || name == u"em")
            style.Italic = true;
        else if (name == u"code")
            style.FontFamily = TextStickerFonts::CodeFamily.toString();
        if (HtmlFragmentParser::IsBlockElement(name) && CurrentLineHasRuns())
            StartLine();
        if (!selfClosing)
            m_stack.append(StyleFrame{style, int(m_stack.size()), false, background});
    }

    static constexpr qsizetype NoClose = -1;

    QList<HtmlLine> m_lines;
    QList<StyleFrame> m_stack;
    qsizetype m_nextClose = -2; // not searched yet
    QString m_text;
    std::optional<HtmlColor> m_canvasBackground;
    int m_claimedDepth = std::numeric_limits<int>::max();
};

QString TrimmedOf(QStringView text, QStringView characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

} // namespace

bool HtmlFragmentParser::IsBlockElement(QStringView name)
{
    return name == u"div" || name == u"p" || name == u"pre" || name == u"tr" || name == u"li";
}

QList<HtmlLine> HtmlFragmentParser::ParseHtmlToLines(const QString& html, std::optional<HtmlColor>& canvasBackground)
{
    return Parser().Run(Fragment(html), canvasBackground);
}

void HtmlFragmentParser::ParseCss(const QString& css, RunStyle& style, std::optional<HtmlColor>& background)
{
    background.reset();
    if (css.isEmpty())
        return;
    for (const QStringView declaration : QStringView(css).split(u';')) {
        const QList<QStringView> pieces = declaration.split(u':');
        if (pieces.size() < 2)
            continue;
        const QString property = pieces[0].trimmed().toString().toLower();
        const QStringView value = pieces[1].trimmed();
        if (property == u"color") {
            if (const std::optional<HtmlColor> color = CssColorReader::ParseColor(value))
                style.Color = *color;
        } else if (property == u"background-color" || property == u"background") {
            const std::optional<HtmlColor> color = CssColorReader::ParseColor(value);
            if (color && color->Alpha() > 0 && !background)
                background = color;
        } else if (property == u"font-weight") {
            const QString weight = value.toString().toLower();
            if (weight == u"bold" || weight == u"bolder")
                style.Bold = true;
        } else if (property == u"font-style") {
            if (value.compare(u"italic", Qt::CaseInsensitive) == 0)
                style.Italic = true;
        } else if (property == u"font-family") {
            const QString family = TrimmedOf(TrimmedOf(value, u" "), u"'\"");
            if (!family.isEmpty())
                style.FontFamily = family;
        }
    }
}

void HtmlFragmentParser::ClaimCanvasBackgrounds(QList<StyleFrame>& stack, std::optional<HtmlColor>& canvasBackground,
                                                int& claimedDepth)
{
    for (qsizetype i = stack.size() - 1; i >= 0; --i) {
        StyleFrame& frame = stack[i];
        if (frame.Claimed)
            break;
        frame.Claimed = true;
        if (frame.Background && frame.Depth < claimedDepth) {
            canvasBackground = frame.Background;
            claimedDepth = frame.Depth;
        }
    }
}

} // namespace Ostrane::Core::TextSticker
