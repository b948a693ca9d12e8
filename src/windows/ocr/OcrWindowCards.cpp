// The line cards of the result window: selection, single-line and global
// editing, dragging to reorder or merge, deleting and the card menu.

#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/ListReorderBehavior.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/TextBlock.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "platform/clipboard/ClipboardService.h"
#include "platform/messaging/UiDispatcher.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineCardRows.h"
#include "windows/ocr/OcrLineItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Ostrane::Windows {

using Platform::UiDispatcher;

// ---- pure parts

QString OcrWindow::MergeTexts(const QString& first, const QString& second)
{
    QStringList kept;
    for (const QString& text : {first, second}) {
        if (!text.trimmed().isEmpty())
            kept.append(text);
    }
    return kept.join(QLatin1Char('\n'));
}

QString OcrWindow::MergeLineText(const OcrLineItem& a, const OcrLineItem& b)
{
    const bool aFirst = a.Index() <= b.Index();
    return MergeTexts(aFirst ? a.CurrentText() : b.CurrentText(), aFirst ? b.CurrentText() : a.CurrentText());
}

LineDropState OcrWindow::DropStateAt(double ratio)
{
    ratio = std::clamp(ratio, 0.0, 1.0);
    if (ratio < 0.25)
        return LineDropState::Top;
    if (ratio > 0.75)
        return LineDropState::Bottom;
    return LineDropState::Merge;
}

int OcrWindow::MoveDestination(int from, int to, bool afterTarget)
{
    return to + (afterTarget ? 1 : 0) - (from < to ? 1 : 0);
}

OcrLineItem* OcrWindow::DraggedLine() const
{
    return m_draggedLine.data();
}

// ---- selection

void OcrWindow::SelectLine(OcrLineItem* item, bool scrollIntoView)
{
    if (item == nullptr || m_globalEditMode || AnySingleEditing())
        return;
    m_selectedIndex = int(m_lines.indexOf(item));
    if (HighlightOverlay->SelectedBoxIndex != item->BoxIndex()) {
        HighlightOverlay->SelectedBoxIndex = item->BoxIndex();
        HighlightOverlay->update();
    }
    for (OcrLineItem* line : m_lines) {
        line->SetIsSelected(line == item);
        if (line != item)
            line->SetSingleEdit(false);
    }
    TxtSelectedCount->setText(QStringLiteral("1"));
    if (!scrollIntoView)
        return;
    UiDispatcher::Post(UiDispatcher::Priority::Default,
                       [self = QPointer<OcrWindow>(this), line = QPointer<OcrLineItem>(item)] {
                           if (!self || !line)
                               return;
                           if (OcrLineCard* card = self->CardOf(line)) {
                               self->ScrollTxt->ensureWidgetVisible(card, 0, 0);
                               return;
                           }
                           self->ScrollTxt->verticalScrollBar()->setValue(std::max(0, self->m_selectedIndex * 42 - 50));
                       });
}

void OcrWindow::ClearSelection()
{
    m_selectedIndex = -1;
    if (HighlightOverlay->SelectedBoxIndex != -1) {
        HighlightOverlay->SelectedBoxIndex = -1;
        HighlightOverlay->update();
    }
    for (OcrLineItem* line : m_lines) {
        line->SetIsSelected(false);
        line->SetSingleEdit(false);
    }
    TxtSelectedCount->setText(QStringLiteral("0"));
}

// ---- editing

bool OcrWindow::AnySingleEditing() const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(),
                       [](const OcrLineItem* line) { return line->IsSingleEditing(); });
}

void OcrWindow::LeaveAllSingleEditing(const OcrLineItem* except)
{
    for (OcrLineItem* line : m_lines) {
        if (line != except)
            line->SetSingleEdit(false);
    }
}

void OcrWindow::StartSingleEdit(OcrLineItem* item)
{
    item->SetSingleEdit(true);
    UiDispatcher::Post(UiDispatcher::Priority::Input,
                       [self = QPointer<OcrWindow>(this), line = QPointer<OcrLineItem>(item)] {
                           if (self && line)
                               self->FocusLineEditBox(line);
                       });
}

void OcrWindow::EnterLineEdit(OcrLineItem* item)
{
    if (item == nullptr)
        return;
    if (m_initialViewShown) {
        ShowToast(QStringLiteral("初始结果为只读，切回「修改」可编辑"));
        return;
    }
    if (!item->IsEditMode())
        StartSingleEdit(item);
}

void OcrWindow::FocusLineEditBox(OcrLineItem* item)
{
    OcrLineCard* card = CardOf(item);
    if (card == nullptr)
        return;
    QLineEdit* box = card->EditBox();
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void OcrWindow::OnLineCardDoubleTapped(OcrLineItem* item)
{
    if (item->IsEditMode())
        return;
    LeaveAllSingleEditing(item);
    ClearSelection();
    StartSingleEdit(item);
}

void OcrWindow::OnLineTextBoxLostFocus(OcrLineItem* item)
{
    if (!item->IsSingleEditing() || m_globalEditMode)
        return;
    UiDispatcher::Post(UiDispatcher::Priority::Background, [line = QPointer<OcrLineItem>(item)] {
        if (!line)
            return;
        // A focus that went to the same card's box keeps the editing.
        QWidget* focused = QApplication::focusWidget();
        const OcrLineCard* card = OcrLineCard::Containing(focused);
        if (IsTextBox(focused) && card != nullptr && card->Item() == line)
            return;
        line->SetSingleEdit(false);
    });
}

bool OcrWindow::OnLineTextBoxKeyDown(OcrLineItem* item, QKeyEvent* event)
{
    if (m_globalEditMode)
        return false;
    const int key = event->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        const qsizetype at = m_lines.indexOf(item);
        const qsizetype next = back ? at - 1 : at + 1;
        if (at < 0 || next < 0 || next >= m_lines.size())
            return false;
        OcrLineItem* other = m_lines.at(next);
        item->SetSingleEdit(false);
        StartSingleEdit(other);
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && item->IsSingleEditing()) {
        item->SetSingleEdit(false);
        ScrollTxt->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void OcrWindow::OnGlobalPointerPressed(QWidget* target)
{
    if (m_globalEditMode)
        return;
    const auto editing =
        std::find_if(m_lines.cbegin(), m_lines.cend(), [](const OcrLineItem* line) { return line->IsSingleEditing(); });
    if (editing == m_lines.cend())
        return;
    OcrLineItem* current = *editing;
    const QWidget* lineCard = target;
    while (lineCard != nullptr && lineCard->objectName() != QLatin1String("LineCard"))
        lineCard = lineCard->parentWidget();
    const OcrLineCard* card = lineCard != nullptr ? OcrLineCard::Containing(lineCard) : nullptr;
    if (card != nullptr && card->Item() == current)
        return;
    current->SetSingleEdit(false);
    ClearSelection();
    if (card != nullptr && card->Item() != nullptr)
        StartSingleEdit(card->Item());
}

void OcrWindow::OnScrollTxtPointerPressed()
{
    if (!m_globalEditMode)
        LeaveAllSingleEditing();
}

void OcrWindow::OnEditSwitchChanged()
{
    const bool on = TglEdit->isChecked();
    if (on == m_globalEditMode)
        return;
    m_globalEditMode = on;
    for (OcrLineItem* item : m_lines)
        item->SetGlobalEditMode(on);
    if (!on) {
        ShowToast(QStringLiteral("已退出编辑模式"));
        return;
    }
    ClearSelection();
    ShowToast(QStringLiteral("编辑模式：点右侧任意一行即可改字"));
}

// ---- pressing and dragging

bool OcrWindow::OnLineCardPointerPressed(OcrLineItem* item, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (m_globalEditMode) {
        FocusLineEditBox(item);
        return false;
    }
    if (item->IsEditMode())
        return false;
    m_dragArmed = true;
    m_draggedLine = item;
    m_lineDragHelper->Begin(CardOf(item)->Card(), event, this);
    if (m_linkageOn) {
        if (m_selectedIndex >= 0 && m_selectedIndex < m_lines.size() && m_lines.at(m_selectedIndex) == item)
            ClearSelection();
        else
            SelectLine(item, false);
    }
    return true;
}

bool OcrWindow::OnLineCardPointerMoved(QMouseEvent* event)
{
    if (!m_dragArmed || !m_draggedLine || m_draggedLine->IsEditMode())
        return false;
    if (!m_isDraggingLine) {
        if (!m_lineDragHelper->Update(event))
            return false;
        m_isDraggingLine = true;
        m_draggedLine->SetIsDragged(true);
    }
    UpdateDragDropTarget(event->scenePosition());
    return true;
}

void OcrWindow::UpdateDragDropTarget(const QPointF& point)
{
    OcrLineItem* target = nullptr;
    QRectF targetBounds;
    for (OcrLineCard* card : m_cardRows->Built()) {
        if (card->Item() == m_draggedLine)
            continue;
        const auto bounds = Controls::ListReorderBehavior::TryGetBounds(card, this);
        if (bounds && point.x() >= bounds->left() && point.x() <= bounds->right() && point.y() >= bounds->top() &&
            point.y() <= bounds->bottom()) {
            target = card->Item();
            targetBounds = *bounds;
            break;
        }
    }
    for (OcrLineItem* line : m_lines) {
        if (line != target)
            line->SetDropState(LineDropState::None);
    }
    if (target != nullptr && targetBounds.height() > 0)
        target->SetDropState(DropStateAt((point.y() - targetBounds.top()) / targetBounds.height()));
}

bool OcrWindow::OnLineCardPointerReleased()
{
    if (m_isDraggingLine && m_draggedLine) {
        OcrLineItem* dragged = m_draggedLine;
        const auto found = std::find_if(m_lines.cbegin(), m_lines.cend(), [dragged](const OcrLineItem* line) {
            return line != dragged && line->DropState() != LineDropState::None;
        });
        if (found != m_lines.cend()) {
            OcrLineItem* target = *found;
            ClearSelection();
            if (target->DropState() == LineDropState::Merge) {
                const int a = dragged->Index();
                const int b = target->Index();
                target->SetCurrentText(MergeLineText(*dragged, *target));
                EndLineDrag();
                RemoveLine(dragged);
                AfterCardsChanged();
                ShowToast(QStringLiteral("已将第 %1 行合并至第 %2 行").arg(a + 1).arg(b + 1));
                return true;
            }
            const qsizetype from = m_lines.indexOf(dragged);
            const qsizetype to = m_lines.indexOf(target);
            if (from >= 0 && to >= 0 && from != to) {
                const int destination =
                    MoveDestination(int(from), int(to), target->DropState() == LineDropState::Bottom);
                m_lines.move(from, destination);
                m_cardRows->Move(int(from), destination);
                AfterCardsChanged();
                ShowToast(QStringLiteral("已调整行顺序"));
            }
        }
    }
    EndLineDrag();
    return true;
}

void OcrWindow::EndLineDrag()
{
    if (m_draggedLine)
        m_draggedLine->SetIsDragged(false);
    m_draggedLine = nullptr;
    m_dragArmed = false;
    m_isDraggingLine = false;
    for (OcrLineItem* line : m_lines)
        line->SetDropState(LineDropState::None);
    if (m_lineDragHelper->IsActive())
        m_lineDragHelper->Reset();
}

void OcrWindow::ReIndexLines()
{
    for (int i = 0; i < m_lines.size(); ++i)
        m_lines.at(i)->SetIndex(i);
}

void OcrWindow::RemoveLine(OcrLineItem* item)
{
    const qsizetype at = m_lines.indexOf(item);
    if (at < 0)
        return;
    if (m_draggedLine == item)
        EndLineDrag();
    m_lines.removeAt(at);
    // Still on the call stack when one of its own handlers removes it.
    if (OcrLineCard* card = m_cardRows->Take(int(at))) {
        card->hide();
        card->deleteLater();
    }
    item->deleteLater();
}

void OcrWindow::AfterCardsChanged()
{
    NoteLinesChanged();
    ReIndexLines();
    SyncEditedIndicesToOverlay();
    RefreshStatusBar();
}

// ---- delete and the card menu

void OcrWindow::DeleteLine(OcrLineItem* item)
{
    if (item == nullptr || !m_lines.contains(item))
        return;
    if (m_initialViewShown) {
        ShowToast(QStringLiteral("初始结果为只读"));
        return;
    }
    const int index = item->Index();
    RemoveLine(item);
    ClearSelection();
    AfterCardsChanged();
    if (m_lines.isEmpty())
        ShowToast(QStringLiteral("已删除最后一行"));
    else
        ShowToast(QStringLiteral("已删除第 %1 行，剩余 %2 行").arg(index + 1).arg(m_lines.size()));
}

void OcrWindow::OnCtxCopyLineClick(OcrLineItem* item)
{
    if (item == nullptr)
        return;
    try {
        Core::ClipboardService::SetText(item->CurrentText());
    } catch (const std::exception& exception) {
        Core::AppLogger::Error(QStringLiteral("OcrWindow 复制本行失败"), exception);
        return;
    }
    ShowToast(QStringLiteral("已复制第 %1 行").arg(item->Index() + 1));
}

void OcrWindow::OnCtxCopyAllClick()
{
    OnCopyAllClick();
}

void OcrWindow::OnCtxEditLineClick(OcrLineItem* item)
{
    EnterLineEdit(item);
}

void OcrWindow::OnCtxDeleteLineClick(OcrLineItem* item)
{
    DeleteLine(item);
}

// ---- card hover

void OcrWindow::OnLineCardPointerEntered(OcrLineItem* item)
{
    if (!m_linkageOn || m_globalEditMode || m_isDraggingLine || AnySingleEditing())
        return;
    item->SetIsHovered(true);
    if (item->BoxIndex() >= 0 && item->Index() != m_selectedIndex && HighlightOverlay->HoverIndex != item->BoxIndex()) {
        HighlightOverlay->HoverIndex = item->BoxIndex();
        HighlightOverlay->update();
    }
}

void OcrWindow::OnLineCardPointerExited(OcrLineItem* item)
{
    item->SetIsHovered(false);
    if (HighlightOverlay->HoverIndex != -1 && HighlightOverlay->HoverIndex == item->BoxIndex()) {
        HighlightOverlay->HoverIndex = -1;
        HighlightOverlay->update();
    }
}

} // namespace Ostrane::Windows
