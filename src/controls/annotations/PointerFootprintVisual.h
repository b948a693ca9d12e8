#pragma once

#include <QWidget>

namespace Ostrane::Controls {

class AnnotationLayer;

// The circle under the pointer that shows the brush or eraser size, as a
// small child of its layer so that following the pointer repaints only a
// square around the circle. Never takes input.
class PointerFootprintVisual : public QWidget
{
    Q_OBJECT

public:
    explicit PointerFootprintVisual(AnnotationLayer* owner);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnnotationLayer* m_owner;
};

} // namespace Ostrane::Controls
