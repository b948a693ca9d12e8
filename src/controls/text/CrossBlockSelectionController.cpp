#include "controls/text/CrossBlockSelectionController.h"

#include "controls/ContinuousBorder.h"
#include "controls/StyleClasses.h"
#include "controls/text/SelectableDocumentBlock.h"
#include "platform/clipboard/ClipboardService.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace Ostrane::Controls {

namespace {

// NaN counts as 0; values beyond the 32-bit range saturate.
int SaturatingFloor(double value)
{
    if (std::isnan(value))
        return 0;
    const double floored = std::floor(value);
    if (floored >= double(INT_MAX))
        return INT_MAX;
    if (floored <= double(INT_MIN))
        return INT_MIN;
    return int(floored);
}

void Collapse(SelectableDocumentBlock* block)
{
    if (block->SelectionStart() >= 0)
        block->SetSelection(block->SelectionStart(), block->SelectionStart());
}

bool IsCorrectionChip(const QWidget* widget)
{
    if (!qobject_cast<const ContinuousBorder*>(widget))
        return false;
    const bool handCursor =
        widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
    return handCursor || StyleClasses::Has(widget, QStringLiteral("rfFixWord"));
}

} // namespace

CrossBlockSelectionController::CrossBlockSelectionController(QWidget* host, TextBlocksProvider textBlocksProvider)
    : QObject(host)
    , m_host(host)
    , m_textBlocksProvider(std::move(textBlocksProvider))
{
    if (!host)
        throw std::invalid_argument("host");
    if (!m_textBlocksProvider)
        throw std::invalid_argument("textBlocksProvider");
    Watch(host);
}

void CrossBlockSelectionController::Watch(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        Watch(child);
}

void CrossBlockSelectionController::ApplySelectionBrushToAll()
{
    if (!m_selectionBrush)
        return;
    for (SelectableDocumentBlock* block : m_textBlocksProvider())
        block->SetSelectionBrush(*m_selectionBrush);
}

QString CrossBlockSelectionController::SelectedText() const
{
    QStringList parts;
    for (const SelectableDocumentBlock* block : m_textBlocksProvider()) {
        const QString part = block->GetSelection();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("\r\n"));
}

void CrossBlockSelectionController::ClearSelection()
{
    m_isSelecting = false;
    m_anchorBlock.clear();
    m_focusBlock.clear();
    for (SelectableDocumentBlock* block : m_textBlocksProvider())
        Collapse(block);
}

void CrossBlockSelectionController::SelectAll()
{
    for (SelectableDocumentBlock* block : m_textBlocksProvider())
        block->SelectAll();
}

bool CrossBlockSelectionController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            Watch(static_cast<QWidget*>(child));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        break;
    case QEvent::KeyRelease:
        // The next press is a new one, whatever its time stamp.
        m_lastInput.reset();
        return false;
    default:
        return false;
    }
    const SeenInput seen = Identify(*static_cast<QInputEvent*>(event));
    if (seen == m_lastInput)
        return false;
    m_lastInput = seen;
    auto* source = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return OnHostPointerPressed(source, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return OnHostPointerMoved(source, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        m_isSelecting = false;
        return false;
    default:
        return OnHostKeyDown(static_cast<QKeyEvent*>(event));
    }
}

CrossBlockSelectionController::SeenInput CrossBlockSelectionController::Identify(const QInputEvent& event)
{
    SeenInput seen{int(event.type()), event.timestamp(), {}, 0};
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::ShortcutOverride)
        seen.Key = static_cast<const QKeyEvent&>(event).key();
    else
        seen.GlobalPosition = static_cast<const QMouseEvent&>(event).globalPosition();
    return seen;
}

QPointF CrossBlockSelectionController::ToHost(QWidget* source, const QPointF& point) const
{
    if (source == m_host || m_host->isAncestorOf(source))
        return source->mapTo(m_host, point);
    return m_host->mapFromGlobal(source->mapToGlobal(point));
}

bool CrossBlockSelectionController::KeepsItsClick(QWidget* source) const
{
    for (QWidget* widget = source; widget; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractButton*>(widget) || IsCorrectionChip(widget))
            return true;
        if (widget == m_host)
            break;
    }
    return false;
}

bool CrossBlockSelectionController::OnHostPointerPressed(QWidget* source, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !(event->buttons() & Qt::LeftButton) || KeepsItsClick(source))
        return false;
    const QList<SelectableDocumentBlock*> blocks = m_textBlocksProvider();
    if (blocks.isEmpty())
        return false;
    const std::optional<HitResult> hit = HitTestBlock(blocks, ToHost(source, event->position()));
    if (!hit) {
        ClearSelection();
        return false;
    }
    m_isSelecting = true;
    m_anchorBlock = m_focusBlock = hit->Block;
    m_anchorOffset = m_focusOffset = hit->RawOffset;
    for (SelectableDocumentBlock* block : blocks) {
        if (block != hit->Block)
            Collapse(block);
    }
    hit->Block->SetSelection(hit->RawOffset, hit->RawOffset);
    // The block's own press handling still runs.
    return false;
}

bool CrossBlockSelectionController::OnHostPointerMoved(QWidget* source, QMouseEvent* event)
{
    if (!m_isSelecting || !m_anchorBlock)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: the drag ends here.
        m_isSelecting = false;
        return false;
    }
    const QList<SelectableDocumentBlock*> blocks = m_textBlocksProvider();
    if (blocks.isEmpty())
        return false;
    const std::optional<HitResult> hit = HitTestBlock(blocks, ToHost(source, event->position()));
    if (!hit)
        return false;
    m_focusBlock = hit->Block;
    m_focusOffset = hit->RawOffset;
    UpdateBlockSelections(blocks, m_anchorBlock, m_anchorOffset, m_focusBlock, m_focusOffset);
    // The blocks run no drag selection of their own.
    return true;
}

bool CrossBlockSelectionController::OnHostKeyDown(QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    const bool shortcutOverride = event->type() == QEvent::ShortcutOverride;
    if (event->key() == Qt::Key_C) {
        const QString text = SelectedText();
        if (text.isEmpty())
            return false;
        if (shortcutOverride) {
            event->accept();
            return true;
        }
        Core::ClipboardService::SetText(text);
        return true;
    }
    if (event->key() == Qt::Key_A) {
        if (shortcutOverride) {
            event->accept();
            return true;
        }
        SelectAll();
        return true;
    }
    return false;
}

std::optional<CrossBlockSelectionController::HitResult>
CrossBlockSelectionController::HitTestBlock(const QList<SelectableDocumentBlock*>& blocks, const QPointF& point) const
{
    const auto translatable = [this](const SelectableDocumentBlock* block) {
        return block == m_host || m_host->isAncestorOf(block);
    };
    SelectableDocumentBlock* nearest = nullptr;
    double nearestDistance = 0;
    for (SelectableDocumentBlock* block : blocks) {
        if (block->isHidden() || !translatable(block))
            continue;
        const QPointF local = block->mapFrom(m_host, point);
        if (local.y() >= 0 && local.y() <= block->height())
            return HitResult{block, CalculateExactRawOffset(*block, local)};
        const double distance = local.y() < 0 ? -local.y() : local.y() - block->height();
        if (!nearest || distance < nearestDistance) {
            nearest = block;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return std::nullopt;
    return HitResult{nearest, CalculateExactRawOffset(*nearest, nearest->mapFrom(m_host, point))};
}

int CrossBlockSelectionController::CalculateExactRawOffset(const SelectableDocumentBlock& block, const QPointF& point)
{
    const int rawLength = block.RawLength();
    if (rawLength <= 0 || point.y() < 0)
        return 0;
    if (point.y() > block.height())
        return rawLength;
    const int position = block.HitTestPoint(point);
    if (position >= 0)
        return std::clamp(position, 0, rawLength);
    return EstimateRawOffset(QFontInfo(block.font()).pixelSize(), 0, block.width(), point, rawLength);
}

int CrossBlockSelectionController::EstimateRawOffset(double fontSize, double lineHeight, double blockWidth,
                                                     const QPointF& point, int rawLength)
{
    const double size = fontSize > 0 ? fontSize : 13.5;
    const double line = lineHeight > 0 ? lineHeight : size * 1.6;
    const double charWidth = std::max(1.0, size * 0.65);
    const qint64 column = std::max(0, SaturatingFloor(point.x() / charWidth));
    const qint64 row = std::max(0, SaturatingFloor(point.y() / std::max(1.0, line)));
    const double width = std::isnan(blockWidth) ? 10 : std::max(10.0, blockWidth);
    const qint64 perRow = std::max(1, SaturatingFloor(width / charWidth));
    const qint64 offset = std::min<qint64>(row * perRow + column, INT_MAX);
    return int(std::clamp<qint64>(offset, 0, std::max(0, rawLength)));
}

void CrossBlockSelectionController::UpdateBlockSelections(const QList<SelectableDocumentBlock*>& blocks,
                                                          const SelectableDocumentBlock* anchorBlock, int anchorOffset,
                                                          const SelectableDocumentBlock* focusBlock, int focusOffset)
{
    const qsizetype anchor = blocks.indexOf(anchorBlock);
    const qsizetype focus = blocks.indexOf(focusBlock);
    if (anchor < 0 || focus < 0)
        return;
    if (anchor == focus) {
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            if (i == anchor)
                blocks.at(i)->SetSelection(std::min(anchorOffset, focusOffset), std::max(anchorOffset, focusOffset));
            else
                Collapse(blocks.at(i));
        }
        return;
    }
    const bool forward = anchor < focus;
    const qsizetype lo = std::min(anchor, focus);
    const qsizetype hi = std::max(anchor, focus);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        SelectableDocumentBlock* block = blocks.at(i);
        const int length = block->RawLength();
        if (i < lo || i > hi)
            Collapse(block);
        else if (i == lo)
            block->SetSelection(std::clamp(forward ? anchorOffset : focusOffset, 0, length), length);
        else if (i == hi)
            block->SetSelection(0, std::clamp(forward ? focusOffset : anchorOffset, 0, length));
        else
            block->SelectAll();
    }
}

} // namespace Ostrane::Controls
