// The image pane of the result window: its arrangement beside or above the
// text, fitting, wheel zoom and panning, and the linkage of the line regions
// with the cards. Also the window's event routing.

#include "windows/ocr/OcrWindow.h"

#include "base/logging/AppLogger.h"
#include "controls/ContinuousBorder.h"
#include "controls/ScaledImage.h"
#include "controls/StyledButton.h"
#include "controls/StyledTextBox.h"
#include "controls/ocr/OcrHighlightOverlay.h"
#include "windows/ocr/OcrLineCard.h"
#include "windows/ocr/OcrLineCardRows.h"
#include "windows/ocr/OcrLineItem.h"

#include <QApplication>
#include <QGridLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {

namespace {

constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 10.0;
constexpr double WheelStep = 1.15;
constexpr int ImagePadding = 20;

QString Flag(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// ---- arrangement and zoom

bool OcrWindow::HasPreview() const
{
    return !m_previewBitmap.isNull() && m_imagePixelWidth > 0 && m_imagePixelHeight > 0;
}

void OcrWindow::ApplyAdaptiveLayout()
{
    if (m_imagePixelWidth < 1 || m_imagePixelHeight < 1)
        return;
    const bool sideBySide = m_imagePixelHeight * 1.5 >= m_imagePixelWidth;
    for (QWidget* pane : {ImgPane, static_cast<QWidget*>(BodySplitter), TxtPane})
        m_bodyGrid->removeWidget(pane);
    for (int i = 0; i < 3; ++i) {
        m_bodyGrid->setColumnStretch(i, 0);
        m_bodyGrid->setRowStretch(i, 0);
    }
    if (sideBySide) {
        m_bodyGrid->addWidget(ImgPane, 0, 0);
        m_bodyGrid->addWidget(BodySplitter, 0, 1);
        m_bodyGrid->addWidget(TxtPane, 0, 2);
        m_bodyGrid->setColumnStretch(0, 47);
        m_bodyGrid->setColumnStretch(2, 53);
        BodySplitter->setMinimumSize(1, 0);
        BodySplitter->setMaximumSize(1, QWIDGETSIZE_MAX);
    } else {
        m_bodyGrid->addWidget(ImgPane, 0, 0);
        m_bodyGrid->addWidget(BodySplitter, 1, 0);
        m_bodyGrid->addWidget(TxtPane, 2, 0);
        m_bodyGrid->setRowStretch(0, 45);
        m_bodyGrid->setRowStretch(2, 55);
        BodySplitter->setMinimumSize(0, 1);
        BodySplitter->setMaximumSize(QWIDGETSIZE_MAX, 1);
    }
    if (m_fitToView && HasPreview())
        ApplyFitScale();
}

int OcrWindow::ExpectedListViewHeight() const
{
    const auto* root = static_cast<const QGridLayout*>(layout());
    int body = height();
    for (const int bar : {0, 1, 3})
        body -= root->rowMinimumHeight(bar);
    // Stacked: the text pane has its stretch's share of the rows.
    if (const int text = m_bodyGrid->rowStretch(2); text > 0)
        body = body * text / (m_bodyGrid->rowStretch(0) + text);
    const QWidget* head = TxtPane->layout()->itemAt(0)->widget();
    return std::max(0, body - head->minimumHeight());
}

double OcrWindow::FitScale(const QSizeF& viewport, const QSize& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return 1.0;
    return std::min(std::max(20.0, viewport.width() - 52) / image.width(),
                    std::max(20.0, viewport.height() - 52) / image.height());
}

double OcrWindow::ComputeFitScale() const
{
    if (!HasPreview())
        return 1.0;
    return FitScale(ScrollImg->size(), QSize(m_imagePixelWidth, m_imagePixelHeight));
}

void OcrWindow::ApplyFitScale()
{
    if (HasPreview())
        ApplyScale(ComputeFitScale());
}

void OcrWindow::ApplyScale(double scale)
{
    const double s = std::clamp(scale, MinZoom, MaxZoom);
    m_zoomScale = s;
    const int w = std::max(1, int(std::lround(m_imagePixelWidth * s)));
    const int h = std::max(1, int(std::lround(m_imagePixelHeight * s)));
    ImgContainer->setGeometry(ImagePadding, ImagePadding, w, h);
    ImgPreview->setGeometry(0, 0, w, h);
    HighlightOverlay->setGeometry(0, 0, w, h);
    HighlightOverlay->Scale = s;
    HighlightOverlay->update();
    // The scroll viewer takes the new extent at once, so offsets set next apply.
    m_imageContent->resize(w + 2 * ImagePadding, h + 2 * ImagePadding);
}

QPointF OcrWindow::ScrollOffset() const
{
    return QPointF(ScrollImg->horizontalScrollBar()->value(), ScrollImg->verticalScrollBar()->value());
}

void OcrWindow::SetScrollOffset(const QPointF& offset)
{
    ScrollImg->horizontalScrollBar()->setValue(int(std::lround(offset.x())));
    ScrollImg->verticalScrollBar()->setValue(int(std::lround(offset.y())));
}

// ---- canvas

bool OcrWindow::OnCanvasWheel(QWheelEvent* event)
{
    event->accept();
    if (!HasPreview())
        return true;
    const double factor = event->angleDelta().y() > 0 ? WheelStep : 1.0 / WheelStep;
    const double old = m_zoomScale;
    const double next = std::clamp(old * factor, MinZoom, MaxZoom);
    if (std::abs(next - old) < 0.0001)
        return true;
    // The image point under the pointer, kept under it at the new zoom.
    const QPointF pointer = ScrollImg->viewport()->mapFromGlobal(event->globalPosition());
    const QPointF imagePoint = QPointF(ImgContainer->mapFrom(ScrollImg->viewport(), pointer.toPoint())) / old;
    m_fitToView = false;
    ApplyScale(next);
    SetScrollOffset(imagePoint * next + QPointF(ImagePadding, ImagePadding) - pointer);
    return true;
}

void OcrWindow::OnCanvasDoubleTapped()
{
    if (!HasPreview())
        return;
    m_fitToView = true;
    ApplyFitScale();
    SetScrollOffset(QPointF(0, 0));
}

void OcrWindow::OnCanvasPointerPressed(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !HasPreview())
        return;
    m_panArmed = true;
    m_isPanning = false;
    m_panStartPoint = event->scenePosition();
    m_panStartOffset = ScrollOffset();
}

void OcrWindow::OnCanvasPointerMoved(QMouseEvent* event)
{
    if (!m_panArmed)
        return;
    const QPointF d = event->scenePosition() - m_panStartPoint;
    if (!m_isPanning) {
        if (std::hypot(d.x(), d.y()) <= 5)
            return;
        m_fitToView = false;
        m_isPanning = true;
        CanvasHost->setCursor(Qt::OpenHandCursor);
    }
    SetScrollOffset(m_panStartOffset - d);
}

void OcrWindow::OnCanvasPointerReleased()
{
    if (m_isPanning)
        CanvasHost->unsetCursor();
    m_panArmed = false;
    m_isPanning = false;
}

void OcrWindow::OnCanvasPointerCaptureLost()
{
    m_panArmed = false;
    m_isPanning = false;
    CanvasHost->unsetCursor();
}

void OcrWindow::OnCanvasSizeChanged()
{
    if (m_fitToView && HasPreview())
        ApplyFitScale();
}

// ---- linkage

void OcrWindow::OnOverlayBoxHoverChanged(int index)
{
    const auto singleEditing = std::count_if(m_lines.cbegin(), m_lines.cend(),
                                             [](const OcrLineItem* line) { return line->IsSingleEditing(); });
    const auto mapped =
        std::count_if(m_lines.cbegin(), m_lines.cend(), [](const OcrLineItem* line) { return line->BoxIndex() >= 0; });
    Core::AppLogger::Info(QStringLiteral("[OcrHover] 窗口侧回调 hoverIndex=%1 门控: linkage=%2 editMode=%3 dragging=%4 "
                                         "单行编辑=%5 | 行数=%6 可映射行=%7 视图=初始%8/合并%9/排版%10")
                              .arg(index)
                              .arg(Flag(m_linkageOn), Flag(m_globalEditMode), Flag(m_isDraggingLine))
                              .arg(singleEditing)
                              .arg(m_lines.size())
                              .arg(mapped)
                              .arg(Flag(m_initialViewShown), Flag(m_mergedView), Flag(m_reflowViewShown)));
    if (!m_linkageOn || m_globalEditMode || m_isDraggingLine || singleEditing > 0)
        return;
    OcrLineItem* first = nullptr;
    for (OcrLineItem* line : m_lines) {
        line->SetIsHovered(index >= 0 && line->BoxIndex() == index && line->Index() != m_selectedIndex);
        if (first == nullptr && index >= 0 && line->BoxIndex() == index)
            first = line;
    }
    if (first != nullptr) {
        if (OcrLineCard* card = CardOf(first))
            ScrollTxt->ensureWidgetVisible(card, 0, 0);
    }
}

void OcrWindow::OnOverlayBoxClicked(int index)
{
    if (!m_linkageOn)
        return;
    LeaveAllSingleEditing();
    const auto found = std::find_if(m_lines.cbegin(), m_lines.cend(),
                                    [index](const OcrLineItem* line) { return line->BoxIndex() == index; });
    if (index >= 0 && found != m_lines.cend())
        SelectLine(*found, true);
    else
        ClearSelection();
}

void OcrWindow::OnLinkageSwitchChanged()
{
    const bool on = TglLinkage->isChecked();
    if (on == m_linkageOn)
        return;
    m_linkageOn = on;
    HighlightOverlay->SetLinkageEnabled(on);
    if (!on)
        ClearSelection();
    ShowToast(on ? QStringLiteral("已开启原图-文本联动") : QStringLiteral("已关闭联动（纯展示模式）"));
}

void OcrWindow::SyncEditedIndicesToOverlay()
{
    QList<const OcrLineItem*> sources(m_lines.cbegin(), m_lines.cend());
    if (m_reflowApplied && !m_initialViewShown)
        sources.append(QList<const OcrLineItem*>(m_reflowCards.cbegin(), m_reflowCards.cend()));
    QSet<int> marked;
    for (const OcrLineItem* line : sources) {
        if (!line->IsEdited() || line->BoxIndex() < 0)
            continue;
        for (int index : line->BoxIndices()) {
            if (index >= 0)
                marked.insert(index);
        }
    }
    if (marked.isEmpty())
        HighlightOverlay->EditedIndices.reset();
    else
        HighlightOverlay->EditedIndices = marked;
    HighlightOverlay->update();
}

// ---- event routing

bool OcrWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Events while the layout is still being built.
    if (HighlightOverlay == nullptr)
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // Qt hands a press on to every parent in turn; the first is the pressed control.
        const quint64 stamp = mouse->timestamp();
        const bool passedOn =
            stamp == m_lastTunnelPress && m_lastTunnelTarget && widget->isAncestorOf(m_lastTunnelTarget);
        if (widget->window() == this && !passedOn) {
            m_lastTunnelPress = stamp;
            m_lastTunnelTarget = widget;
            OnGrowMenuGlobalPointerPressed(widget);
            OnGlobalPointerPressed(widget);
        }
    }
    // A release that a region click handled still ends the canvas pan.
    if (type == QEvent::MouseButtonRelease && watched->isWidgetType() &&
        (watched == CanvasHost || CanvasHost->isAncestorOf(static_cast<QWidget*>(watched))) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        OnCanvasPointerReleased();
    if (watched == m_titleBar && type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        OnTitleBarPointerPressed();

    if (watched == CanvasHost) {
        switch (type) {
        case QEvent::MouseButtonPress:
            OnCanvasPointerPressed(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseMove:
            OnCanvasPointerMoved(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonDblClick:
            OnCanvasDoubleTapped();
            break;
        case QEvent::Resize:
            OnCanvasSizeChanged();
            break;
        case QEvent::Hide:
            OnCanvasPointerCaptureLost();
            break;
        case QEvent::Wheel:
            return OnCanvasWheel(static_cast<QWheelEvent*>(event));
        default:
            break;
        }
        return false;
    }
    if (watched == ScrollImg->viewport() && type == QEvent::Wheel)
        return OnCanvasWheel(static_cast<QWheelEvent*>(event));

    if ((watched == ScrollTxt->viewport() || watched == ItemsTextLines) && type == QEvent::MouseButtonPress) {
        auto* widget = static_cast<QWidget*>(watched);
        const QWidget* under = widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (OcrLineCard::Containing(under) == nullptr)
            OnScrollTxtPointerPressed();
        return false;
    }

    // Every event of the application passes here: only these reach a card.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusOut:
    case QEvent::KeyPress:
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        OcrLineCard* card = OcrLineCard::Containing(widget);
        if (card != nullptr && card->Item() != nullptr && m_cardRows->Contains(card)) {
            OcrLineItem* item = card->Item();
            if (widget == card->Card()) {
                // A handled event also stops going on to the list's parents.
                const auto handled = [event](bool done) {
                    if (done)
                        event->accept();
                    return done;
                };
                switch (type) {
                case QEvent::MouseButtonPress:
                    return handled(OnLineCardPointerPressed(item, static_cast<QMouseEvent*>(event)));
                case QEvent::MouseMove:
                    return handled(OnLineCardPointerMoved(static_cast<QMouseEvent*>(event)));
                case QEvent::MouseButtonRelease:
                    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                        return false;
                    return handled(OnLineCardPointerReleased());
                case QEvent::MouseButtonDblClick:
                    OnLineCardDoubleTapped(item);
                    return handled(true);
                case QEvent::Enter:
                    OnLineCardPointerEntered(item);
                    break;
                case QEvent::Leave:
                    OnLineCardPointerExited(item);
                    break;
                default:
                    break;
                }
            } else if (widget == card->BuiltEditBox()) {
                switch (type) {
                case QEvent::FocusOut:
                    OnLineTextBoxLostFocus(item);
                    break;
                case QEvent::KeyPress:
                    if (OnLineTextBoxKeyDown(item, static_cast<QKeyEvent*>(event))) {
                        event->accept();
                        return true;
                    }
                    return false;
                default:
                    break;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Ostrane::Windows
