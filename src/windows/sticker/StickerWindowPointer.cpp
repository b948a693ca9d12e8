// StickerWindow: pointer input seen before the control under the pointer
// (an event filter on the window and every descendant), the window drag and
// the double-click action.

#include "windows/sticker/StickerWindow.h"

#include "windows/sticker/StickerSelectionToolbar.h"
#include "windows/sticker/StickerTextDecorations.h"
#include "windows/sticker/StickerTextSelectionController.h"

#include "base/util/Numeric.h"
#include "controls/markdown/SelectableMarkdownTextBlock.h"
#include "core/settings/AppSettings.h"
#include "platform/native/NativeMethods.h"
#include "services/sticker/StickerGeometry.h"
#include "services/sticker/StickerPointerRouting.h"
#include "windows/sticker/StickerAnnotationController.h"
#include "windows/sticker/StickerCanvasController.h"
#include "windows/sticker/StickerColorPickController.h"
#include "windows/sticker/StickerFocusManager.h"
#include "windows/sticker/StickerLayer.h"
#include "windows/sticker/StickerTextBlock.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

namespace Ostrane::Windows {

using Platform::NativeMethods;
using Services::StickerPointerRouting;
using Services::StickerPressAction;

namespace {

// A mouse event that bubbles from a child to its parent arrives at the
// filter once per widget; it is routed only the first time.
struct RoutedEvent
{
    QEvent::Type Type = QEvent::None;
    quint64 Timestamp = 0;
    QPointF Global;
    bool Handled = false;

    bool Same(const QMouseEvent& e) const
    {
        return Type == e.type() && Timestamp == e.timestamp() && Global == e.globalPosition();
    }
};

RoutedEvent g_lastRouted;

} // namespace

void StickerWindow::InstallTunnel(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType() && child != m_contextMenu)
            InstallTunnel(child);
    }
}

bool StickerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose && !m_opened && windowHandle()->isExposed())
            OnWindowOpened();
        return QWidget::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == m_contextMenu)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && child != m_contextMenu)
            InstallTunnel(child);
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key the focused control leaves goes on to its parents: the
        // sticker judges it once, before any of them.
        static const QEvent* lastKey = nullptr;
        static QPointer<QWidget> lastReceiver;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool propagated =
            lastKey == event && lastReceiver && lastReceiver != widget && widget->isAncestorOf(lastReceiver);
        lastKey = event;
        lastReceiver = widget;
        if (propagated)
            return false;
        if (event->type() == QEvent::KeyRelease) {
            OnWindowKeyUp(key);
            return false;
        }
        return OnWindowKeyDown(key);
    }
    case QEvent::ContextMenu:
        // The menu opens where the sticker opens it (on the right release).
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (g_lastRouted.Same(*mouse))
            return g_lastRouted.Handled;
        g_lastRouted = {mouse->type(), mouse->timestamp(), mouse->globalPosition(), false};
        bool handled = false;
        if (event->type() == QEvent::MouseMove)
            handled = OnWindowPointerMoved(widget, mouse);
        else if (event->type() == QEvent::MouseButtonRelease)
            handled = OnWindowPointerReleased(widget, mouse);
        else
            handled = OnWindowPointerPressed(widget, mouse);
        g_lastRouted.Handled = handled;
        return handled;
    }
    case QEvent::Wheel: {
        // One turn reaches the filter once per widget it bubbles through.
        static quint64 lastWheel = 0;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->timestamp() != 0 && wheel->timestamp() == lastWheel)
            return true;
        lastWheel = wheel->timestamp();
        return OnRootPointerWheelChanged(wheel);
    }
    case QEvent::Leave:
        if (widget == this)
            OnWindowPointerExited();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool StickerWindow::OnWindowPointerPressed(QWidget* source, QMouseEvent* event)
{
    if (m_textSelection->IsInToolbar(source))
        return false;
    const QPointF onWindow = source->mapTo(this, event->position());
    if (m_canvasMode) {
        BringStickerToFront();
        return m_canvas->HandlePressed(source, *event, onWindow);
    }
    if (m_annotationMode && event->button() == Qt::LeftButton &&
        m_annotation->PointerPressed(source, onWindow, event->modifiers(),
                                     event->type() == QEvent::MouseButtonDblClick ? 2 : 1))
        return true;
    Services::StickerPressInput in;
    in.Left = event->button() == Qt::LeftButton;
    in.Right = event->button() == Qt::RightButton;
    in.Middle = event->button() == Qt::MiddleButton;
    in.Ctrl = event->modifiers() & Qt::ControlModifier;
    in.Alt = event->modifiers() & Qt::AltModifier;
    in.Shift = event->modifiers() & Qt::ShiftModifier;
    in.ClickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
    in.Locked = m_locked;
    in.ClickThrough = m_clickThrough;
    in.ThumbnailMode = m_thumbnailMode;
    in.ThumbnailApplyPending = m_thumbApplyPending;
    in.SelectionToolbarShown = m_textSelection->Toolbar()->IsShown();
    in.TranslateBubbleShown = m_textSelection->Decorations().IsBubbleShown();
    const std::optional<int> corner = m_thumbnailMode ? GetThumbCornerAt(onWindow) : std::nullopt;
    in.ThumbCornerHit = corner.has_value();
    in.EdgeResizeActive = m_edgeResizeActive;
    Qt::CursorShape edgeCursor = Qt::ArrowCursor;
    const int edge = in.Left ? GetWindowEdgeAt(onWindow, edgeCursor) : -1;
    in.EdgeHit = edge >= 0;
    in.ImageWithSource = Layer(u"StickerImage"_qs)->Visible && !m_sourceImage.isNull();
    in.TextSelectable = m_textSelectable;
    in.WordHit = in.Left && m_textSelection->WordHitAt(onWindow);
    in.TextBlockActive = m_textSelectable && m_textBlock->isVisibleTo(this);
    in.InTextBlock = m_textBlock->geometry().contains(onWindow.toPoint());
    if (in.TextBlockActive && in.InTextBlock) {
        const QPointF text = m_textBlock->ToTextPoint(m_textBlock->mapFrom(this, onWindow));
        in.OnBlankSpace = IsPointInBlankSpace(text.x(), text.y());
    }
    in.MarkdownActive = m_textSelectable && m_markdownViewer->isVisibleTo(this);
    in.InMarkdown = m_markdownViewer->geometry().contains(onWindow.toPoint());
    m_pressButton = event->button();

    BringStickerToFront();
    VerifyPinAlignmentOnInput();
    const Services::StickerPressDecision decision = StickerPointerRouting::RoutePress(in);
    if (decision.CloseContextMenu && m_contextMenu->isVisible())
        m_contextMenu->hide();
    if (decision.HideSelectionToolbar)
        m_textSelection->Toolbar()->HideToolbar();
    if (decision.HideTranslateBubble)
        m_textSelection->Decorations().HideTranslateBubble();
    if (decision.EndEdgeResize && m_edgeResizeActive)
        EndEdgeResize();
    if (decision.EndAltSelects && m_textSelection->IsAltQuickSelect())
        m_textSelection->EndAltQuickSelect();
    if (in.Left && m_textSelectable && decision.Action != StickerPressAction::WordSelect &&
        decision.Action != StickerPressAction::AltQuickSelect)
        m_textSelection->OnPress(onWindow); // clears the selection off the characters
    switch (decision.Action) {
    case StickerPressAction::ThumbCornerDrag:
        StartThumbCornerDrag(*corner);
        return true;
    case StickerPressAction::Close:
        close();
        break;
    case StickerPressAction::OpenContextMenu:
        OpenContextMenu();
        break;
    case StickerPressAction::PendingFileDrag:
        EndStickerDrag(QStringLiteral("切换文件拖放"));
        StickerFocusManager::SetFocus(this);
        m_pendingFileDrag = true;
        m_fileDragPressPoint = onWindow;
        m_windowDrag = false;
        break;
    case StickerPressAction::AltQuickSelect:
        StickerFocusManager::SetFocus(this);
        m_textSelection->BeginAltQuickSelect(onWindow, in.ClickCount);
        break;
    case StickerPressAction::WordSelect:
        StickerFocusManager::SetFocus(this);
        m_textSelection->OnPress(onWindow);
        break;
    case StickerPressAction::AltTextStickerSelect:
    case StickerPressAction::MarkdownFocus:
        StickerFocusManager::SetFocus(this);
        break;
    case StickerPressAction::TextFocus:
        StickerFocusManager::SetFocus(this);
        m_textBlock->setFocus(Qt::MouseFocusReason);
        break;
    case StickerPressAction::TextBlankDrag:
        m_textBlock->ClearSelection();
        BeginWindowDrag(onWindow, true);
        break;
    case StickerPressAction::DoubleClickAction:
        HandleDoubleClickAction();
        break;
    case StickerPressAction::ToggleThumbnail:
        ToggleThumbnailMode();
        break;
    case StickerPressAction::EdgeResize:
        StickerFocusManager::SetFocus(this);
        if (BeginEdgeResize(edge))
            return true;
        BeginWindowDrag(onWindow, false);
        return true;
    case StickerPressAction::WindowDrag:
        StickerFocusManager::SetFocus(this);
        BeginWindowDrag(onWindow, false);
        break;
    default:
        break;
    }
    return decision.Handled;
}

void StickerWindow::BeginWindowDrag(const QPointF& onWindow, bool fromEvent)
{
    const double s = SafeScaling();
    m_dragAnchorPosition = GetWindowOriginPx();
    QPoint cursor;
    if (fromEvent || !NativeMethods::GetCursorPos(cursor)) {
        cursor = QPoint(Core::SaturatingRoundToInt(m_dragAnchorPosition.x() + s * onWindow.x()),
                        Core::SaturatingRoundToInt(m_dragAnchorPosition.y() + s * onWindow.y()));
    }
    m_dragAnchorCursor = cursor;
    m_windowDrag = true;
    m_lastDragTarget = m_dragAnchorPosition;
    BeginDragSemantics(cursor);
}

bool StickerWindow::OnWindowPointerMoved(QWidget* source, QMouseEvent* event)
{
    if (m_textSelection->IsInToolbar(source))
        return false;
    const QPointF onWindow = source->mapTo(this, event->position());
    if (m_canvasMode)
        return m_canvas->HandleMoved(source, *event, onWindow);
    if (m_annotationMode && m_annotation->PointerMoved(source, onWindow, event->modifiers(), event->buttons()))
        return true;
    if (m_cornerDragActive) {
        ScheduleThumbCornerRaf();
        return true;
    }
    if (m_locked || m_clickThrough)
        return false;
    if (m_textSelection->OnMove(onWindow))
        return true;
    if (m_thumbnailMode && !(event->modifiers() & Qt::ControlModifier)) {
        if (const std::optional<int> corner = GetThumbCornerAt(onWindow)) {
            setCursor(ThumbCornerCursor(*corner));
            return false;
        }
    }
    if (m_pendingFileDrag) {
        const QPointF d = onWindow - m_fileDragPressPoint;
        if (d.x() * d.x() + d.y() * d.y() >= 16) {
            m_pendingFileDrag = false;
            StartCtrlDragDropAsync();
        }
        return true;
    }
    if (m_edgeResizeActive) {
        ScheduleEdgeResizeRaf();
        return true;
    }
    if (m_windowDrag) {
        if (!(event->buttons() & Qt::LeftButton)) {
            // The release went to another client that took the pointer.
            EndStickerDrag(QStringLiteral("指针捕获中断"));
            return true;
        }
        SampleDragEvent();
        QPoint cursor;
        if (NativeMethods::GetCursorPos(cursor)) {
            if (m_panDragActive) {
                ScheduleContentPanRaf(m_panStartContent.x() + (cursor.x() - m_dragStartPoint.x()),
                                      m_panStartContent.y() + (cursor.y() - m_dragStartPoint.y()));
            } else {
                QElapsedTimer timer;
                timer.start();
                ApplyDragMove(m_dragAnchorPosition + (cursor - m_dragAnchorCursor));
                SampleDragWindowMove(timer.nsecsElapsed() / 1e6);
            }
        }
        return true;
    }
    if (!m_thumbnailMode && !(event->modifiers() & Qt::ControlModifier)) {
        Qt::CursorShape edgeCursor = Qt::ArrowCursor;
        if (GetWindowEdgeAt(onWindow, edgeCursor) >= 0) {
            setCursor(edgeCursor);
            return false;
        }
        if (CanPanContent()) {
            setCursor(Qt::SizeAllCursor);
            return false;
        }
    }
    if (m_colorPick->ModifiersIncludeSummon(event->modifiers()) || m_colorPick->IsPickerVisible())
        m_colorPick->RefreshColorPicker();
    // Hover: Ctrl offers the file drag, Alt the words of a picture.
    if ((event->modifiers() & Qt::ControlModifier) && !m_annotationMode) {
        setCursor(Qt::PointingHandCursor);
        return false;
    }
    if ((event->modifiers() & Qt::AltModifier) && Layer(u"StickerImage"_qs)->Visible && !m_sourceImage.isNull()) {
        setCursor(Qt::IBeamCursor);
        return false;
    }
    // The cursor tells text from blank space while text is selectable.
    if (m_textSelectable && m_textBlock->isVisibleTo(this) && m_textBlock->geometry().contains(onWindow.toPoint())) {
        const QPointF text = m_textBlock->ToTextPoint(m_textBlock->mapFrom(this, onWindow));
        const Qt::CursorShape shape = IsPointInBlankSpace(text.x(), text.y()) ? Qt::ArrowCursor : Qt::IBeamCursor;
        m_textBlock->setCursor(shape);
        setCursor(shape);
        return false;
    }
    if (m_textSelectable && m_markdownViewer->isVisibleTo(this) &&
        m_markdownViewer->geometry().contains(onWindow.toPoint())) {
        setCursor(Qt::IBeamCursor);
        return false;
    }
    unsetCursor();
    return false;
}

bool StickerWindow::OnWindowPointerReleased(QWidget* source, QMouseEvent* event)
{
    if (m_textSelection->IsInToolbar(source))
        return false;
    if (m_canvasMode)
        return m_canvas->HandleReleased(*event, source->mapTo(this, event->position()));
    if (m_annotationMode && event->button() == Qt::LeftButton &&
        m_annotation->PointerReleased(source, source->mapTo(this, event->position()), event->modifiers()))
        return true;
    Services::StickerReleaseInput in;
    in.EdgeResize = m_edgeResizeActive;
    in.ThumbCornerDrag = m_cornerDragActive;
    in.RightButton = event->button() == Qt::RightButton && m_pressButton == Qt::RightButton;
    switch (StickerPointerRouting::RouteRelease(in)) {
    case Services::StickerReleaseAction::EndThumbCornerDrag:
        EndThumbCornerDrag();
        return true;
    case Services::StickerReleaseAction::EndEdgeResize:
        EndEdgeResize();
        return true;
    case Services::StickerReleaseAction::OpenContextMenu:
        if (!m_locked && !m_clickThrough)
            OpenContextMenu();
        return true;
    case Services::StickerReleaseAction::EndDrags: {
        m_pendingFileDrag = false;
        m_textSelection->OnRelease();
        const bool dragging = m_windowDrag;
        if (dragging)
            EndStickerDrag(QStringLiteral("松手"));
        if (event->button() == Qt::LeftButton) {
            // The selection the selection toolbar acts on.
            if (m_textBlock->isVisibleTo(this) && m_textBlock->HasSelection())
                m_selectedText = m_textBlock->SelectedText();
            else if (m_markdownViewer->isVisibleTo(this) && m_markdownViewer->HasSelection())
                m_selectedText = m_markdownViewer->SelectedText();
            else
                m_selectedText.reset();
            if (m_textBlock->isVisibleTo(this) || m_markdownViewer->isVisibleTo(this)) {
                if (!m_selectedText)
                    m_textSelection->Toolbar()->ForgetSnapshotRanges();
                m_textSelection->Toolbar()->ScheduleUpdate();
            }
        }
        return dragging;
    }
    default:
        return true;
    }
}

void StickerWindow::OnWindowPointerExited()
{
    if (cursor().shape() == Qt::BlankCursor)
        unsetCursor();
}

void StickerWindow::EndStickerDrag(const QString& reason)
{
    if (!m_windowDrag && !m_panDragActive)
        return;
    m_windowDrag = false;
    if (m_panDragActive) {
        if (m_closed)
            m_panPending = false;
        FlushPendingContentPan();
        m_panDragActive = false;
    }
    m_lastDragTarget = QPoint(NoTarget, NoTarget);
    ThumbDiag(QStringLiteral("窗口拖动结束：") + reason);
    LogDragSegment(reason);
    if (!m_closed) {
        SaveArchiveSnapshot();
        if (m_gestureOpen)
            SchedulePinWheelSettle();
    }
}

void StickerWindow::HandleDoubleClickAction()
{
    FinalizeAnnotationForGeometryChange(QStringLiteral("双击"));
    const QString action =
        Core::AppSettings::NormalizeStickerDoubleClickAction(Core::AppSettings::Load()->StickerDoubleClickAction);
    if (action == u"Thumbnail"_qs)
        ToggleThumbnailMode();
    else if (action == u"Copy"_qs)
        OnCopyImageClick();
    else if (action != u"None"_qs)
        close();
}

bool StickerWindow::IsPointInBlankSpace(double x, double y) const
{
    if (!m_textBlock)
        return true;
    if (!m_layout && !m_text)
        return false;
    return Services::StickerGeometry::IsPointInBlankSpace(m_textBlock->LineExtents(), x, y);
}

void StickerWindow::OnWindowSizeChanged()
{
    if (m_canvasMode || m_thumbnailMode || m_geometryWriteInProgress || m_gestureOpen || m_envelopeActive ||
        m_edgeResizeActive || width() <= 0 || m_sourceWidth <= 0 || m_sourceHeight <= 0 || !m_opened)
        return;
    // Our own writes come back from the server as resizes too.
    QRect native;
    if (ReadWindowRect(native) && native.size() == m_windowPx.size())
        return;
    ApplyScale(false);
}

} // namespace Ostrane::Windows
