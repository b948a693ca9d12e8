// The text tools of the merged text box: the operation tables, the floating
// tool bar under the selection, its grow menus, the context menu's
// submenus, and the theme look-ups of the window's code-built visuals.

#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/LayoutMetrics.h"
#include "controls/StyleClasses.h"
#include "controls/StyledButton.h"
#include "controls/StyledPath.h"
#include "controls/TextBlock.h"
#include "platform/messaging/UiDispatcher.h"
#include "themes/MenuItemHint.h"
#include "themes/ThemeResolver.h"
#include "windows/capture/OcrIconGeometry.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace Ostrane::Windows {

using Controls::ContinuousBorder;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Core::AppLogger;
using Core::OcrTextOps;
using Platform::UiDispatcher;

namespace {

const QString ChevronPath = QStringLiteral("M4,6 L8,10 L12,6");
// The chevron turned 180 degrees about its centre, as it is drawn.
const QString TurnedChevronPath = QStringLiteral("M12,10 L8,6 L4,10");
const QString ActiveClass = QStringLiteral("active");

// A grow menu row that acts on a left press.
class PressableBorder final : public ContinuousBorder
{
public:
    std::function<void()> Pressed;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && Pressed) {
            event->accept();
            Pressed();
            return;
        }
        ContinuousBorder::mousePressEvent(event);
    }
};

// Shown means drawn and hit-testable; hidden means neither, still laid out.
void SetShown(QWidget* widget, bool shown)
{
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) {
        effect->setOpacity(shown ? 1 : 0);
        // Fully opaque it would only get in the way of the shadow effects inside.
        effect->setEnabled(!shown);
    }
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
}

bool IsShown(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return (effect == nullptr || effect->opacity() > 0) && !widget->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// The rectangles of the characters start .. start + length, one per laid-out
// line, in the coordinates of the box's viewport.
QList<QRectF> SelectionRects(const QPlainTextEdit* box, int start, int length)
{
    QList<QRectF> rects;
    const int end = start + length;
    for (QTextBlock block = box->document()->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (layout == nullptr || layout->lineCount() == 0 || !block.isVisible())
            continue;
        // The box places blocks itself; its cursor rectangle gives the block's origin.
        const QTextLine first = layout->lineAt(0);
        const QRect firstCursor = box->cursorRect(QTextCursor(block));
        const QPointF origin = QPointF(firstCursor.topLeft()) - QPointF(first.cursorToX(0), first.y());
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int from = std::max(start, lineStart);
            const int to = std::min(end, lineEnd);
            if (to < from || (to == from && (line.textLength() > 0 || from == end)))
                continue;
            const double x1 = line.cursorToX(from - block.position());
            const double x2 = line.cursorToX(to - block.position());
            rects.append(
                QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}

QString Whole(double value)
{
    return QString::number(value, 'f', 0);
}

QString OneDecimal(double value)
{
    return std::isnan(value) ? QStringLiteral("NaN") : QString::number(value, 'f', 1);
}

QString Rect1(const QRectF& rect)
{
    return OneDecimal(rect.x()) + u',' + OneDecimal(rect.y()) + u' ' + OneDecimal(rect.width()) + u'x' +
           OneDecimal(rect.height());
}

const QHash<QString, QString>& WorkspaceBrushKeys()
{
    static const QHash<QString, QString> keys{
        {u"OcrBgBrush"_qs, u"OztCardFillBrush"_qs},
        {u"OcrPanelBrush"_qs, u"OztCardFillBrush"_qs},
        {u"OcrPanel2Brush"_qs, u"OztSubtleBrush"_qs},
        {u"OcrDocBgBrush"_qs, u"OztSubtleBrush"_qs},
        {u"OcrCanvasBgBrush"_qs, u"OztSubtleBrush"_qs},
        {u"OcrAccentBrush"_qs, u"OztAccentBrush"_qs},
        {u"OcrAccentLineBrush"_qs, u"OztAccentBrush"_qs},
        {u"OcrAccentSoftBrush"_qs, u"OztBadgeBgBrush"_qs},
        {u"OcrAccentTextBrush"_qs, u"OztBadgeTextBrush"_qs},
        {u"OcrActiveSoftBrush"_qs, u"OztBadgeBgBrush"_qs},
        {u"OcrOkSoftBrush"_qs, u"OztBadgeBgBrush"_qs},
        // No theme has an OcrOkBrush of its own: the done state and the fixes
        // would come out grey.
        {u"OcrOkBrush"_qs, u"OztOcrOkBrush"_qs},
        {u"OcrDangerSoftBrush"_qs, u"OztBadgeBgBrush"_qs},
        {u"OcrDangerBrush"_qs, u"OztDangerBrush"_qs},
        {u"OcrBorderBrush"_qs, u"OztSoftBorderBrush"_qs},
        {u"OcrBorderStrongBrush"_qs, u"OztSoftBorderBrush"_qs},
        {u"OcrDocBorderBrush"_qs, u"OztSoftBorderBrush"_qs},
        {u"OcrMenuBgColor"_qs, u"OztMenuBackgroundBrush"_qs},
        {u"OcrToastBgBrush"_qs, u"OztMenuBackgroundBrush"_qs},
        {u"OcrSegItemHoverBrush"_qs, u"OztButtonHoverBrush"_qs},
        {u"OcrTextPrimaryBrush"_qs, u"OztTextPrimaryBrush"_qs},
        {u"OcrTextSecondaryBrush"_qs, u"OztTextSecondaryBrush"_qs},
        {u"OcrTextMutedBrush"_qs, u"OztTextMutedBrush"_qs},
    };
    return keys;
}

} // namespace

// ---- tables

const QList<OcrWindow::TextOpMeta>& OcrWindow::ClearOps()
{
    static const QList<TextOpMeta> ops{
        {u"清除空格"_qs,
         u"你 好 → 你好"_qs,
         u"␣"_qs,
         u"M14.4 10.7H18.5L16.5 5.3L14.4 10.7M15.6 3H17.3L22 15H20.1L19.1 12.4H13.7L12.7 15H10.8L15.6 3M11.2 "
         "3H13.1L8.4 15H6.7L2 3H3.9L7.5 12.7M19 22V20H5V22L2 19L5 16V18H19V16L22 19L19 22Z"_qs,
         &OcrTextOps::ClearSpaces,
         {}},
        {u"整理空白字符"_qs,
         u"删除空格与制表符，并合并连续空行"_qs,
         u"¶"_qs,
         u"M10,13H22V11H10M10,19H22V17H10M10,7H22V5H10M6,7H8.5L5,3.5L1.5,7H4V17H1.5L5,20.5L8.5,17H6V7Z"_qs,
         &OcrTextOps::ClearWhitespace,
         {}},
        {u"清除隐藏字符"_qs,
         u"移除看不见的零宽字符"_qs,
         u"∅"_qs,
         u"M12,2C13.85,2 15.55,2.78 16.9,4.1L18.6,1.93L20.18,3.16L18.2,5.68C19.33,7.41 20,9.6 20,12C20,17.5 "
         "16.42,22 12,22C10.15,22 8.45,21.22 7.1,19.9L5.4,22.07L3.82,20.84L5.8,18.32C4.67,16.59 4,14.4 4,12C4,6.5 "
         "7.58,2 12,2M12,4C8.69,4 6,7.58 6,12C6,13.73 6.41,15.33 7.11,16.64L15.67,5.67C14.66,4.62 13.38,4 "
         "12,4M12,20C15.31,20 18,16.42 18,12C18,10.27 17.59,8.67 16.89,7.36L8.33,18.33C9.34,19.38 10.62,20 "
         "12,20Z"_qs,
         &OcrTextOps::ClearZeroWidth,
         {}},
        {u"删除括号及内容"_qs,
         u"括号和其中的文字一起删除"_qs,
         u"（）"_qs,
         u"M19,15.59L17.59,17L14,13.41L10.41,17L9,15.59L12.59,12L9,8.41L10.41,7L14,10.59L17.59,7L19,8.41L15.41,"
         "12L19,15.59M22,3A2,2 0 0,1 24,5V19A2,2 0 0,1 22,21H7C6.31,21 5.77,20.64 5.41,20.11L0,12L5.41,3.88C5.77,"
         "3.35 6.31,3 7,3H22M22,5H7L2.28,12L7,19H22V5Z"_qs,
         &OcrTextOps::ClearParenthesizedContent,
         {}},
    };
    return ops;
}

const QList<OcrWindow::TextOpMeta>& OcrWindow::ProofOps()
{
    static const QList<TextOpMeta> ops{
        {u"还原数字"_qs,
         u"带圈、带括号数字转为普通数字，例如 ①⑵ → 12"_qs,
         u"①"_qs,
         u"M19,19H5V5H19M19,3H5A2,2 0 0,0 3,5V19A2,2 0 0,0 5,21H19A2,2 0 0,0 21,19V5A2,2 0 0,0 19,3M12,17H14V7H10V9H12"_qs,
         &OcrTextOps::RestoreDigits,
         {}},
        {u"统一引号"_qs,
         u"选择一种引号样式"_qs,
         u"“”"_qs,
         u"M14,17H17L19,13V7H13V13H16M6,17H9L11,13V7H5V13H8L6,17Z"_qs,
         {},
         {{u"统一为直引号"_qs, u"直引号  \"…\""_qs, &OcrTextOps::ToStraightQuotes},
          {u"统一为弯引号"_qs, u"弯引号  “…”"_qs, &OcrTextOps::ToCurlyQuotes},
          {u"统一为直角引号"_qs, u"直角引号  「…」"_qs, &OcrTextOps::ToCornerQuotes}}},
        {u"统一括号"_qs,
         u"选择中文或英文括号"_qs,
         u"（）"_qs,
         u"M17.62,3C19.13,5.27 20,8.55 20,12C20,15.44 19.13,18.72 17.62,21L16,19.96C17.26,18.07 18,15.13 "
         "18,12C18,8.87 17.26,5.92 16,4.03L17.62,3M6.38,3L8,4.04C6.74,5.92 6,8.87 6,12C6,15.13 6.74,18.08 "
         "8,19.96L6.38,21C4.87,18.73 4,15.45 4,12C4,8.55 4.87,5.27 6.38,3Z"_qs,
         {},
         {{u"统一为英文括号"_qs, u"英文括号  ( )"_qs, &OcrTextOps::ToEnglishParentheses},
          {u"统一为中文括号"_qs, u"中文括号  （ ）"_qs, &OcrTextOps::ToChineseParentheses}}},
        {u"统一标点"_qs,
         u"转换中英文标点，保留小数点"_qs,
         u"，。"_qs,
         u"M10,17L12,13H9V7H15V13L13,17H10M5,3H19A2,2 0 0,1 21,5V19A2,2 0 0,1 19,21H5A2,2 0 0,1 3,19V5A2,2 0 0,1 "
         "5,3M5,5V19H19V5H5Z"_qs,
         {},
         {{u"统一为中文标点"_qs, u"中文标点  ，。"_qs, &OcrTextOps::ToChinesePunctuation},
          {u"统一为英文标点"_qs, u"英文标点  , ."_qs, &OcrTextOps::ToEnglishPunctuation}}},
    };
    return ops;
}

// ---- theme look-ups

QBrush OcrWindow::ResBrush(const QString& key) const
{
    const Themes::ThemeResolver& resolver = Themes::ThemeResolver::Instance();
    const QString mapped = WorkspaceBrushKeys().value(key, key);
    if (std::optional<QBrush> brush = resolver.ResolveBrush(this, mapped))
        return *brush;
    if (mapped != key) {
        if (std::optional<QBrush> brush = resolver.ResolveBrush(this, key))
            return *brush;
    }
    return QBrush(QColor(0x80, 0x80, 0x80));
}

QString OcrWindow::ResBrushKey(const QString& key) const
{
    const QString mapped = WorkspaceBrushKeys().value(key, key);
    if (mapped != key && !Themes::ThemeResolver::Instance().ResolveBrush(this, mapped))
        return key;
    return mapped;
}

Controls::CornerRadius OcrWindow::ResRadius(const QString& key) const
{
    return Themes::ThemeResolver::Instance().ResolveCornerRadius(this, key).value_or(Controls::CornerRadius());
}

// ---- flyout

OcrWindow::StyledFlyout::StyledFlyout(QWidget* parent)
    : AnchoredPopup(parent)
{
    Presenter()->SetLightDismiss(true);
    // The content reaches the window's styles and resources once it stands in the popup's window.
    connect(this, &AnchoredPopup::Opened, this, [this] {
        if (QWidget* host = Host())
            StyleClasses::RestyleDescendants(host);
    });
    connect(this, &AnchoredPopup::Closed, this, &QObject::deleteLater);
}

Controls::FlyoutPresenter* OcrWindow::StyledFlyout::Surface()
{
    if (m_presenter == nullptr) {
        m_presenter = new Controls::FlyoutPresenter;
        SetContent(m_presenter);
        if (ConfigurePresenter)
            ConfigurePresenter(m_presenter);
    }
    return m_presenter;
}

void OcrWindow::StyledFlyout::OpenBelow(QWidget* target, QPointF offset)
{
    SetPlacementTarget(target);
    SetOffsets(offset.x() - FramePadding, offset.y() - FramePadding);
    Open();
}

// ---- wiring

// The merged box's tunnelling handlers: its events before the box handles them.
class OcrWindow::MergedBoxEvents final : public QObject
{
public:
    explicit MergedBoxEvents(OcrWindow* window)
        : QObject(window)
        , m_window(window)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        OcrWindow& w = *m_window;
        if (watched == w.TxtContentHost) {
            if (event->type() == QEvent::Resize)
                w.OnTxtContentHostSizeChanged();
            return false;
        }
        if (watched == w.TxtAllLines->viewport()) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
                return w.OnMergedBoxTunnelPointer(static_cast<QMouseEvent*>(event));
            default:
                return false;
            }
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            return w.OnMergedBoxKeyDown(static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            w.OnMergedBoxTunnelKeyUp();
            return false;
        case QEvent::FocusOut:
            w.OnMergedBoxLostFocus();
            return false;
        default:
            return false;
        }
    }

private:
    OcrWindow* m_window;
};

void OcrWindow::SetUpTextTools()
{
    m_growMenuClosedAtUtc = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    auto* events = new MergedBoxEvents(this);
    m_mergedBoxEvents = events;
    TxtAllLines->installEventFilter(events);
    TxtAllLines->viewport()->installEventFilter(events);
    TxtContentHost->installEventFilter(events);
    connect(TxtAllLines, &QPlainTextEdit::selectionChanged, this, &OcrWindow::OnMergedBoxSelectionChanged);
    connect(TxtAllLines, &QPlainTextEdit::cursorPositionChanged, this, &OcrWindow::OnMergedBoxSelectionChanged);

    // Beside the menu, so that it can stick out of the menu's edge.
    GrowMenuStem->setParent(GrowMenuHost->parentWidget());
    GrowMenuStem->hide();
    ApplyGrowMenuTransform();

    const QList<StyledButton*> toolButtons = ToolbarTextTools->findChildren<StyledButton*>();
    QList<StyledButton*> iconButtons;
    for (StyledButton* button : toolButtons) {
        if (StyleClasses::Has(button, QStringLiteral("toolIcon")))
            iconButtons.append(button);
    }
    if (iconButtons.size() == 3) {
        connect(iconButtons.at(0), &QAbstractButton::clicked, this, &OcrWindow::OnTtCutClick);
        connect(iconButtons.at(1), &QAbstractButton::clicked, this, &OcrWindow::OnTtCopyClick);
        connect(iconButtons.at(2), &QAbstractButton::clicked, this, &OcrWindow::OnTtPasteClick);
    }
    connect(BtnTtClear, &QAbstractButton::clicked, this, &OcrWindow::OnTtClearMenuClick);
    connect(BtnTtProof, &QAbstractButton::clicked, this, &OcrWindow::OnTtProofMenuClick);

    m_mergedBoxMenu = qobject_cast<QMenu*>(MnuCtxClear->parentWidget());
    if (m_mergedBoxMenu != nullptr) {
        for (QAction* action : m_mergedBoxMenu->actions()) {
            if (action->text() == u"全选"_qs)
                connect(action, &QAction::triggered, this, &OcrWindow::OnSelectAllTextClick);
            else if (action->text() == u"复制"_qs)
                connect(action, &QAction::triggered, this, &OcrWindow::OnTtCopyClick);
            else if (action->text() == u"粘贴"_qs)
                connect(action, &QAction::triggered, this, &OcrWindow::OnTtPasteClick);
        }
        connect(m_mergedBoxMenu, &QMenu::aboutToHide, this, &OcrWindow::OnMergedBoxContextMenuClosed);
    }
    BuildContextMenuOps();
}

void OcrWindow::SetSelectionBrush(const QString& key)
{
    QPalette palette = TxtAllLines->palette();
    const QBrush brush = ResBrush(key);
    palette.setBrush(QPalette::Active, QPalette::Highlight, brush);
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, brush);
    TxtAllLines->setPalette(palette);
}

// ---- applying an operation

void OcrWindow::ApplyTextOp(const Core::TextOp& op, const QString& name)
{
    if (!m_mergedView || !op)
        return;
    if (m_initialViewShown) {
        ShowToast(u"初始结果为只读，切回「修改」可处理"_qs);
        return;
    }
    const QString text = TxtAllLines->toPlainText();
    const QTextCursor live = TxtAllLines->textCursor();
    int start = live.selectionStart();
    int length = live.selectionEnd() - live.selectionStart();
    if (length == 0 && m_savedSelectionLength > 0 && !text.isEmpty()) {
        // The text may have shrunk since the range was saved.
        length = std::min<int>(m_savedSelectionLength, text.size());
        start = std::min<int>(m_savedSelectionStart, std::max<int>(0, text.size() - length));
    }
    if (length == 0 || text.isEmpty()) {
        ShowToast(u"请先选中文本"_qs);
        return;
    }
    const Core::TextOpResult result = op(text.mid(start, length));
    if (result.Count() == 0) {
        ShowToast(u"未发现可处理的「"_qs + name + u"」内容"_qs);
        return;
    }
    QTextCursor replace(TxtAllLines->document());
    replace.setPosition(start);
    replace.setPosition(start + length, QTextCursor::KeepAnchor);
    replace.insertText(result.Text());
    SetMergedSelection(start, static_cast<int>(result.Text().size()));
    TxtAllLines->setFocus(Qt::OtherFocusReason);
    m_mergedBoxLeftDown = false;
    ScheduleTextToolbarUpdate();
    ShowToast(name + u" · "_qs + QString::number(result.Count()) + u" 处"_qs);
}

void OcrWindow::SetMergedSelection(int start, int length)
{
    QTextCursor cursor = TxtAllLines->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    TxtAllLines->setTextCursor(cursor);
}

// ---- floating tool bar

bool OcrWindow::IsTextToolbarShown() const
{
    return IsShown(ToolbarTextTools);
}

void OcrWindow::HideTextToolbar()
{
    SetShown(ToolbarTextTools, false);
}

void OcrWindow::ShowTextToolbar()
{
    SetShown(ToolbarTextTools, true);
    ToolbarTextTools->raise();
    GrowMenuHost->raise();
    GrowMenuStem->raise();
}

void OcrWindow::ScheduleTextToolbarUpdate()
{
    if (!m_mergedView || m_textToolbarUpdatePosted || m_mergedBoxLeftDown)
        return;
    m_textToolbarUpdatePosted = true;
    UiDispatcher::Post(UiDispatcher::Priority::Background, [self = QPointer<OcrWindow>(this)] {
        if (!self)
            return;
        self->m_textToolbarUpdatePosted = false;
        self->UpdateTextToolbarPosition();
    });
}

void OcrWindow::UpdateTextToolbarPosition()
{
    const QTextCursor cursor = TxtAllLines->textCursor();
    const int length = cursor.selectionEnd() - cursor.selectionStart();
    if (length == 0 || TxtAllLines->document()->isEmpty()) {
        if (!m_keepTextToolbar)
            HideTextToolbar();
        return;
    }
    const QList<QRectF> rects = SelectionRects(TxtAllLines, cursor.selectionStart(), length);
    if (rects.isEmpty()) {
        if (!m_keepTextToolbar)
            HideTextToolbar();
        return;
    }
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::lowest();
    for (const QRectF& rect : rects) {
        left = std::min(left, rect.left());
        right = std::max(right, rect.right());
        bottom = std::max(bottom, rect.bottom());
    }
    const QPointF anchor =
        QPointF(TxtAllLines->viewport()->mapTo(TxtContentHost, QPoint(0, 0))) + QPointF((left + right) / 2, bottom);
    const QSize size = Controls::LayoutMetrics::MeasureNow(ToolbarTextTools);
    if (size.width() <= 0 || size.height() <= 0)
        return;
    const double hostWidth = TxtContentHost->width();
    const double hostHeight = TxtContentHost->height();
    const double x = std::clamp(anchor.x() - size.width() / 2.0, 4.0, std::max(4.0, hostWidth - size.width() - 4));
    const double y = std::min(anchor.y() + 8, std::max(2.0, hostHeight - size.height() - 4));
    ToolbarTextTools->setGeometry(QRect(QPoint(qRound(x), qRound(y)), size));
    ShowTextToolbar();
}

bool OcrWindow::AnyTextFlyoutOpen() const
{
    return m_growMenuOpen || MnuCtxClear->isVisible() || MnuCtxProof->isVisible() ||
           (m_mergedBoxMenu != nullptr && m_mergedBoxMenu->isVisible());
}

void OcrWindow::OnMergedBoxSelectionChanged()
{
    if (m_mergedView)
        ScheduleTextToolbarUpdate();
    else
        HideTextToolbar();
}

bool OcrWindow::OnMergedBoxTunnelPointer(QMouseEvent* event)
{
    if (!m_mergedView)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        if (event->button() == Qt::RightButton) {
            m_keepTextToolbar = true;
            SnapshotMergedSelection();
        } else if (event->button() == Qt::LeftButton) {
            m_mergedBoxLeftDown = true;
            m_keepTextToolbar = false;
            HideTextToolbar();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_mergedBoxLeftDown = false;
        ScheduleTextToolbarUpdate();
    }
    return false;
}

void OcrWindow::OnMergedBoxTunnelKeyUp()
{
    if (!m_mergedBoxLeftDown)
        ScheduleTextToolbarUpdate();
}

void OcrWindow::OnTxtContentHostSizeChanged()
{
    if (m_growMenuOpen)
        UpdateGrowMenuPosition();
    else if (IsTextToolbarShown())
        ScheduleTextToolbarUpdate();
}

bool OcrWindow::OnMergedBoxKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    if (m_growMenuOpen) {
        CloseGrowMenu();
        return true;
    }
    HideTextToolbar();
    return false;
}

void OcrWindow::OnMergedBoxLostFocus()
{
    UiDispatcher::Post(UiDispatcher::Priority::Input, [self = QPointer<OcrWindow>(this)] {
        if (!self || self->m_keepTextToolbar || self->AnyTextFlyoutOpen())
            return;
        QWidget* toolbar = self->ToolbarTextTools;
        const bool pointerOnToolbar =
            toolbar->underMouse() || toolbar->rect().contains(toolbar->mapFromGlobal(QCursor::pos()));
        if (self->IsTextToolbarShown() && pointerOnToolbar)
            return;
        if (self->m_growMenuClosedAtUtc.msecsTo(CurrentEnvironment().UtcNow()) < 450)
            return;
        self->HideTextToolbar();
    });
}

void OcrWindow::OnMergedBoxContextMenuClosed()
{
    m_keepTextToolbar = false;
    m_growMenuClosedAtUtc = CurrentEnvironment().UtcNow();
    RestoreMergedSelectionAfterMenu();
}

// ---- keeping the selection

void OcrWindow::SnapshotMergedSelection()
{
    const QTextCursor cursor = TxtAllLines->textCursor();
    m_savedSelectionStart = cursor.selectionStart();
    m_savedSelectionLength = cursor.selectionEnd() - cursor.selectionStart();
}

void OcrWindow::RestoreMergedSelectionAfterMenu()
{
    if (!m_mergedView)
        return;
    const QTextCursor cursor = TxtAllLines->textCursor();
    int start = cursor.selectionStart();
    int length = cursor.selectionEnd() - cursor.selectionStart();
    if (length == 0 && m_savedSelectionLength > 0) {
        const int size = TxtAllLines->document()->characterCount() - 1;
        length = std::min(m_savedSelectionLength, size);
        start = std::min(m_savedSelectionStart, std::max(0, size - length));
    }
    m_savedSelectionLength = 0;
    if (length <= 0) {
        HideTextToolbar();
        return;
    }
    TxtAllLines->setFocus(Qt::OtherFocusReason);
    SetMergedSelection(start, length);
}

// ---- plain editing

void OcrWindow::OnTtCutClick()
{
    TxtAllLines->cut();
}

void OcrWindow::OnTtCopyClick()
{
    TxtAllLines->copy();
}

void OcrWindow::OnTtPasteClick()
{
    TxtAllLines->paste();
}

void OcrWindow::OnSelectAllTextClick()
{
    TxtAllLines->setFocus(Qt::OtherFocusReason);
    TxtAllLines->selectAll();
}

// ---- grow menus

void OcrWindow::OnTtClearMenuClick()
{
    if (m_growMenuOpen && m_growMenuAnchor == BtnTtClear)
        CloseGrowMenu();
    else
        OpenGrowMenu(BtnTtClear, true);
}

void OcrWindow::OnTtProofMenuClick()
{
    if (m_growMenuOpen && m_growMenuAnchor == BtnTtProof)
        CloseGrowMenu();
    else
        OpenGrowMenu(BtnTtProof, false);
}

void OcrWindow::OpenGrowMenu(StyledButton* button, bool isClear)
{
    if (!m_mergedView)
        return;
    CloseGrowMenuCore();
    m_growMenuAnchor = button;
    m_keepTextToolbar = true;
    SnapshotMergedSelection();
    BuildGrowMenuContent(isClear);
    GrowMenuScroll->horizontalScrollBar()->setValue(0);
    GrowMenuScroll->verticalScrollBar()->setValue(0);
    UpdateGrowMenuPosition();
    // Starts towards the tool bar, then settles in place.
    m_growMenuTranslateY = m_growMenuAbove ? 8 : -8;
    SetShown(GrowMenuHost, true);
    GrowMenuHost->raise();
    GrowMenuStem->show();
    GrowMenuStem->raise();
    m_growMenuScale = 1;
    m_growMenuTranslateY = 0;
    ApplyGrowMenuTransform();
    StyleClasses::Set(button, ActiveClass);
    SetSelectionBrush(QStringLiteral("OztOcrSelectionMutedBrush"));
    m_growMenuOpen = true;
    LogGrowCaret(u"打开后即时"_qs);
    LogGrowCaretDelayed(u"打开后稳定"_qs, 350);
}

void OcrWindow::CloseGrowMenu()
{
    if (!m_growMenuOpen)
        return;
    CloseGrowMenuCore();
    SetSelectionBrush(QStringLiteral("OztOcrSelectionBrush"));
    m_keepTextToolbar = false;
    m_growMenuClosedAtUtc = CurrentEnvironment().UtcNow();
    RestoreMergedSelectionAfterMenu();
}

void OcrWindow::CloseGrowMenuCore()
{
    m_growMenuOpen = false;
    LogGrowCaret(u"关闭时"_qs);
    LogGrowCaretDelayed(u"关闭后稳定"_qs, 350);
    SetShown(GrowMenuHost, false);
    GrowMenuStem->hide();
    m_growMenuScale = 0.88;
    m_growMenuTranslateY = m_growMenuAbove ? 8 : -8;
    ApplyGrowMenuTransform();
    if (m_growMenuAnchor)
        StyleClasses::Set(m_growMenuAnchor, ActiveClass, false);
    m_growMenuAnchor = nullptr;
    m_growChipRows.clear();
    // Later: the press or click that closes the menu may come from one of them.
    for (QWidget* child : GrowMenuBody->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        GrowMenuBody->layout()->removeWidget(child);
        child->hide();
        child->deleteLater();
    }
}

void OcrWindow::ApplyGrowMenuTransform()
{
    m_growMenuTransform =
        QTransform::fromScale(m_growMenuScale, m_growMenuScale) * QTransform::fromTranslate(0, m_growMenuTranslateY);
    GrowMenuHost->setProperty("RenderTransform", m_growMenuTransform);
    GrowMenuHost->setProperty("RenderTransformOrigin", m_growMenuOrigin);
}

QList<QWidget*> OcrWindow::GrowChipPanels() const
{
    QList<QWidget*> panels;
    for (const GrowChipRow& row : m_growChipRows)
        panels.append(row.ChipPanel);
    return panels;
}

void OcrWindow::OnGrowMenuGlobalPointerPressed(QWidget* target)
{
    if (!m_growMenuOpen || target == nullptr)
        return;
    const auto inside = [target](const QWidget* area) {
        return area != nullptr && (target == area || area->isAncestorOf(target));
    };
    if (!inside(GrowMenuHost) && !inside(GrowMenuStem) && !inside(m_growMenuAnchor))
        CloseGrowMenu();
}

void OcrWindow::BuildGrowMenuContent(bool isClear)
{
    m_growChipRows.clear();
    auto* body = static_cast<QVBoxLayout*>(GrowMenuBody->layout());
    const QList<TextOpMeta>& table = isClear ? ClearOps() : ProofOps();
    for (const TextOpMeta& entry : table) {
        if (!isClear && entry.Label == u"统一引号"_qs) {
            auto* separator = new ContinuousBorder;
            separator->setObjectName(QStringLiteral("GrowMenuSeparator"));
            separator->setFixedHeight(1);
            separator->SetBackgroundResource(QStringLiteral("OztMenuSeparatorBrush"));
            separator->setContentsMargins(8, 4, 8, 4);
            auto* spaced = new QWidget;
            auto* spacing = new QVBoxLayout(spaced);
            spacing->setContentsMargins(8, 4, 8, 4);
            spacing->addWidget(separator);
            body->addWidget(spaced);
            spaced->show();
        }
        auto* row = new PressableBorder;
        StyleClasses::Set(row, QStringLiteral("ocrGrowItem"));
        row->setToolTip(entry.Hint);
        auto* grid = new QWidget;
        auto* columns = new QGridLayout(grid);
        columns->setContentsMargins(0, 0, 0, 0);
        auto* label = new TextBlock(entry.Label);
        StyleClasses::Set(label, QStringLiteral("ocrGrowText"));
        columns->addWidget(label, 0, 0);
        columns->setColumnStretch(0, 1);
        row->SetChild(grid);

        if (entry.DirectOp) {
            row->Pressed = [this, op = entry.DirectOp, name = entry.Label] {
                ApplyTextOp(op, name);
                CloseGrowMenu();
            };
            body->addWidget(row);
            row->show();
            continue;
        }
        auto* chevron = new QWidget;
        chevron->setFixedSize(16, 16);
        auto* chevronPath = new StyledPath;
        StyleClasses::Set(chevronPath, QStringLiteral("icon"));
        chevronPath->SetData(ChevronPath);
        chevronPath->SetStretch(StyledPath::Stretch::None);
        auto* chevronLayout = new QHBoxLayout(chevron);
        chevronLayout->setContentsMargins(0, 0, 0, 0);
        chevronLayout->addWidget(chevronPath);
        // Turned about its centre when its entry is expanded.
        chevron->setProperty("RenderTransformOrigin", QPointF(0.5, 0.5));
        columns->addWidget(chevron, 0, 1, Qt::AlignVCenter);

        auto* chips = new QWidget;
        auto* chipStack = new QVBoxLayout(chips);
        chipStack->setContentsMargins(12, 0, 0, 4);
        chipStack->setSpacing(0);
        for (const StyleOp& style : entry.Styles) {
            auto* chip = new StyledButton(QStringLiteral("Button"), nullptr);
            StyleClasses::Set(chip, QStringLiteral("tool"));
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setMinimumHeight(0);
            auto* chipText = new TextBlock(style.Label);
            StyleClasses::Set(chipText, QStringLiteral("ocrGrowText"));
            auto* chipContent = new QWidget;
            auto* chipRow = new QHBoxLayout(chipContent);
            chipRow->setContentsMargins(12, 8, 12, 8);
            chipRow->addWidget(chipText);
            chipRow->addStretch(1);
            chip->SetContent(chipContent);
            connect(chip, &QAbstractButton::clicked, this, [this, op = style.Op, name = style.Name] {
                ApplyTextOp(op, name);
                CloseGrowMenu();
            });
            chipStack->addWidget(chip);
        }
        chips->hide();
        row->Pressed = [this, chips, chevron] { ToggleGrowChips(chips, chevron); };
        m_growChipRows.append({row, chips, chevron});
        body->addWidget(row);
        body->addWidget(chips);
        row->show();
    }
    StyleClasses::RestyleDescendants(GrowMenuBody);
}

void OcrWindow::ToggleGrowChips(QWidget* chipPanel, QWidget* chevronPanel)
{
    const bool wasOpen = chipPanel->isVisibleTo(GrowMenuBody);
    const auto turn = [](QWidget* chevron, bool turned) {
        chevron->setProperty("RenderTransform", turned ? QVariant(QTransform().rotate(180)) : QVariant());
        if (auto* path = chevron->findChild<StyledPath*>())
            path->SetData(turned ? TurnedChevronPath : ChevronPath);
    };
    for (const GrowChipRow& row : m_growChipRows) {
        row.ChipPanel->hide();
        turn(row.ChevronPanel, false);
    }
    if (!wasOpen) {
        chipPanel->show();
        turn(chevronPanel, true);
    }
    UpdateGrowMenuPosition();
}

QSize OcrWindow::MeasureGrowMenu(int maxScrollHeight) const
{
    // The scroll area keeps the size hint of its first content; its list is measured instead.
    const QSize list = Controls::LayoutMetrics::MeasureNow(GrowMenuBody);
    const QMargins frame = GrowMenuHost->contentsMargins();
    const int frameWidth = 2 * GrowMenuScroll->frameWidth() + frame.left() + frame.right();
    const int frameHeight = 2 * GrowMenuScroll->frameWidth() + frame.top() + frame.bottom();
    if (list.height() <= maxScrollHeight)
        return {list.width() + frameWidth, list.height() + frameHeight};
    const int scrollBar = GrowMenuScroll->verticalScrollBar()->sizeHint().width();
    return {list.width() + scrollBar + frameWidth, maxScrollHeight + frameHeight};
}

void OcrWindow::UpdateGrowMenuPosition()
{
    if (!m_growMenuAnchor)
        return;
    GrowMenuScroll->setMaximumHeight(QWIDGETSIZE_MAX);
    QSize measured = MeasureGrowMenu(QWIDGETSIZE_MAX);
    int menuW = std::max(1, measured.width());
    int menuH = measured.height();

    const QPoint tb = ToolbarTextTools->mapTo(TxtContentHost, QPoint(0, 0));
    const QPoint btn = m_growMenuAnchor->mapTo(TxtContentHost, QPoint(0, 0));
    const int hostW = TxtContentHost->width();
    const int hostH = TxtContentHost->height();
    const int tbBottom = tb.y() + ToolbarTextTools->height();

    const int spaceBelow = std::max(0, hostH - tbBottom - 7 - 6);
    const int spaceAbove = std::max(0, tb.y() - 7 - 6);
    m_growMenuAbove = menuH > spaceBelow && spaceAbove > spaceBelow;
    const int avail = m_growMenuAbove ? spaceAbove : spaceBelow;
    if (menuH > avail && avail > 0) {
        const int scrollHeight = std::max(60, avail - 16);
        GrowMenuScroll->setMaximumHeight(scrollHeight);
        measured = MeasureGrowMenu(scrollHeight);
        menuW = std::max(1, measured.width());
        menuH = measured.height();
    }
    const int left = std::clamp(btn.x(), 6, std::max(6, hostW - menuW - 6));
    int top = 0;
    if (m_growMenuAbove) {
        top = std::max(6, tb.y() - 7 - menuH);
    } else {
        top = tbBottom + 7;
        if (top + menuH > hostH - 6)
            top = std::max(6, hostH - menuH - 6);
    }
    GrowMenuHost->setGeometry(left, top, menuW, menuH);

    const double stemX = btn.x() + m_growMenuAnchor->width() / 2.0 - left;
    const QMarginsF border(1, 1, 1, 1);
    const double stemLeft = std::clamp(stemX - border.left() - GrowStemBox / 2, 6.0,
                                       std::max(6.0, menuW - border.left() - border.right() - GrowStemBox - 6));
    const double originX = std::clamp(stemX / menuW, 0.05, 0.95);
    // The box's place inside the menu's border, 6 px out over its edge.
    QPointF box(left + border.left() + stemLeft, 0);
    if (m_growMenuAbove) {
        GrowMenuStem->SetBorderThickness(QMarginsF(0, 0, 1, 1));
        GrowMenuStem->setProperty("Margin", QVariant::fromValue(QMarginsF(stemLeft, 0, 0, -6)));
        box.setY(top + menuH - border.bottom() + 6 - GrowStemBox);
        m_growMenuOrigin = QPointF(originX, 1);
    } else {
        GrowMenuStem->SetBorderThickness(QMarginsF(1, 1, 0, 0));
        GrowMenuStem->setProperty("Margin", QVariant::fromValue(QMarginsF(stemLeft, -6, 0, 0)));
        box.setY(top + border.top() - 6);
        m_growMenuOrigin = QPointF(originX, 0);
    }
    const QPointF centre = box + QPointF(GrowStemBox / 2, GrowStemBox / 2);
    GrowMenuStem->move((centre - QPointF(GrowStemSpan / 2.0, GrowStemSpan / 2.0)).toPoint());
    GrowMenuStem->raise();
    ApplyGrowMenuTransform();
}

// ---- context menu

void OcrWindow::BuildContextMenuOps()
{
    const auto fill = [this](QMenu* menu, const QList<TextOpMeta>& table) {
        menu->clear();
        menu->setMinimumWidth(250);
        for (const TextOpMeta& entry : table)
            BuildContextOpItem(menu, entry);
    };
    fill(MnuCtxClear, ClearOps());
    fill(MnuCtxProof, ProofOps());
}

Themes::MenuItemHint OcrWindow::BuildOpEntryHeader(const TextOpMeta& entry) const
{
    Themes::MenuItemHint header;
    header.Text = entry.Hint;
    header.HeaderFont = font();
    header.HeaderFont.setPointSizeF(12.5 * 72.0 / qMax(1, logicalDpiY()));
    header.HeaderFont.setWeight(QFont::DemiBold);
    header.HeaderBrushKey = ResBrushKey(u"OcrTextPrimaryBrush"_qs);
    header.HintFont = font();
    header.HintFont.setFamilies({u"Consolas"_qs, u"Microsoft YaHei UI"_qs});
    header.HintFont.setPointSizeF(10.5 * 72.0 / qMax(1, logicalDpiY()));
    header.HintBrushKey = ResBrushKey(u"OcrTextMutedBrush"_qs);
    return header;
}

QAction* OcrWindow::BuildContextOpItem(QMenu* menu, const TextOpMeta& entry)
{
    const QIcon icon = OcrIconGeometry::CreateIcon(entry.Icon, OcrIconGeometry::MenuIconClass,
                                                   ResBrush(u"OcrTextSecondaryBrush"_qs).color());
    if (entry.DirectOp) {
        QAction* action = menu->addAction(icon, entry.Label);
        Themes::MenuItemHint::Attach(*action, BuildOpEntryHeader(entry));
        connect(action, &QAction::triggered, this,
                [this, op = entry.DirectOp, name = entry.Label] { ApplyTextOp(op, name); });
        return action;
    }
    QMenu* variants = menu->addMenu(icon, entry.Label);
    variants->setMinimumWidth(250);
    Themes::MenuItemHint::Attach(*variants->menuAction(), BuildOpEntryHeader(entry));
    for (const StyleOp& style : entry.Styles) {
        QAction* action = variants->addAction(style.Name + u"（"_qs + style.Label + u"）"_qs);
        connect(action, &QAction::triggered, this, [this, op = style.Op, name = style.Name] { ApplyTextOp(op, name); });
    }
    return variants->menuAction();
}

// ---- diagnostics

void OcrWindow::LogGrowCaret(const QString& tag)
{
    try {
        const QRect bar = ToolbarTextTools->geometry();
        AppLogger::Write(u"INFO"_qs, u"[Caret-"_qs + tag + u"] 运行目录="_qs + QCoreApplication::applicationDirPath() +
                                         u" 工具栏=("_qs + Whole(bar.x()) + u',' + Whole(bar.y()) + u' ' +
                                         Whole(bar.width()) + u'x' + Whole(bar.height()) + u')');
        LogOneCaret(u"清除"_qs, TxtGrowCaretClear, BtnTtClear);
        LogOneCaret(u"校对"_qs, TxtGrowCaretProof, BtnTtProof);
    } catch (const std::exception& exception) {
        AppLogger::Write(u"ERROR"_qs, u"[Caret-"_qs + tag + u"] 记录失败: "_qs + QString::fromUtf8(exception.what()));
    }
}

void OcrWindow::LogGrowCaretDelayed(const QString& tag, int milliseconds)
{
    UiDispatcher::Post(UiDispatcher::Priority::Background, [self = QPointer<OcrWindow>(this), tag, milliseconds] {
        if (!self)
            return;
        CurrentEnvironment().Delay(milliseconds, self, [self, tag] {
            if (self)
                self->LogGrowCaret(tag);
        });
    });
}

void OcrWindow::LogOneCaret(const QString& name, QWidget* chevronPanel, StyledButton* button)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QRectF bounds = chevronPanel->geometry();
    const QPointF origin = chevronPanel->property("RenderTransformOrigin").toPointF();
    const QVariant transform = chevronPanel->property("RenderTransform");
    QString transformText = u"null"_qs;
    if (transform.canConvert<QTransform>()) {
        const QTransform matrix = transform.value<QTransform>();
        transformText = u"Rotate("_qs + Whole(qRadiansToDegrees(std::atan2(matrix.m12(), matrix.m11()))) + u')';
    }
    QRectF pathBounds(nan, nan, nan, nan);
    if (const auto* path = chevronPanel->findChild<StyledPath*>())
        pathBounds = path->geometry();
    QPointF relative(nan, nan);
    if (button->isAncestorOf(chevronPanel))
        relative = chevronPanel->mapTo(button, QPoint(0, 0));
    AppLogger::Write(
        u"INFO"_qs,
        u"[Caret-"_qs + name + u"] active="_qs + (StyleClasses::Has(button, ActiveClass) ? u"True"_qs : u"False"_qs) +
            u" panel布局=("_qs + Rect1(bounds) + u") 渲染推算=("_qs + Rect1(ComputeRenderedBounds(chevronPanel)) +
            u") 原点=("_qs + QString::number(origin.x(), 'f', 2) + u',' + QString::number(origin.y(), 'f', 2) +
            u" RelativeToBoundingBox) 变换="_qs + transformText + u" path几何=("_qs + Rect1(pathBounds) +
            u") 相对按钮=("_qs + OneDecimal(relative.x()) + u',' + OneDecimal(relative.y()) + u") 按钮="_qs +
            Whole(button->width()) + u'x' + Whole(button->height()));
}

QRectF OcrWindow::ComputeRenderedBounds(const QWidget* control)
{
    const QRectF bounds = control->geometry();
    const QVariant transform = control->property("RenderTransform");
    if (!transform.canConvert<QTransform>())
        return bounds;
    const QTransform matrix = transform.value<QTransform>();
    const QPointF relative = control->property("RenderTransformOrigin").toPointF();
    const QPointF origin(bounds.left() + relative.x() * bounds.width(), bounds.top() + relative.y() * bounds.height());
    QPolygonF corners;
    for (const QPointF& corner : {bounds.topLeft(), bounds.topRight(), bounds.bottomRight(), bounds.bottomLeft()})
        corners.append(origin + matrix.map(corner - origin));
    return corners.boundingRect();
}

} // namespace Ostrane::Windows
