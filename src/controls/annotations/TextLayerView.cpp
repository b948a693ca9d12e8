#include "controls/annotations/TextLayerView.h"

#include "services/annotation/TextAnnotationController.h"
#include "services/annotation/TextLayerEditor.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace Ostrane::Controls {

TextLayerView::TextLayerView(QWidget* host)
    : QGraphicsView(host)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    // The view leaves antialiasing off; the bake draws with it.
    setRenderHint(QPainter::Antialiasing, true);
    setRenderHint(QPainter::TextAntialiasing, true);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // Transparent through attributes: a style sheet would bake its look.
    setAutoFillBackground(false);
    setBackgroundBrush(Qt::NoBrush);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void TextLayerView::SetController(Services::TextAnnotationController* controller)
{
    m_controller = controller;
    setScene(controller != nullptr ? controller->Scene() : nullptr);
    if (scene() != nullptr)
        scene()->setSceneRect(QRectF(QPointF(0, 0), size()));
}

void TextLayerView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (scene() != nullptr)
        scene()->setSceneRect(QRectF(QPointF(0, 0), size()));
}

void TextLayerView::HandlePress(QMouseEvent* event, int clickCount)
{
    if (clickCount > 1) {
        QGraphicsView::mouseDoubleClickEvent(event);
    } else {
        QGraphicsView::mousePressEvent(event);
    }
    if (event->isAccepted() || m_controller == nullptr)
        return;
    // Not taken by a handle or an editing text box: the layer under the pointer.
    if (event->button() == Qt::LeftButton &&
        m_controller->TryHandleTextToolInteraction(event->position(), clickCount)) {
        event->accept();
        return;
    }
    event->ignore();
}

void TextLayerView::mousePressEvent(QMouseEvent* event)
{
    HandlePress(event, 1);
}

void TextLayerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    HandlePress(event, 2);
}

void TextLayerView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_controller != nullptr && m_controller->TryHandleGlobalPointerMoved(event->position())) {
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void TextLayerView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    if (m_controller != nullptr && m_controller->TryHandleGlobalPointerReleased())
        event->accept();
}

void TextLayerView::wheelEvent(QWheelEvent* event)
{
    if (m_controller != nullptr) {
        Services::TextLayerInfo* layer = m_controller->FindTextAtPoint(event->position());
        if (layer != nullptr) {
            const bool editing = layer->Editor != nullptr && layer->Editor->IsEditing();
            m_controller->AdjustTextFontSizeByWheel(
                layer, event->angleDelta().y(), editing ? QStringLiteral("TextBoxWheel") : QStringLiteral("RootWheel"));
            event->accept();
            return;
        }
    }
    event->ignore();
}

void TextLayerView::keyPressEvent(QKeyEvent* event)
{
    // Only a text box being edited takes keys; the rest go on to the host
    // (the scroll area would swallow the arrow keys).
    event->ignore();
    if (scene() != nullptr && scene()->focusItem() != nullptr)
        QGraphicsView::keyPressEvent(event);
    if (m_controller != nullptr)
        m_controller->OnTextEditingKeyDown(event);
}

void TextLayerView::keyReleaseEvent(QKeyEvent* event)
{
    event->ignore();
    if (scene() != nullptr && scene()->focusItem() != nullptr)
        QGraphicsView::keyReleaseEvent(event);
    if (m_controller != nullptr)
        m_controller->OnTextEditingKeyUp(event);
}

} // namespace Ostrane::Controls
