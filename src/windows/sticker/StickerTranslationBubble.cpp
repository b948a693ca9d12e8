#include "windows/sticker/StickerTranslationBubble.h"

#include "base/logging/AppLogger.h"
#include "controls/TextBlock.h"
#include "platform/clipboard/ClipboardService.h"
#include "themes/ThemeResolver.h"
#include "windows/capture/OverlayClock.h"
#include "windows/sticker/StickerFloatPlacement.h"
#include "windows/sticker/StickerSharedText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace Ostrane::Windows {

using Core::AppLogger;

namespace {

// The overlay brushes come from the dictionary the sticker window includes.
QColor ThemeBrush(const QWidget* from, const QString& key, const QColor& fallback)
{
    return Themes::ThemeResolver::Instance().BrushColorOr(from, key, fallback);
}

QColor Plate(const QWidget* from)
{
    return ThemeBrush(from, u"OztStickerOverlayPlateBrush"_qs, QColor(0xF7, 0xF7, 0xF8));
}

QColor Accent(const QWidget* from)
{
    return StickerThemeColour(from, u"OztAccentColor"_qs, QColor(0x79, 0x7E, 0xFE));
}

QFont SizedFont(QFont font, int pixels)
{
    font.setPixelSize(pixels);
    return font;
}

// The pulsing dot of "翻译中…": the accent at the pulse's opacity.
class TranslatingDot final : public QWidget
{
public:
    explicit TranslatingDot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("translatingDot"));
        setFixedSize(8, 8);
    }

    void SetOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor colour = Accent(this);
        colour.setAlphaF(float(m_opacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    double m_opacity = 1;
};

// A text-only button in the accent colour.
class AccentTextButton final : public QToolButton
{
public:
    explicit AccentTextButton(QWidget* parent)
        : QToolButton(parent)
    {}

    QSize sizeHint() const override { return fontMetrics().size(Qt::TextSingleLine, text()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Accent(this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The 9 x 9 square turned by 45 degrees that points from the bubble to the dot.
class BubbleCaret final : public QWidget
{
public:
    explicit BubbleCaret(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("TranslateBubbleCaret"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(14, 14);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(7, 7);
        painter.rotate(45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Plate(this));
        painter.drawRoundedRect(QRectF(-4.5, -4.5, 9, 9), 2, 2);
    }
};

// The round red button with a cross that clears the mark.
class BubbleCloseButton final : public QToolButton
{
public:
    explicit BubbleCloseButton(QWidget* parent)
        : QToolButton(parent)
    {
        setObjectName(QStringLiteral("TranslateBubbleClose"));
        setToolTip(QStringLiteral("清除这条翻译标记"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(16, 16);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? ThemeBrush(this, u"OztTitleBarClosePressedBrush"_qs, QColor(0xC4, 0x2B, 0x1C))
                                  : ThemeBrush(this, u"OztTitleBarCloseBrush"_qs, QColor(0xE8, 0x11, 0x23)));
        painter.drawEllipse(QRectF(0, 0, 16, 16));
        // "M 4 4 L 20 20 M 20 4 L 4 20" stretched into 8 x 8 at the centre.
        QPen pen(ThemeBrush(this, u"OztTitleBarCloseTextBrush"_qs, Qt::white), 2.4 * 8 / 16);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
};

} // namespace

StickerTranslationBubble::StickerTranslationBubble(QWidget* parent, QPointF rootOrigin)
    : QWidget(parent)
    , m_rootOrigin(rootOrigin)
    , m_clock(OverlayClock::System())
{
    setObjectName(QStringLiteral("TranslateBubble"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* stack = new QVBoxLayout(this);
    // Border, then the plate's 10, 8, 10, 8.
    stack->setContentsMargins(11, 9, 11, 9);
    stack->setSpacing(6);

    m_loadingRow = new QWidget(this);
    auto* loading = new QHBoxLayout(m_loadingRow);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    auto* dot = new TranslatingDot(m_loadingRow);
    m_loadingDot = dot;
    auto* loadingText = new Controls::TextBlock(QStringLiteral("翻译中…"), m_loadingRow);
    loadingText->setObjectName(QStringLiteral("TranslateLoadingText"));
    loadingText->setTextFormat(Qt::PlainText);
    loadingText->SetForegroundResource(u"OztStickerOverlayMutedBrush"_qs);
    loadingText->SetFontSize(12);
    loading->addWidget(m_loadingDot, 0, Qt::AlignVCenter);
    loading->addWidget(loadingText);
    loading->addStretch();
    stack->addWidget(m_loadingRow);
    m_pulse = new QVariantAnimation(this);
    m_pulse->setDuration(2600);
    m_pulse->setLoopCount(-1);
    m_pulse->setKeyValueAt(0, 0.45);
    m_pulse->setKeyValueAt(0.5, 0.9);
    m_pulse->setKeyValueAt(1, 0.45);
    connect(m_pulse, &QVariantAnimation::valueChanged, dot,
            [dot](const QVariant& value) { dot->SetOpacity(value.toDouble()); });

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("TranslateBubbleText"));
    // Translations and service messages are the outside world's text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(SizedFont(m_text->font(), 13));
    m_text->hide();
    stack->addWidget(m_text);

    m_metaRow = new QWidget(this);
    auto* metaLine = new QHBoxLayout(m_metaRow);
    metaLine->setContentsMargins(0, 0, 0, 0);
    metaLine->setSpacing(10);
    auto* meta = new Controls::TextBlock({}, m_metaRow);
    m_meta = meta;
    meta->setObjectName(QStringLiteral("TranslateMetaText"));
    meta->setTextFormat(Qt::PlainText);
    meta->SetForegroundResource(u"OztStickerOverlayMutedBrush"_qs);
    meta->SetFontSize(11);
    m_copy = new AccentTextButton(m_metaRow);
    m_copy->setObjectName(QStringLiteral("TranslateCopyButton"));
    m_copy->setText(QStringLiteral("复制"));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setFocusPolicy(Qt::NoFocus);
    m_copy->setFont(SizedFont(m_copy->font(), 11));
    connect(m_copy, &QToolButton::clicked, this, &StickerTranslationBubble::OnTranslateCopyTapped);
    metaLine->addWidget(m_meta);
    metaLine->addWidget(m_copy, 0, Qt::AlignVCenter);
    metaLine->addStretch();
    m_metaRow->hide();
    stack->addWidget(m_metaRow);

    m_caret = new BubbleCaret(parent);
    m_close = new BubbleCloseButton(parent);
    m_close->installEventFilter(this);
    connect(m_close, &QToolButton::clicked, this, &StickerTranslationBubble::CloseRequested);
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this, [this] {
        RecolourText();
        update();
    });
    RecolourText();
    hide();
}

StickerTranslationBubble::~StickerTranslationBubble()
{
    delete m_caret;
    delete m_close;
}

void StickerTranslationBubble::SetClock(std::shared_ptr<OverlayClock> clock)
{
    m_clock = std::move(clock);
}

bool StickerTranslationBubble::Contains(const QWidget* widget) const
{
    return widget && (widget == this || isAncestorOf(widget) || widget == m_close || widget == m_caret);
}

void StickerTranslationBubble::ShowTranslateBubble(const StickerTranslationMarks::MarkPtr& mark, const QSizeF& root)
{
    if (!mark)
        return;
    m_mark = mark;
    m_shown = true;
    StopHideTimer();
    UpdateTranslateBubbleContent();
    PositionTranslateBubble(root);
}

void StickerTranslationBubble::HideTranslateBubble()
{
    StopHideTimer();
    m_shown = false;
    m_mark.reset();
    m_pulse->stop();
    hide();
    m_caret->hide();
    m_close->hide();
}

void StickerTranslationBubble::UpdateTranslateBubbleContent()
{
    if (!m_mark)
        return;
    const bool done = m_mark->IsDone;
    m_loadingRow->setVisible(!done);
    if (done)
        m_pulse->stop();
    else if (m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    m_text->setVisible(done);
    m_metaRow->setVisible(done && !m_mark->IsFailed);
    if (!done)
        return;
    SetText(m_mark->ResultText, m_mark->IsFailed);
    m_copiedRestore.reset();
    m_meta->setText(StickerTranslationMarks::MetaText(*m_mark));
}

void StickerTranslationBubble::SetText(const QString& text, bool error)
{
    m_fullText = text;
    m_text->setProperty("error", error);
    RecolourText();
}

void StickerTranslationBubble::RecolourText()
{
    const QColor colour = m_text->property("error").toBool()
                              ? StickerThemeColour(this, u"OztDangerColor"_qs, QColor(0xDC, 0x26, 0x26))
                              : ThemeBrush(this, u"OztStickerOverlayTextBrush"_qs, QColor(0x1F, 0x1F, 0x1F));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_text->setPalette(palette);
}

QString StickerTranslationBubble::ElideToLines(const QString& text, const QFont& font, int width, int maxLines)
{
    if (width <= 0 || text.isEmpty())
        return text;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    bool more = false;
    // Line feeds break lines as the label shows them; each paragraph wraps.
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == maxLines) {
                more = true;
                break;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (more)
            break;
    }
    if (!more)
        return text;
    const QFontMetrics metrics(font);
    const QString last = lines.takeLast();
    lines.append(metrics.elidedText(last + QChar(0x2026), Qt::ElideRight, width));
    return lines.join(u'\n');
}

void StickerTranslationBubble::PositionTranslateBubble(const QSizeF& root)
{
    if (!m_mark || !m_shown)
        return;
    const int maxWidth = int(StickerFloatPlacement::BubbleMaxWidth(root.width()));
    setMaximumWidth(maxWidth);
    if (m_mark->IsDone) {
        QFont font = m_text->font();
        font.setPixelSize(13);
        const int textWidth = maxWidth - 22;
        const QString shown = ElideToLines(m_fullText, font, textWidth, MaxLines);
        m_text->setText(shown);
        const QFontMetrics metrics(font);
        int natural = 0;
        for (const QString& line : shown.split(u'\n'))
            natural = std::max(natural, metrics.horizontalAdvance(line));
        m_text->setFixedWidth(std::clamp(natural + 2, 1, textWidth));
    }
    adjustSize();
    const QPointF dot(m_mark->DotLeft, m_mark->DotTop);
    const std::optional<StickerFloatPlacement::Bubble> placed =
        StickerFloatPlacement::PlaceTranslateBubble(dot, root, QSizeF(size()));
    if (!placed)
        return;
    move((placed->TopLeft + m_rootOrigin).toPoint());
    show();
    raise();
    // The caret widget is 14 wide; the turned 9 x 9 square sits at its centre.
    m_caret->move((placed->Caret + m_rootOrigin + QPointF(4.5 - 7, 4.5 - 7)).toPoint());
    m_caret->show();
    m_caret->raise();
    m_close->move((placed->TopLeft + m_rootOrigin - QPointF(8, 8)).toPoint());
    m_close->show();
    m_close->raise();
}

void StickerTranslationBubble::ScheduleBubbleHide()
{
    m_hideTimer = m_clock->After(HideDelayMs, [this] {
        m_hideTimer.reset();
        HideTranslateBubble();
    });
}

void StickerTranslationBubble::StopHideTimer()
{
    m_hideTimer.reset();
}

void StickerTranslationBubble::OnTranslateCopyTapped()
{
    if (!m_mark || m_mark->ResultText.isEmpty() || m_mark->IsFailed)
        return;
    try {
        Core::ClipboardService::SetText(m_mark->ResultText);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("划词译文复制失败: ") + QString::fromUtf8(exception.what()));
        return;
    }
    const QString previous = m_meta->text();
    m_meta->setText(QStringLiteral("已复制"));
    m_copiedRestore = m_clock->After(CopiedMs, [this, previous] {
        // A newer meta line is left alone.
        if (m_meta->text() == u"已复制")
            m_meta->setText(previous);
    });
}

void StickerTranslationBubble::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    StopHideTimer();
}

void StickerTranslationBubble::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_shown)
        ScheduleBubbleHide();
}

bool StickerTranslationBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_close) {
        if (event->type() == QEvent::Enter)
            StopHideTimer();
        else if (event->type() == QEvent::Leave && m_shown)
            ScheduleBubbleHide();
    }
    return QWidget::eventFilter(watched, event);
}

void StickerTranslationBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame's fill shows as a thin edge around the plate it holds.
    const Themes::ThemeResolver& themes = Themes::ThemeResolver::Instance();
    const double frameRadius =
        themes.ResolveCornerRadius(this, u"OztRadiusControl"_qs).value_or(Controls::CornerRadius(12)).TopLeft;
    const double plateRadius =
        themes.ResolveCornerRadius(this, u"OztRadiusSegmentInner"_qs).value_or(Controls::CornerRadius(10)).TopLeft;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeBrush(this, u"OztStickerOverlayFrameBrush"_qs, QColor(0, 0, 0, 0x24)));
    painter.drawRoundedRect(QRectF(rect()), frameRadius, frameRadius);
    painter.setBrush(Plate(this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), plateRadius, plateRadius);
}

} // namespace Ostrane::Windows
