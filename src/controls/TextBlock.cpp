#include "controls/TextBlock.h"

#include "controls/StyleBatch.h"
#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/StyledButton.h"
#include "controls/StyledOpacity.h"
#include "controls/text/ElidedTexts.h"
#include "controls/text/PaintedTextLines.h"
#include "controls/text/TextMeasures.h"
#include "themes/StyleValueResolution.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

TextBlock::TextBlock(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        if (m_recolour.RunNow(this))
            Recolour();
    });
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &TextBlock::RefreshStyle);
    RefreshStyle();
}

TextBlock::~TextBlock() = default;

void TextBlock::SetForegroundResource(const QString& key)
{
    m_foregroundKey = key;
    RefreshStyle();
}

void TextBlock::SetForeground(const QColor& color)
{
    m_foreground = color;
    RefreshStyle();
}

void TextBlock::SetFontSize(double pixelSize)
{
    m_fontSize = pixelSize;
    ApplyFont(pixelSize, 0);
}

QFont TextBlock::SizedFont(QFont base, double pixelSize, int weight, int logicalDpi)
{
    if (pixelSize > 0 && pixelSize == std::floor(pixelSize)) {
        base.setPixelSize(qMax(1, static_cast<int>(pixelSize)));
    } else if (pixelSize > 0) {
        // A pixel size is whole; a point size at the device's logical
        // resolution keeps the fraction.
        base.setPointSizeF(pixelSize * 72.0 / qMax(1, logicalDpi));
    }
    if (weight > 0)
        base.setWeight(static_cast<QFont::Weight>(weight));
    return base;
}

void TextBlock::ApplyFont(double pixelSize, int weight)
{
    const QFont f = SizedFont(font(), pixelSize, weight, logicalDpiY());
    if (f != font())
        setFont(f);
}

void TextBlock::ApplyFontFamily(const std::optional<QVariant>& family)
{
    if (!family || family->typeId() != QMetaType::QString)
        return;
    const QStringList current = font().families();
    const QFont inherited = parentWidget() != nullptr ? parentWidget()->font() : QApplication::font();
    // A family that is neither inherited nor the rules' was set from code.
    if (current != inherited.families() && current != m_styledFamilies)
        return;
    m_styledFamilies = {family->toString()};
    if (current == m_styledFamilies)
        return;
    QFont f = font();
    f.setFamilies(m_styledFamilies);
    setFont(f);
}

void TextBlock::ApplyLetterSpacing(std::optional<double> spacing)
{
    // A spacing the rules took away goes with them.
    if (!spacing && !m_styledLetterSpacing)
        return;
    m_styledLetterSpacing = spacing.has_value();
    QFont f = font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing.value_or(0));
    if (f != font())
        setFont(f);
}

QSize TextBlock::sizeHint() const
{
    if (SetsLineBoxes() && !wordWrap()) {
        const QSize own = LabelSizeHint();
        return {own.width(), heightForWidth(QWIDGETSIZE_MAX)};
    }
    if (!wordWrap() || text().isEmpty())
        return LabelSizeHint();
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        width = qMax(width, TextMeasures::Advance(font(), metrics, line));
    width += margins.left() + margins.right() + 2 * margin() + 1;
    return {width, heightForWidth(width)};
}

void TextBlock::SetToolTipFollowsText(bool on)
{
    m_toolTipFollowsText = on;
    if (on)
        setToolTip(text());
}

void TextBlock::SetCharacterEllipsis(bool on)
{
    m_characterEllipsis = on;
    updateGeometry();
    update();
}

QString TextBlock::ShownText() const
{
    if (!m_characterEllipsis)
        return text();
    return ElidedTexts::ElideRight(font(), fontMetrics(), text(), contentsRect().width());
}

QSize TextBlock::minimumSizeHint() const
{
    QSize least = LabelMinimumSizeHint();
    if (SetsLineBoxes() && !wordWrap())
        least.setHeight(heightForWidth(QWIDGETSIZE_MAX));
    if (m_characterEllipsis)
        least.setWidth(0);
    return least;
}

void TextBlock::paintEvent(QPaintEvent* event)
{
    m_layer.Paint(*this, [this, event] { PaintText(event); });
}

void TextBlock::PaintText(QPaintEvent* event)
{
    if (SetsLineBoxes()) {
        const QRect box = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
        const QTextLayout& layout = LinesAt(box.width());
        const double height = layout.lineCount() * m_lineHeight;
        double top = box.top();
        if (alignment() & Qt::AlignVCenter)
            top += (box.height() - height) / 2;
        else if (alignment() & Qt::AlignBottom)
            top += box.height() - height;
        QPainter painter(this);
        painter.setPen(TextColour());
        layout.draw(&painter, QPointF(box.left(), top));
        return;
    }
    if (!m_characterEllipsis) {
        if (m_paintsWithPalette)
            QLabel::paintEvent(event);
        else if (!PaintKeptLines())
            PaintPlainText();
        return;
    }
    QPainter painter(this);
    painter.setPen(TextColour());
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, ShownText());
}

bool TextBlock::PaintKeptLines()
{
    if (!LaysOutPlainly())
        return false;
    // Disabled text a style etches or dithers, and a style sheet's palette,
    // take QLabel's own paint.
    QStyle* const look = style();
    if ((!isEnabled() &&
         (look->styleHint(QStyle::SH_EtchDisabledText) || look->styleHint(QStyle::SH_DitherDisabledText))) ||
        look->inherits("QStyleSheetStyle"))
        return false;
    const int flags = PlainTextFlags();
    if (!PaintedTextLines::Draws(text(), font(), flags))
        return false;
    const QRect rect = TextRect(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    const PaintedTextLines& lines = PaintedLinesAt(flags, rect.width());
    if (!lines.Placeable())
        return false;
    QPainter painter(this);
    if (frameShape() != QFrame::NoFrame)
        drawFrame(&painter);
    painter.setPen(QPen(TextColour(), painter.pen().widthF()));
    lines.Draw(painter, rect);
    return true;
}

const PaintedTextLines& TextBlock::PaintedLinesAt(int flags, int width) const
{
    SyncMeasured();
    const double lineWidth = PaintedTextLines::LineWidth(flags, width);
    for (const auto& known : std::as_const(m_paintedLines)) {
        if (known->Flags() == flags && known->LineWidth() == lineWidth)
            return *known;
    }
    constexpr qsizetype Kept = 4;
    if (m_paintedLines.size() >= Kept)
        m_paintedLines.removeFirst();
    m_paintedLines.append(std::make_shared<const PaintedTextLines>(text(), font(), this, flags, width));
    return *m_paintedLines.constLast();
}

QRect TextBlock::TextRect(int alignment) const
{
    QRect rect = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    int indented = indent();
    // A framed label without an indent of its own keeps half an x off its frame.
    if (indented < 0 && frameWidth() > 0)
        indented = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (indented > 0) {
        if (alignment & Qt::AlignLeft)
            rect.setLeft(rect.left() + indented);
        if (alignment & Qt::AlignRight)
            rect.setRight(rect.right() - indented);
        if (alignment & Qt::AlignTop)
            rect.setTop(rect.top() + indented);
        if (alignment & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - indented);
    }
    return rect;
}

int TextBlock::PlainTextFlags() const
{
    const bool rtl = text().isRightToLeft();
    const int alignment = int(QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, this->alignment()));
    return alignment | Qt::TextExpandTabs | (wordWrap() ? int(Qt::TextWordWrap) : 0) |
           (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

void TextBlock::PaintPlainText()
{
    const QString& shown = text();
    if (shown.isEmpty())
        return;
    // As QLabel places and draws a plain text without a frame or mnemonic.
    const int flags = PlainTextFlags();
    const QRect box = TextRect(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setPen(QPen(TextColour(option.palette), painter.pen().widthF()));
    style()->drawItemText(&painter, box, flags, option.palette, isEnabled(), shown, QPalette::NoRole);
}

bool TextBlock::PaintsWithPalette() const
{
    if (SetsLineBoxes() || m_characterEllipsis)
        return false;
    // Nothing is drawn.
    if (text().isEmpty() && pixmap().isNull() && picture().isNull() && movie() == nullptr && frameWidth() == 0)
        return false;
    return !MeasuresPlainly() || buddy() != nullptr || style()->inherits("QStyleSheetStyle");
}

QColor TextBlock::TextColour() const
{
    return TextColour(palette());
}

QColor TextBlock::TextColour(const QPalette& shown) const
{
    const QPalette::ColorRole role = foregroundRole();
    if (role == QPalette::WindowText && m_colour.isValid())
        return m_colour;
    // Inside a button the inherited role is the button's text colour, unless
    // a panel between sets a palette of its own.
    if (role == QPalette::ButtonText) {
        for (const QWidget* above = parentWidget(); above != nullptr; above = above->parentWidget()) {
            if (const auto* button = qobject_cast<const StyledButton*>(above)) {
                if (const QColor handed = button->HandedTextColour(); handed.isValid())
                    return handed;
            } else if (above->testAttribute(Qt::WA_SetPalette) && above->parentWidget() != nullptr &&
                       above->palette().color(role) != above->parentWidget()->palette().color(role)) {
                break;
            }
            if (above->isWindow())
                break;
        }
    }
    return shown.color(role);
}

void TextBlock::setText(const QString& text)
{
    QLabel::setText(text);
    if (m_toolTipFollowsText)
        setToolTip(text);
    if (PaintsWithPalette())
        SyncPalette();
}

void TextBlock::SetFontWeight(int weight)
{
    m_fontWeight = weight;
    ApplyFont(0, weight);
}

TextBlock::Measured TextBlock::MeasuredNow() const
{
    return {text(),
            font(),
            contentsMargins(),
            margin(),
            indent(),
            frameWidth(),
            wordWrap(),
            alignment(),
            layoutDirection(),
            textFormat(),
            textInteractionFlags(),
            m_lineHeight,
            m_characterEllipsis};
}

bool TextBlock::SetsLineBoxes() const
{
    return m_lineHeight > 0 && !text().isEmpty() && !m_characterEllipsis &&
           (textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text())));
}

const QTextLayout& TextBlock::LinesAt(double width) const
{
    SyncMeasured();
    for (const LaidOutLines& known : std::as_const(m_lines)) {
        if (known.Width == width)
            return *known.Layout;
    }
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_shared<QTextLayout>();
    layout->setText(shown);
    layout->setFont(font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
    layout->setTextOption(option);
    // Kept for the paint, which draws what this layout shaped.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        const int index = line.lineNumber();
        line.setPosition(QPointF(0, index * m_lineHeight + (m_lineHeight - line.height()) / 2));
    }
    layout->endLayout();
    constexpr qsizetype Kept = 4;
    if (m_lines.size() >= Kept)
        m_lines.removeFirst();
    m_lines.append({width, layout});
    return *m_lines.constLast().Layout;
}

int TextBlock::LineBoxesHeight(int width) const
{
    const QMargins margins = contentsMargins();
    const int around = 2 * margin();
    const int lines =
        LinesAt(wordWrap() ? std::max(0, width - margins.left() - margins.right() - around) : 1e6).lineCount();
    return static_cast<int>(std::ceil(lines * m_lineHeight)) + margins.top() + margins.bottom() + around;
}

int TextBlock::heightForWidth(int width) const
{
    const bool lineBoxes = SetsLineBoxes();
    // Without text (a picture, or nothing yet) there is nothing to lay out.
    if (!lineBoxes && text().isEmpty())
        return QLabel::heightForWidth(width);
    SyncMeasured();
    for (const auto& [known, height] : std::as_const(m_heights)) {
        if (known == width)
            return height;
    }
    const int height = lineBoxes ? LineBoxesHeight(width) : LabelHeightForWidth(width);
    constexpr qsizetype Kept = 8;
    if (m_heights.size() >= Kept)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

void TextBlock::SyncMeasured() const
{
    Measured now = MeasuredNow();
    if (now == m_measured)
        return;
    m_measured = std::move(now);
    m_heights.clear();
    m_textSizes.clear();
    m_lines.clear();
    m_paintedLines.clear();
}

bool TextBlock::LaysOutPlainly() const
{
    // QLabel keeps a document for rich or selectable text and for a focusable
    // label, and measures a picture; a mnemonic or a text of elided variants
    // changes the flags or the text with the width.
    // A label holds a text or a picture, never both (setting one clears the
    // other), so a text needs no look at the costly picture getters.
    const QString& shown = text();
    if (shown.isEmpty())
        return false;
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    return plain &&
           !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)) &&
           focusPolicy() == Qt::NoFocus && !shown.contains(u'&') && !shown.contains(QChar(0x9c));
}

bool TextBlock::MeasuresPlainly() const
{
    return LaysOutPlainly() && frameWidth() == 0;
}

QSize TextBlock::LabelSizeHint() const
{
    ensurePolished();
    if (!MeasuresPlainly())
        return QLabel::sizeHint();
    return PlainSizeForWidth(-1);
}

QSize TextBlock::LabelMinimumSizeHint() const
{
    ensurePolished();
    if (!MeasuresPlainly())
        return QLabel::minimumSizeHint();
    // As QLabel: the width of its narrowest layout, the height of one line
    // unless its preferred layout is lower.
    const QSize preferred = PlainSizeForWidth(-1);
    QSize least(PlainSizeForWidth(0).width(), PlainSizeForWidth(QWIDGETSIZE_MAX).height());
    if (preferred.height() < least.height())
        least.setHeight(preferred.height());
    return least;
}

int TextBlock::LabelHeightForWidth(int width) const
{
    if (!MeasuresPlainly())
        return QLabel::heightForWidth(width);
    return PlainSizeForWidth(width).height();
}

QSize TextBlock::PlainSizeForWidth(int width) const
{
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    int hextra = 2 * margin();
    int vextra = hextra;
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int labelFlags = int(alignment()) | Qt::TextExpandTabs | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    const int align = int(QStyle::visualAlignment(direction, Qt::Alignment(labelFlags)));
    if (const int indented = indent(); indented > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += indented;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += indented;
    }
    // QLabel measures without centring, which would round.
    const int flags = align & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const bool tryWidth = width < 0 && (align & Qt::TextWordWrap);
    if (tryWidth)
        width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    else if (width < 0)
        width = 2000;
    width -= hextra + margins.left() + margins.right();
    QSize text = TextSize(width, flags);
    if (tryWidth && text.height() < 4 * metrics.lineSpacing() && text.width() > width / 2)
        text = TextSize(width / 2, flags);
    if (tryWidth && text.height() < 2 * metrics.lineSpacing() && text.width() > width / 4)
        text = TextSize(width / 4, flags);
    return QSize(text.width() + hextra + margins.left() + margins.right(),
                 text.height() + vextra + margins.top() + margins.bottom())
        .expandedTo(minimumSize());
}

QSize TextBlock::TextSize(int width, int flags) const
{
    SyncMeasured();
    const bool wraps = flags & Qt::TextWordWrap;
    for (const TextExtent& known : std::as_const(m_textSizes)) {
        if (known.Flags == flags && (!wraps || known.Width == width))
            return known.Size;
    }
    const auto keep = [this, width, flags](const QSize& size) {
        constexpr qsizetype Kept = 12;
        if (m_textSizes.size() >= Kept)
            m_textSizes.removeFirst();
        m_textSizes.append({width, flags, size});
        return size;
    };
    const QFontMetrics metrics = fontMetrics();
    if (wraps) {
        // A text without trailing spaces that fits with room for the overhang
        // of its last glyph lays out as it does unwrapped.
        bool trailingSpace = false;
        const QString& shown = text();
        for (qsizetype i = 0; i < shown.size() && !trailingSpace; ++i) {
            const bool lineEnd = i + 1 == shown.size() || shown.at(i + 1) == u'\n';
            trailingSpace = lineEnd && shown.at(i).isSpace();
        }
        if (!trailingSpace) {
            const QSize unwrapped = TextSize(width, flags & ~Qt::TextWordWrap);
            if (width >= unwrapped.width() + metrics.height())
                return keep(unwrapped);
        }
    }
    return keep(TextMeasures::BoundingSize(font(), metrics, text(), width, flags));
}

bool TextBlock::event(QEvent* event)
{
    if (m_recolour.DueOn(event))
        Recolour();
    // A text that became rich or selectable since its last recolour: set
    // before it shows where it can, since a palette set while painting
    // paints the text again.
    if (event->type() == QEvent::Show || event->type() == QEvent::Paint) {
        m_paintsWithPalette = PaintsWithPalette();
        if (m_paintsWithPalette)
            SyncPalette();
    }
    // A text joins its panels before they join the styled element: the
    // whole tree is there when it is first polished, unless a batch already
    // restyled it there.
    if (event->type() == QEvent::ParentChange)
        m_styledInPlace = false;
    else if (event->type() == QEvent::StyleChange && StyleBatch::Delivering())
        m_styledInPlace = true;
    if ((event->type() == QEvent::DynamicPropertyChange &&
         static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName) ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::ParentChange ||
        (event->type() == QEvent::Polish && !m_styledInPlace)) // new ancestors' styles
        RefreshStyle();
    return QLabel::event(event);
}

void TextBlock::initPainter(QPainter* painter) const
{
    QLabel::initPainter(painter);
    m_layer.InitPainter(painter);
}

QPaintDevice* TextBlock::redirected(QPoint* offset) const
{
    if (QPaintDevice* layer = m_layer.Redirected(offset))
        return layer;
    return QLabel::redirected(offset);
}

QPainter* TextBlock::sharedPainter() const
{
    return m_layer.IsPainting() ? nullptr : QLabel::sharedPainter();
}

void TextBlock::RefreshStyle()
{
    if (StyleBatch::Defer(this))
        return;
    const StyleValues values(this, QStringLiteral("TextBlock"));
    m_styledForeground = m_foregroundKey.isEmpty() ? values.Find(QStringLiteral("Foreground")) : std::nullopt;
    const double size = m_fontSize > 0 ? 0 : values.NumberOr(QStringLiteral("FontSize"), 0);
    const int weight = m_fontWeight > 0 ? 0 : static_cast<int>(values.NumberOr(QStringLiteral("FontWeight"), 0));
    if (size > 0 || weight > 0)
        ApplyFont(size, weight);
    ApplyFontFamily(values.Literal(QStringLiteral("FontFamily")));
    ApplyLetterSpacing(values.Number(QStringLiteral("LetterSpacing")));
    const double lineHeight = std::max(0.0, values.NumberOr(QStringLiteral("LineHeight"), 0));
    if (lineHeight != m_lineHeight) {
        m_lineHeight = lineHeight;
        updateGeometry();
        update();
    }
    if (const auto minWidth = values.Number(QStringLiteral("MinWidth")); minWidth && *minWidth > minimumWidth())
        setMinimumWidth(static_cast<int>(std::ceil(*minWidth)));
    StyledOpacity::Apply(this, values);
    Recolour();
}

void TextBlock::Recolour()
{
    m_recolour.Done();
    // Inside a button the inherited role is the button's text colour; a
    // colour of the block's own paints over it, else the button's shows.
    const bool ownColour = m_foreground.isValid() || !m_foregroundKey.isEmpty();
    if (ownColour != m_paintsOwnColour) {
        m_paintsOwnColour = ownColour;
        setForegroundRole(ownColour ? QPalette::WindowText : QPalette::NoRole);
    }
    QColor color = m_foreground;
    if (!color.isValid()) {
        const QString key = m_foregroundKey.isEmpty() ? QStringLiteral("OztTextPrimaryBrush") : m_foregroundKey;
        const auto styled =
            m_styledForeground ? Themes::ResolveBrushValue(*m_styledForeground, this) : std::optional<QBrush>();
        color = styled ? styled->color() : Themes::ThemeResolver::Instance().BrushColorOr(this, key, Qt::black);
    }
    if (color != m_colour) {
        m_colour = color;
        update();
    }
    if (PaintsWithPalette())
        SyncPalette();
}

void TextBlock::SyncPalette()
{
    QPalette p = palette();
    if (!m_colour.isValid() || p.color(QPalette::WindowText) == m_colour)
        return;
    p.setColor(QPalette::WindowText, m_colour);
    setPalette(p);
}

} // namespace Ostrane::Controls
