#include "controls/text/PlainTextPane.h"

#include "controls/StyleClasses.h"
#include "controls/StyleValues.h"
#include "controls/text/ShapedGlyphs.h"
#include "themes/ThemeResolver.h"
#include "themes/ThemeStyles.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

namespace {

constexpr char16_t ParagraphSeparator = 0x2029;

// The characters the document turns into a block separator.
bool BecomesBreak(QChar c)
{
    return c == u'\r' || c == ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

QString WithLineFeeds(QString text)
{
    text.replace(QChar(ParagraphSeparator), QLatin1Char('\n'));
    return text;
}

} // namespace

PlainTextPane::Form::Form(const QString& given)
{
    const qsizetype length = given.size();
    m_text.reserve(length);
    m_offsets.reserve(length + 1);
    for (qsizetype i = 0; i < length; ++i) {
        m_offsets.append(static_cast<int>(m_text.size()));
        const QChar c = given.at(i);
        if (c == u'\r' && i + 1 < length && given.at(i + 1) == u'\n') {
            m_text.append(QLatin1Char('\n'));
            ++i;
            m_offsets.append(static_cast<int>(m_text.size()));
            continue;
        }
        m_text.append(BecomesBreak(c) ? QChar(u'\n') : c);
    }
    m_offsets.append(static_cast<int>(m_text.size()));
}

int PlainTextPane::Form::Map(int givenOffset) const
{
    return m_offsets.at(std::clamp<qsizetype>(givenOffset, 0, m_offsets.size() - 1));
}

PlainTextPane::PlainTextPane(const QString& styleKey, bool readOnly, QWidget* parent)
    : QTextEdit(parent)
    , m_styleKey(styleKey)
{
    setProperty(Themes::StyleElement::TypeKeyProperty, styleKey);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setReadOnly(readOnly);
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &PlainTextPane::FollowDocumentHeight);
    connect(this, &QTextEdit::cursorPositionChanged, this, &PlainTextPane::KeepCaretInView);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            &PlainTextPane::RefreshStyle);
    connect(&Themes::ThemeStyles::Application(), &Themes::ThemeStyles::Changed, this, &PlainTextPane::RefreshStyle);
    RefreshStyle();
    FollowDocumentHeight();
}

QString PlainTextPane::Text() const
{
    // The plain-text export would also turn U+2028 and no-break spaces into
    // other characters; the raw text holds them as typed.
    return WithLineFeeds(document()->toRawText());
}

void PlainTextPane::SetText(const QString& text)
{
    setPlainText(Form(text).Text());
    // Its paint and caret draw and measure what its layout shaped.
    ShapedGlyphs::KeepIn(*document());
    ApplyLineHeight();
}

int PlainTextPane::SelectionStart() const
{
    return textCursor().selectionStart();
}

int PlainTextPane::SelectionEnd() const
{
    return textCursor().selectionEnd();
}

QString PlainTextPane::SelectedText() const
{
    return WithLineFeeds(textCursor().selectedText());
}

void PlainTextPane::SetSelection(int anchor, int position)
{
    const int last = std::max(0, document()->characterCount() - 1);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(anchor, 0, last));
    cursor.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QRect PlainTextPane::CaretRect(int offset) const
{
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(offset, 0, std::max(0, document()->characterCount() - 1)));
    return cursorRect(cursor).translated(viewport()->pos());
}

void PlainTextPane::RefreshStyle()
{
    const StyleValues style(this, m_styleKey, StyleValues::StatesOf(this));
    const Themes::ThemeResolver& resolver = Themes::ThemeResolver::Instance();
    QPalette p = palette();
    p.setBrush(QPalette::Base, style.BrushOr(QStringLiteral("Background"), QBrush(Qt::transparent)));
    p.setBrush(QPalette::Text,
               style.BrushOr(QStringLiteral("Foreground"),
                             QBrush(resolver.BrushColorOr(this, QStringLiteral("OztTextPrimaryBrush"), Qt::black))));
    p.setBrush(QPalette::Highlight,
               style.BrushOr(QStringLiteral("SelectionBrush"), QBrush(QColor::fromRgba(0x80797EFE))));
    if (const auto selected = style.Brush(QStringLiteral("SelectionForegroundBrush")))
        p.setBrush(QPalette::HighlightedText, *selected);
    setPalette(p);
    if (const auto size = style.Number(QStringLiteral("FontSize"))) {
        QFont f = font();
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(*size))));
        setFont(f);
    }
    const double lineHeight = style.NumberOr(QStringLiteral("LineHeight"), 0);
    if (lineHeight != m_lineHeight) {
        m_lineHeight = lineHeight;
        ApplyLineHeight();
    }
    viewport()->update();
}

bool PlainTextPane::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == StyleClasses::PropertyName)
            RefreshStyle();
        break;
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        RefreshStyle();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange: {
        const bool handled = QTextEdit::event(event);
        RefreshStyle();
        return handled;
    }
    default:
        break;
    }
    return QTextEdit::event(event);
}

QScrollArea* PlainTextPane::ScrollAreaAround() const
{
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        QWidget* content = area != nullptr ? area->widget() : nullptr;
        if (content != nullptr && (content == this || content->isAncestorOf(this)))
            return area;
    }
    return nullptr;
}

void PlainTextPane::FollowDocumentHeight()
{
    const int text = static_cast<int>(std::ceil(document()->size().height()));
    const QMargins margins = contentsMargins();
    const int line = fontMetrics().height();
    const int height = std::max(text, line) + margins.top() + margins.bottom() + 2 * frameWidth();
    if (height == minimumHeight())
        return;
    setMinimumHeight(height);
    // A lower minimum does not shrink the content by itself: the scroll area
    // sizes it anew on a layout request.
    if (QScrollArea* area = ScrollAreaAround())
        QCoreApplication::postEvent(area, new QEvent(QEvent::LayoutRequest));
}

void PlainTextPane::ApplyLineHeight()
{
    if (m_lineHeight <= 0)
        return;
    // A look, not an edit: no change signal and no undo step.
    const QSignalBlocker quiet(this);
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineHeight, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(format);
    document()->setUndoRedoEnabled(undo);
}

void PlainTextPane::KeepCaretInView()
{
    if (!hasFocus())
        return;
    // After the height follows the text the caret may have moved it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QScrollArea* area = ScrollAreaAround();
            if (area == nullptr)
                return;
            const QRect caret = cursorRect().translated(viewport()->pos());
            const QPoint centre = area->widget() == this ? caret.center() : mapTo(area->widget(), caret.center());
            area->ensureVisible(centre.x(), centre.y(), 0, caret.height());
        },
        Qt::QueuedConnection);
}

} // namespace Ostrane::Controls
