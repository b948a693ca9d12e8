#include "windows/sticker/StickerTextDecorations.h"

#include "base/logging/AppLogger.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "platform/messaging/UiDispatcher.h"
#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerContentView.h"
#include "windows/sticker/StickerFloatPlacement.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerSharedText.h"
#include "windows/sticker/StickerTextBlock.h"
#include "windows/sticker/StickerTextRanges.h"
#include "windows/sticker/StickerTextSelectionController.h"
#include "windows/sticker/StickerTranslateDot.h"
#include "windows/sticker/StickerTranslationBubble.h"
#include "windows/sticker/StickerWindow.h"
#include "windows/sticker/TextDecorLayer.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace Ostrane::Windows {

using Core::AppLogger;
using Platform::UiDispatcher;

namespace {

void PaintTransUnderline(QPainter& painter, const QRectF& rect, const QWidget* from)
{
    if (rect.width() <= 0)
        return;
    QPen pen(StickerThemeColour(from, u"OztAccentColor"_qs, QColor(0x79, 0x7E, 0xFE)), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double y = rect.top() + rect.height() - 1;
    painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

QPointF RootOrigin()
{
    return QPointF(StickerContentView::RootMargin, StickerContentView::RootMargin);
}

} // namespace

StickerTextDecorations::StickerTextDecorations(StickerWindow& sticker, StickerTextSelectionController& selection)
    : QObject(&sticker)
    , m_sticker(sticker)
    , m_selection(selection)
    , m_decor(new TextDecorLayer(&sticker))
    , m_marks(new StickerTranslationMarks([&sticker] { return sticker.IsClosingOrClosed(); }, this))
    , m_bubble(new StickerTranslationBubble(&sticker, RootOrigin()))
{
    m_decor->SetPainter([this](QPainter& painter) { PaintDecor(painter); });
    QList<QWidget*> controls;
    if (sticker.TextBlock())
        controls.append(sticker.TextBlock());
    if (sticker.MarkdownViewer())
        controls.append(sticker.MarkdownViewer());
    m_decor->Follow(controls);
    if (Controls::SelectableDocumentBlock* block = sticker.TextBlock())
        connect(block->Document().documentLayout(), &QAbstractTextDocumentLayout::update, this,
                &StickerTextDecorations::ScheduleRedraw);
    if (Controls::SelectableMarkdownTextBlock* viewer = sticker.MarkdownViewer())
        connect(viewer, &Controls::SelectableMarkdownTextBlock::BlocksChanged, this,
                &StickerTextDecorations::ScheduleRedraw);
    sticker.installEventFilter(this);
    connect(m_marks, &StickerTranslationMarks::MarkChanged, this, &StickerTextDecorations::OnMarkChanged);
    connect(m_bubble, &StickerTranslationBubble::CloseRequested, this, &StickerTextDecorations::OnBubbleCloseClick);
}

StickerTextDecorations::~StickerTextDecorations()
{
    // Its widgets live on the sticker but draw and act for this object.
    m_marks->DisposeTranslateMarks();
    for (const QPointer<StickerTranslateDot>& dot : std::as_const(m_dots))
        delete dot.data();
    delete m_bubble;
    delete m_decor;
}

void StickerTextDecorations::SetClock(std::shared_ptr<OverlayClock> clock)
{
    m_bubble->SetClock(std::move(clock));
}

StickerTranslateDot* StickerTextDecorations::DotOf(const StickerTransMark* mark) const
{
    return m_dots.value(mark);
}

StickerTextDecorations::MarkPtr StickerTextDecorations::Find(const StickerTransMark* mark) const
{
    for (const MarkPtr& candidate : m_marks->TransMarks()) {
        if (candidate.get() == mark)
            return candidate;
    }
    return nullptr;
}

QSizeF StickerTextDecorations::RootSize() const
{
    const double margin = StickerContentView::RootMargin;
    return QSizeF(std::max(0.0, m_sticker.width() - 2 * margin), std::max(0.0, m_sticker.height() - 2 * margin));
}

bool StickerTextDecorations::ApplyBlockMarks(const QString& kind, const QList<StickerSelRange>& ranges)
{
    const StickerTextRanges blocks(m_sticker);
    QList<StickerSelRange> current;
    for (const StickerSelRange& range : ranges) {
        // Marks are taken against the block's text as it stands now.
        if (const std::optional<StickerTextBlockRef> block = blocks.GetBlockByIndex(range.BlockIndex))
            current.append({block->PlainText, range.BlockIndex, range.Start, range.Length});
    }
    if (current.isEmpty())
        return false;
    m_selection.Marks().ApplyBlockMarks(kind, current);
    RedrawTextDecorations();
    m_selection.RefreshTextSnapshot();
    m_selection.RefreshClearMarksMenuItem();
    return true;
}

StickerTextDecorations::MarkPtr StickerTextDecorations::TranslateSelection(const QList<int>& orderedWords,
                                                                           const QList<StickerSelRange>& ranges,
                                                                           const QString& sourceText,
                                                                           const Core::TranslationConfig& config)
{
    MarkPtr mark;
    if (!orderedWords.isEmpty()) {
        mark = StickerTranslationMarks::BuildWordMark(orderedWords, m_selection.Words(), sourceText);
    } else {
        const StickerTextRanges blocks(m_sticker);
        QList<StickerSelRange> current;
        for (const StickerSelRange& range : ranges) {
            if (const std::optional<StickerTextBlockRef> block = blocks.GetBlockByIndex(range.BlockIndex))
                current.append({block->PlainText, range.BlockIndex, range.Start, range.Length});
        }
        mark = StickerTranslationMarks::BuildBlockMark(current, sourceText);
    }
    if (!mark)
        return nullptr;
    if (const MarkPtr same = m_marks->FindSameTransMark(*mark))
        RemoveTranslateMark(same);
    m_marks->Append(mark);
    RedrawTextDecorations();
    if (!mark->WordIndices)
        m_selection.RefreshTextSnapshot();
    m_selection.RetainWordMarkLayer();
    AppLogger::Info(QStringLiteral("[划词翻译] 落一条持久标记（") + QString::number(mark->SourceText.size()) +
                    QStringLiteral(" 字），累计 ") + QString::number(m_marks->TransMarks().size()) +
                    QStringLiteral(" 条"));
    if (StickerTranslateDot* dot = DotOf(mark.get()); dot && dot->isVisibleTo(&m_sticker))
        m_bubble->ShowTranslateBubble(mark, RootSize());
    m_marks->RunSelectionTranslationAsync(mark, config);
    return mark;
}

void StickerTextDecorations::RemoveTranslateMark(const MarkPtr& removed)
{
    // A copy: the caller may hand in the bubble's own reference.
    const MarkPtr mark = removed;
    if (!mark)
        return;
    m_marks->Remove(mark);
    if (QPointer<StickerTranslateDot> dot = m_dots.take(mark.get()))
        delete dot.data();
    if (m_bubble->BubbleMark() == mark)
        HideTranslateBubble();
    RedrawTextDecorations();
    if (!mark->WordIndices)
        m_selection.RefreshTextSnapshot();
    m_selection.RetainWordMarkLayer();
}

void StickerTextDecorations::DropWordTransMarksForNewPicture()
{
    const QList<MarkPtr> words = m_marks->TakeWordTransMarks();
    for (const MarkPtr& mark : words) {
        if (QPointer<StickerTranslateDot> dot = m_dots.take(mark.get()))
            delete dot.data();
        if (m_bubble->BubbleMark() == mark)
            HideTranslateBubble();
    }
    if (!words.isEmpty())
        RedrawTextDecorations();
}

void StickerTextDecorations::DisposeTranslateMarks()
{
    m_bubble->HideTranslateBubble();
    m_marks->DisposeTranslateMarks();
    for (const QPointer<StickerTranslateDot>& dot : std::as_const(m_dots))
        delete dot.data();
    m_dots.clear();
}

void StickerTextDecorations::HideTranslateBubble()
{
    m_bubble->HideTranslateBubble();
}

bool StickerTextDecorations::IsBubbleShown() const
{
    return m_bubble->IsBubbleShown();
}

bool StickerTextDecorations::IsInTranslateElements(const QWidget* widget) const
{
    if (!widget)
        return false;
    if (m_bubble->Contains(widget))
        return true;
    return qobject_cast<const StickerTranslateDot*>(widget) != nullptr;
}

QList<QWidget*> StickerTextDecorations::FloatWidgets() const
{
    QList<QWidget*> widgets{m_bubble, m_bubble->Caret(), m_bubble->CloseButton()};
    for (const QPointer<StickerTranslateDot>& dot : m_dots) {
        if (dot)
            widgets.append(dot);
    }
    return widgets;
}

void StickerTextDecorations::ScheduleRedraw()
{
    if (m_sticker.IsClosed() || m_redrawPosted)
        return;
    m_redrawPosted = true;
    const QPointer<StickerTextDecorations> self(this);
    UiDispatcher::Post(UiDispatcher::Priority::Background, [self] {
        if (!self)
            return;
        self->m_redrawPosted = false;
        self->RedrawTextDecorations();
    });
}

void StickerTextDecorations::RedrawTextDecorations()
{
    if (m_sticker.IsClosed())
        return;
    m_decor->update();
    m_sticker.update();
    for (QWidget* child : m_sticker.findChildren<StickerContentView*>())
        child->update();
    RedrawTranslateMarks();
}

void StickerTextDecorations::PaintDecor(QPainter& painter)
{
    const StickerTextRanges blocks(m_sticker);
    const QColor highlight =
        StickerThemeColour(&m_sticker, u"OztMarkHlColor"_qs, QColor::fromRgba(StickerTextMarks::FallbackHighlight));
    const QColor danger =
        StickerThemeColour(&m_sticker, u"OztDangerColor"_qs, QColor::fromRgba(StickerTextMarks::FallbackDanger));
    for (const StickerSelMark& mark : m_selection.Marks().SelMarks()) {
        if (mark.WordIndices)
            continue;
        const std::optional<StickerTextBlockRef> block = blocks.GetBlockByIndex(mark.BlockIndex);
        if (!block || block->PlainText != mark.BlockText)
            continue;
        for (const QRectF& rect : blocks.GetRectsIn(*block, mark.Start, mark.Length, m_decor))
            StickerTextMarks::PaintMarkShape(painter, mark.Kind, rect, highlight, danger);
    }
    for (const MarkPtr& mark : m_marks->TransMarks()) {
        if (mark->WordIndices)
            continue;
        for (const StickerSelRange& range : mark->Ranges) {
            const std::optional<StickerTextBlockRef> block = blocks.GetBlockByIndex(range.BlockIndex);
            if (!block || block->PlainText != range.Text)
                continue;
            for (const QRectF& rect : blocks.GetRectsIn(*block, range.Start, range.Length, m_decor))
                PaintTransUnderline(painter, rect, &m_sticker);
        }
    }
}

void StickerTextDecorations::PaintWordTranslationUnderlines(QPainter& painter)
{
    StickerWordModel& words = m_selection.Words();
    for (const MarkPtr& mark : m_marks->TransMarks()) {
        if (!mark->WordIndices || !mark->WordRuns || !StickerTranslationMarks::IsWordTransMarkStillValid(*mark, words))
            continue;
        for (const QRectF& run : *mark->WordRuns)
            PaintTransUnderline(painter, words.OcrToDip(run), &m_sticker);
    }
}

void StickerTextDecorations::RedrawTranslateMarks()
{
    if (m_sticker.IsClosed())
        return;
    const StickerTextRanges blocks(m_sticker);
    const StickerLayer* canvas = m_sticker.Layer(u"StickerCanvas"_qs);
    const QPointF canvasOrigin = canvas ? canvas->Geometry.topLeft() : QPointF();
    StickerWordModel& words = m_selection.Words();
    for (const MarkPtr& mark : m_marks->TransMarks()) {
        QList<QRectF> anchors;
        if (mark->WordIndices) {
            if (!mark->WordRuns || !StickerTranslationMarks::IsWordTransMarkStillValid(*mark, words)) {
                HideDot(mark.get());
                continue;
            }
            for (const QRectF& run : *mark->WordRuns) {
                const QRectF rect = words.OcrToDip(run).translated(canvasOrigin);
                if (rect.width() > 0 && rect.height() > 0)
                    anchors.append(rect);
            }
        } else {
            for (const StickerSelRange& range : mark->Ranges) {
                const std::optional<StickerTextBlockRef> block = blocks.GetBlockByIndex(range.BlockIndex);
                if (block && block->PlainText == range.Text)
                    anchors.append(blocks.GetRectsInRoot(*block, range.Start, range.Length));
            }
        }
        PlaceTransDot(mark, anchors);
    }
}

void StickerTextDecorations::HideDot(const StickerTransMark* mark)
{
    if (StickerTranslateDot* dot = DotOf(mark))
        dot->hide();
}

void StickerTextDecorations::PlaceTransDot(const MarkPtr& mark, const QList<QRectF>& anchors)
{
    if (anchors.isEmpty()) {
        HideDot(mark.get());
        return;
    }
    StickerTranslateDot* dot = DotOf(mark.get());
    if (!dot) {
        dot = new StickerTranslateDot(mark.get(), &m_sticker);
        connect(dot, &StickerTranslateDot::Entered, this, &StickerTextDecorations::OnDotEntered);
        connect(dot, &StickerTranslateDot::Exited, m_bubble, &StickerTranslationBubble::ScheduleBubbleHide);
        m_dots.insert(mark.get(), dot);
    }
    // The right end of the selection's first line.
    const double minTop = std::min_element(anchors.cbegin(), anchors.cend(), [](const QRectF& a, const QRectF& b) {
                              return a.top() < b.top();
                          })->top();
    const QRectF* first = nullptr;
    for (const QRectF& anchor : anchors) {
        if (anchor.top() <= minTop + 0.5 && (!first || anchor.right() > first->right()))
            first = &anchor;
    }
    const QPointF at = StickerFloatPlacement::PlaceTranslateDot(*first, RootSize());
    mark->DotLeft = at.x();
    mark->DotTop = at.y();
    dot->move((at + RootOrigin()).toPoint());
    dot->show();
    dot->raise();
    if (m_bubble->BubbleMark() == mark)
        m_bubble->PositionTranslateBubble(RootSize());
}

void StickerTextDecorations::OnMarkChanged(StickerTransMark* mark)
{
    if (m_bubble->BubbleMark().get() != mark)
        return;
    m_bubble->UpdateTranslateBubbleContent();
    m_bubble->PositionTranslateBubble(RootSize());
}

void StickerTextDecorations::OnDotEntered(StickerTransMark* mark)
{
    m_bubble->StopHideTimer();
    if (const MarkPtr found = Find(mark))
        m_bubble->ShowTranslateBubble(found, RootSize());
}

void StickerTextDecorations::OnBubbleCloseClick()
{
    const MarkPtr mark = m_bubble->BubbleMark();
    RemoveTranslateMark(mark);
    AppLogger::Info(QStringLiteral("[划词翻译] 红 ✕ 清除一条，剩余 ") + QString::number(m_marks->TransMarks().size()) +
                    QStringLiteral(" 条"));
}

bool StickerTextDecorations::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_sticker && event->type() == QEvent::Resize)
        ScheduleRedraw();
    return QObject::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
