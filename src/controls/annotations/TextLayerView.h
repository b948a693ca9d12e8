#pragma once

#include <QGraphicsView>

namespace Ostrane::Services {
class TextAnnotationController;
}

namespace Ostrane::Controls {

// The transparent view of a text controller's layers laid over a host
// widget: scene coordinates are the host's canvas DIPs. Presses that hit no
// layer, and moves outside a drag, fall through to the host.
class TextLayerView final : public QGraphicsView
{
    Q_OBJECT

public:
    explicit TextLayerView(QWidget* host);

    void SetController(Services::TextAnnotationController* controller);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void HandlePress(QMouseEvent* event, int clickCount);

    Services::TextAnnotationController* m_controller = nullptr;
};

} // namespace Ostrane::Controls
