#include "windows/ocr/OcrResultToastWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/Numeric.h"
#include "controls/ContinuousBorder.h"
#include "controls/RecentValues.h"
#include "controls/ScreenPixels.h"
#include "controls/StyleBatch.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "platform/windows/WindowHelper.h"
#include "themes/ThemeResolver.h"
#include "windows/ocr/OcrWindow.h"
#include "windows/recording/RecordWindowAlpha.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Ostrane::Windows {

using Core::AppLogger;
using Core::SaturatingRoundToInt;

// The preview of the recognised text: wrapped, at most three lines of 19
// DIPs, the last one cut with an ellipsis when more text follows. A wrapped
// line is painted from the glyphs its measure shaped where they are the ones
// the line's own text would be shaped into.
class ToastPreviewText final : public QWidget
{
public:
    static constexpr int MaxLines = 3;
    static constexpr int LineHeight = 19;

    ToastPreviewText()
    {
        QFont preview = font();
        preview.setPixelSize(12);
        setFont(preview);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void SetText(const QString& text)
    {
        m_text = text;
        m_linesWidth = -1;
        updateGeometry();
        update();
    }
    const QString& Text() const { return m_text; }

    // The card has one width, so the text has one too.
    QSize sizeHint() const override { return {ContentWidth, int(Lines(ContentWidth).size()) * LineHeight}; }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztTextMutedBrush"),
                                                                      QColor(0x80, 0x80, 0x80)));
        const std::vector<Line>& lines = Lines(width());
        const int ascentOffset = (LineHeight - painter.fontMetrics().height()) / 2 + painter.fontMetrics().ascent();
        for (int i = 0; i < int(lines.size()); ++i) {
            const int baseline = i * LineHeight + ascentOffset;
            if (lines[i].Wrapped < 0) {
                painter.drawText(QPoint(0, baseline), lines[i].Text);
                continue;
            }
            // Its glyphs' baseline where the text's own would be.
            const QTextLine line = m_wrapped->lineAt(lines[i].Wrapped);
            line.draw(&painter, QPointF(0, baseline - line.y() - line.ascent()));
        }
    }

private:
    // A shown line: its text, and the line of the wrapped layout that holds
    // its glyphs, or -1 when it is shaped on its own.
    struct Line
    {
        QString Text;
        int Wrapped = -1;
    };

    // The window less its shadow margins, the card's border and the margins of its text.
    static constexpr int ContentWidth =
        OcrResultToastWindow::WidthDip - 2 * OcrResultToastWindow::ShadowMarginDip - 2 - 32;
    // The first head of the cut last line in characters, when the lines
    // above tell nothing, and the least one.
    static constexpr qsizetype DefaultHead = 64;
    static constexpr qsizetype MinimumHead = 16;

    // Layouts ask the one width several times before the paint asks it again.
    const std::vector<Line>& Lines(int width) const
    {
        if (width != m_linesWidth || font() != m_linesFont) {
            m_lines = LaidOut(width);
            m_linesWidth = width;
            m_linesFont = font();
        }
        return m_lines;
    }

    std::vector<Line> LaidOut(int width) const
    {
        std::vector<Line> lines;
        m_wrapped.reset();
        if (m_text.isEmpty() || width <= 0)
            return lines;
        // Recognised lines start lines of their own.
        QString text = m_text;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        // A recognised line breaks and shapes as it would alone: the wrapped
        // lines come from the first recognised lines, which are all laid out.
        qsizetype wrappedEnd = -1;
        for (int i = 0; i < MaxLines - 1; ++i) {
            wrappedEnd = text.indexOf(QChar::LineSeparator, wrappedEnd + 1);
            if (wrappedEnd < 0)
                break;
        }
        m_wrapped = std::make_unique<QTextLayout>(wrappedEnd < 0 ? text : text.left(wrappedEnd + 1), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_wrapped->setTextOption(option);
        // Its glyphs stay for the paint.
        m_wrapped->setCacheEnabled(true);
        // The paint lays a line's own text out in the widget's direction.
        const bool sameGlyphs = layoutDirection() == Qt::LeftToRight && !MayReorder(text);
        m_wrapped->beginLayout();
        qsizetype rest = 0;
        // How many characters the wrapped lines fit in how many pixels.
        qsizetype wrappedCharacters = 0;
        double wrappedWidth = 0;
        for (QTextLine line = m_wrapped->createLine(); line.isValid(); line = m_wrapped->createLine()) {
            line.setLineWidth(width);
            const QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
            const bool drawnWrapped = sameGlyphs && StartsAsItself(text, line.textStart());
            lines.push_back({shown, drawnWrapped ? line.lineNumber() : -1});
            rest = line.textStart() + line.textLength();
            wrappedCharacters += line.textLength();
            wrappedWidth += line.naturalTextWidth();
            if (int(lines.size()) == MaxLines - 1)
                break;
        }
        m_wrapped->endLayout();
        // The last line takes the rest of the text, cut to fit: it is not
        // wrapped, so it is not laid out as the others are. Its first head
        // is guessed from the lines above, a quarter longer than what they
        // would fit in the width.
        if (int(lines.size()) == MaxLines - 1 && rest < text.size()) {
            const qsizetype head = wrappedWidth > 0
                                       ? qsizetype(std::ceil(1.25 * width * double(wrappedCharacters) / wrappedWidth))
                                       : DefaultHead;
            lines.push_back({Elided(text.mid(rest).simplified(), width, std::max(MinimumHead, head))});
        }
        return lines;
    }

    // Whether a text's glyphs may be ordered or shaped by what stands
    // around them: right-to-left text and explicit direction marks.
    static bool MayReorder(const QString& text)
    {
        return std::ranges::any_of(text, [](QChar c) {
            switch (c.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirPDF:
            case QChar::DirRLI:
            case QChar::DirLRI:
            case QChar::DirFSI:
            case QChar::DirPDI:
                return true;
            default:
                return false;
            }
        });
    }

    // Whether the wrapped line from start is shaped as its text alone would
    // be: it starts with a letter of a script of its own, so neither a blank
    // is trimmed from its front nor does its first run take the script of
    // the text before it, and no word runs on into it from the line above,
    // except in scripts that shape each character alone.
    static bool StartsAsItself(const QString& text, qsizetype start)
    {
        if (start >= text.size())
            return false;
        char32_t first = text.at(start).unicode();
        if (text.at(start).isHighSurrogate() && start + 1 < text.size())
            first = QChar::surrogateToUcs4(text.at(start), text.at(start + 1));
        const QChar::Script script = QChar::script(first);
        if (script <= QChar::Script_Common || QChar::isMark(first))
            return false;
        if (start == 0 || text.at(start - 1).isSpace())
            return true;
        switch (script) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
            return true;
        default:
            return false;
        }
    }

    // The rest of a long text cut to what the line shows: only a head wider
    // than the line is laid out, since the cut falls inside it either way. A
    // head that comes back whole fits, and a longer one is tried; each try
    // shapes its whole head.
    QString Elided(const QString& rest, int width, qsizetype firstHead) const
    {
        const QFontMetrics metrics(font());
        for (qsizetype head = firstHead;; head *= 2) {
            if (head >= rest.size())
                return metrics.elidedText(rest, Qt::ElideRight, width);
            const qsizetype cut = rest.at(head - 1).isHighSurrogate() ? head + 1 : head;
            const QString part = rest.left(cut);
            QString shown = metrics.elidedText(part, Qt::ElideRight, width);
            if (shown != part)
                return shown;
        }
    }

    QString m_text;
    mutable std::vector<Line> m_lines;
    mutable std::unique_ptr<QTextLayout> m_wrapped;
    mutable int m_linesWidth = -1;
    mutable QFont m_linesFont;
};

// The countdown bar: the accent colour, scaled from the left edge.
class ToastProgressBar final : public QWidget
{
public:
    ToastProgressBar()
    {
        setFixedHeight(2);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    double Scale() const { return m_scale; }
    void SetScale(double scale)
    {
        if (scale == m_scale)
            return;
        m_scale = scale;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor accent =
            Themes::ThemeResolver::Instance().BrushColorOr(this, QStringLiteral("OztAccentBrush"), Qt::blue);
        painter.fillRect(QRectF(0, 0, width() * m_scale, height()), accent);
    }

private:
    double m_scale = 1;
};

namespace {

// The line between the header and the preview: the soft border brush, in
// the theme's current variant.
class ToastSeparator final : public QWidget
{
public:
    ToastSeparator()
    {
        setFixedHeight(1);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const std::optional<QBrush> brush =
            Themes::ThemeResolver::Instance().ResolveBrush(this, QStringLiteral("OztSoftBorderBrush"));
        if (!brush)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), *brush);
    }
};

const QString CheckMarkIcon = QStringLiteral("M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z");

OcrResultToastWindow::Clock& ClockSlot()
{
    static OcrResultToastWindow::Clock clock;
    return clock;
}

Controls::TextBlock* ToastText(const QString& text, double size, int weight, const char* brushKey)
{
    auto* block = new Controls::TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    block->SetFontWeight(weight);
    block->SetForegroundResource(QString::fromLatin1(brushKey));
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    return block;
}

QString Message(const std::exception& exception)
{
    return QString::fromUtf8(exception.what());
}

// Compared exactly, unlike QRectF.
struct ShapeKey
{
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
    double Radius = 0;

    bool operator==(const ShapeKey&) const = default;
};

// The window's bounding shape, its card with round corners. Each toast of
// one size takes the same: it is made once, not at every opening.
QRegion CardShape(const QRectF& card, double radius)
{
    static Controls::RecentValues<ShapeKey, QRegion> recent(4);
    return recent.Get({card.x(), card.y(), card.width(), card.height(), radius}, [&] {
        QPainterPath outline;
        outline.addRoundedRect(card, radius, radius);
        return QRegion(outline.toFillPolygon().toPolygon());
    });
}

} // namespace

// ---- entry

void OcrResultToastWindow::Show(const Core::Capture::OcrResultData& result, const QImage& bitmap, double seconds)
{
    try {
        if (OcrResultToastWindow* live = s_current.data())
            live->close();
        const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Load();
        const QString position = Core::AppSettings::NormalizeOcrToastPosition(settings->OcrToastPosition);
        if (position == QLatin1String("None"))
            return;
        std::unique_ptr<OcrResultToastWindow> toast(new OcrResultToastWindow);
        toast->m_result = result;
        toast->m_bitmap = bitmap;
        toast->m_elapsedSeconds = seconds;
        toast->m_position = position;
        toast->m_duration = DurationSeconds(settings->OcrToastSeconds);
        toast->m_preview->SetText(PreviewText(result.Text));
        toast->adjustSize();
        toast->PositionAtScreen(position);
        s_current = toast.get();
        toast.release()->show();
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("OcrResultToastWindow.Show 失败：") + Message(exception));
    }
}

OcrResultToastWindow* OcrResultToastWindow::CurrentInstance()
{
    return s_current.data();
}

void OcrResultToastWindow::SetClock(Clock now)
{
    ClockSlot() = std::move(now);
}

QDateTime OcrResultToastWindow::Now()
{
    // Only spans are read from it: the UTC clock, without a time-zone lookup per tick.
    return ClockSlot() ? ClockSlot()() : QDateTime::currentDateTimeUtc();
}

double OcrResultToastWindow::DurationSeconds(int toastSeconds)
{
    return Core::AppSettings::NormalizeOcrToastSeconds(toastSeconds);
}

QString OcrResultToastWindow::PreviewText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= PreviewLimit)
        return trimmed;
    return trimmed.left(PreviewLimit) + QStringLiteral("…");
}

// ---- construction

OcrResultToastWindow::OcrResultToastWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("OcrResultToast"));
    setWindowTitle(QStringLiteral("OCR 识别结果"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    RecordWindowAlpha::RequestWhereComposited(*this);
    QFont base = font();
    base.setFamilies({QStringLiteral("Microsoft YaHei UI")});
    base.setPixelSize(13);
    setFont(base);
    // The workspace resources, without its styles: they select buttons,
    // fields and classed parts, none of which the card holds, and a list of
    // its own would be matched by every control of the card.
    Themes::ThemeResolver::SetScope(this, Themes::ThemeScope::Workspace);
    {
        // The card's controls restyle once, in their final tree.
        const Controls::StyleBatch once;
        BuildLayout();
    }
    setFixedWidth(WidthDip);

    m_countdown.setInterval(TickMs);
    connect(&m_countdown, &QTimer::timeout, this, &OcrResultToastWindow::OnTick);
}

void OcrResultToastWindow::BuildLayout()
{
    // Built from the window down, each part under its final parent: a part
    // moved into a parent later resolves its font and style again with all
    // it holds. The header and the text's margins are layouts, not widgets.
    ShadowHost = new Controls::ContinuousBorder(this);
    ShadowHost->setObjectName(QStringLiteral("ShadowHost"));
    ShadowHost->SetCornerRadiusResource(QStringLiteral("OztRadiusCard"));
    // Without alpha on screen the window is cut to its card: a shadow drawn
    // into the margin would never show.
    if (testAttribute(Qt::WA_TranslucentBackground))
        ShadowHost->SetBoxShadowResource(QStringLiteral("OztShadowOverlay"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(ShadowMarginDip, ShadowMarginDip, ShadowMarginDip, ShadowMarginDip);
    root->setSpacing(0);
    root->addWidget(ShadowHost);

    RootCard = new Controls::ContinuousBorder(ShadowHost);
    RootCard->setObjectName(QStringLiteral("RootCard"));
    RootCard->SetBackgroundResource(QStringLiteral("OztCardFillBrush"));
    RootCard->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
    RootCard->SetBorderThickness(1);
    RootCard->SetCornerRadiusResource(QStringLiteral("OztRadiusCard"));
    RootCard->setCursor(Qt::PointingHandCursor);
    ShadowHost->SetChild(RootCard);

    auto* grid = new QWidget(RootCard);
    RootCard->SetChild(grid);
    auto* cells = new QVBoxLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(0);
    cells->addLayout(rows);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    rows->addLayout(columns);

    auto* check = new Controls::StyledPath(grid);
    check->SetData(CheckMarkIcon);
    check->SetFillResource(QStringLiteral("OztAccentBrush"));
    check->SetBoxSize(14, 14);
    check->SetStretch(Controls::StyledPath::Stretch::Uniform);
    check->setFixedSize(14, 14);
    check->setAttribute(Qt::WA_TransparentForMouseEvents);
    columns->addWidget(check, 0, Qt::AlignVCenter);
    columns->addSpacing(8);
    columns->addWidget(ToastText(QStringLiteral("OCR 文本已复制到剪贴板"), 13, 600, "OztTextPrimaryBrush"), 1,
                       Qt::AlignVCenter);

    auto* badge = new Controls::ContinuousBorder(grid);
    badge->SetBackgroundResource(QStringLiteral("OztBadgeBgBrush"));
    badge->SetCornerRadiusResource(QStringLiteral("OztRadiusSmall"));
    badge->SetPadding(QMarginsF(7, 1, 7, 1));
    badge->SetChild(ToastText(QStringLiteral("编辑"), 11, 500, "OztBadgeTextBrush"));
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    columns->addWidget(badge, 0, Qt::AlignVCenter);

    rows->addSpacing(10);
    rows->addWidget(new ToastSeparator);
    rows->addSpacing(10);

    m_preview = new ToastPreviewText;
    m_preview->setObjectName(QStringLiteral("TxtPreview"));
    TxtPreview = m_preview;
    rows->addWidget(m_preview);

    m_progress = new ToastProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar = m_progress;
    cells->addWidget(m_progress);
}

// ---- placement

QPoint OcrResultToastWindow::CardPosition(const QString& position, const QRect& work, const QSize& card)
{
    const int centredX = work.x() + std::max(0, (work.width() - card.width()) / 2);
    const int rightX = work.x() + std::max(0, work.width() - card.width() - 40);
    const int topY = work.y() + 40;
    const int bottomY = work.y() + std::max(0, work.height() - card.height() - 40);
    if (position == QLatin1String("TopCenter"))
        return {centredX, topY};
    if (position == QLatin1String("TopRight"))
        return {rightX, topY};
    if (position == QLatin1String("BottomRight"))
        return {rightX, bottomY};
    return {centredX, bottomY};
}

void OcrResultToastWindow::PositionAtScreen(const QString& position)
{
    try {
        // The pointer picks among screens: with one, the server is not asked.
        const QScreen* screen = nullptr;
        if (QGuiApplication::screens().size() > 1) {
            QPoint cursor;
            if (!Platform::NativeMethods::GetCursorPos(cursor))
                cursor = QPoint(0, 0);
            screen = Controls::ScreenPixels::ScreenAtPhysical(cursor);
        }
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        QRect work(0, 0, 1920, 1080);
        if (screen != nullptr) {
            const QRect available = Controls::ScreenPixels::ToPhysical(*screen, screen->availableGeometry());
            work = available.width() > 0 && available.height() > 0
                       ? available
                       : Controls::ScreenPixels::ToPhysical(*screen, screen->geometry());
        }
        double s = 1;
        if (screen != nullptr && screen->devicePixelRatio() > 0)
            s = screen->devicePixelRatio();
        else if (devicePixelRatioF() > 0)
            s = devicePixelRatioF();
        m_placedSize = size();
        const int layoutWidth = width() > 0 ? width() : WidthDip;
        const int layoutHeight = height() > 0 ? height() : 192;
        const QSize card(SaturatingRoundToInt(std::max(1, layoutWidth - 2 * ShadowMarginDip) * s),
                         SaturatingRoundToInt(std::max(1, layoutHeight - 2 * ShadowMarginDip) * s));
        const int margin = SaturatingRoundToInt(ShadowMarginDip * s);
        const QPoint origin = CardPosition(position, work, card) - QPoint(margin, margin);
        move(screen != nullptr ? Controls::ScreenPixels::FromPhysical(*screen, origin) : origin);
    } catch (const std::exception& exception) {
        AppLogger::Warn(QStringLiteral("OcrResultToastWindow.PositionAtScreen 定位异常：") + Message(exception));
    }
}

void OcrResultToastWindow::ApplyShapeMask()
{
    // Without alpha on screen the margin would show black: only the card is
    // drawn. Until it is shown its parts have no place yet: the show gives
    // the first shape.
    if (!testAttribute(Qt::WA_WState_Created) || !isVisible() || RecordWindowAlpha::IsShownWithAlpha(*this))
        return;
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const QRectF card = QRectF(RootCard->geometry().translated(ShadowHost->pos()));
    const double radius = Themes::ThemeResolver::Instance()
                              .ResolveCornerRadius(this, QStringLiteral("OztRadiusCard"))
                              .value_or(Controls::CornerRadius(8))
                              .TopLeft *
                          ratio;
    const QRegion shape =
        CardShape(QRectF(card.x() * ratio, card.y() * ratio, card.width() * ratio, card.height() * ratio), radius);
    // The server keeps the shape: the resizes and the show of one opening
    // give it once. Sent with the window's own requests, it is there before
    // the map that follows, and the show does not wait for the server.
    const WId id = winId();
    if (id == m_shapedWindow && shape == m_appliedShape)
        return;
    if (Platform::WindowHelper::SendBoundingRegion(static_cast<Platform::NativeHandle>(id), shape)) {
        m_shapedWindow = id;
        m_appliedShape = shape;
    }
}

// ---- countdown

void OcrResultToastWindow::StartAutoClose(std::chrono::milliseconds span)
{
    m_remaining = span;
    m_deadline = Now().addMSecs(span.count());
    m_countdown.start();
}

void OcrResultToastWindow::PauseAutoClose()
{
    if (!m_countdown.isActive())
        return;
    m_remaining = std::max(std::chrono::milliseconds(0), std::chrono::milliseconds(Now().msecsTo(m_deadline)));
    m_countdown.stop();
}

void OcrResultToastWindow::ResumeAutoClose()
{
    if (m_countdown.isActive() || !m_opened)
        return;
    if (m_remaining <= std::chrono::milliseconds(0))
        m_remaining = ResumeGrace;
    m_deadline = Now().addMSecs(m_remaining.count());
    m_countdown.start();
}

void OcrResultToastWindow::OnTick()
{
    const QDateTime now = Now();
    if (m_remaining > std::chrono::milliseconds(0))
        m_progress->SetScale(std::max(0.0, double(now.msecsTo(m_deadline)) / (m_duration * 1000)));
    if (now >= m_deadline) {
        m_countdown.stop();
        close();
    }
}

double OcrResultToastWindow::ProgressScale() const
{
    return m_progress->Scale();
}

QString OcrResultToastWindow::PreviewShown() const
{
    return m_preview->Text();
}

// ---- events

void OcrResultToastWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ApplyShapeMask();
    if (m_opened)
        return;
    m_opened = true;
    // Placed again when the window's real size differs from the one it was
    // placed with.
    if (size() != m_placedSize)
        PositionAtScreen(m_position);
    m_progress->SetScale(1);
    StartAutoClose(std::chrono::milliseconds(SaturatingRoundToInt(m_duration * 1000)));
}

void OcrResultToastWindow::paintEvent(QPaintEvent* event)
{
    RecordWindowAlpha::PaintBackdrop(*this, *event);
}

void OcrResultToastWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyShapeMask();
}

void OcrResultToastWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    PauseAutoClose();
}

void OcrResultToastWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    ResumeAutoClose();
}

void OcrResultToastWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_countdown.stop();
    std::optional<Core::Capture::OcrResultData> result = std::exchange(m_result, std::nullopt);
    const QImage bitmap = std::exchange(m_bitmap, QImage());
    const double seconds = m_elapsedSeconds;
    close();
    if (result)
        OcrWindow::ShowResult(*result, bitmap, seconds);
}

void OcrResultToastWindow::closeEvent(QCloseEvent* event)
{
    m_countdown.stop();
    if (s_current == this)
        s_current.clear();
    m_bitmap = QImage();
    m_result.reset();
    QWidget::closeEvent(event);
}

} // namespace Ostrane::Windows
