#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QWidget>

namespace Ostrane::Controls {

// A live preview of an arrow head, drawn as the arrow tool draws it; the
// current style in the accent brush.
class ArrowHeadSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ArrowHeadSwatch(QWidget* parent = nullptr);

    Core::Capture::Annotations::ArrowAnnotationStyle HeadStyle() const { return m_headStyle; }
    bool DesignedBody() const { return m_designedBody; }
    bool DoubleHead() const { return m_doubleHead; }
    bool IsCurrent() const { return m_isCurrent; }

    // Each repaints only on a change.
    void SetHeadStyle(Core::Capture::Annotations::ArrowAnnotationStyle style);
    void SetDesignedBody(bool on);
    void SetDoubleHead(bool on);
    void SetIsCurrent(bool on);

    // How many times it was asked to repaint.
    int RepaintRequests() const { return m_repaintRequests; }

    void Render(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Invalidate();

    Core::Capture::Annotations::ArrowAnnotationStyle m_headStyle =
        Core::Capture::Annotations::ArrowAnnotationStyle::Designed;
    bool m_designedBody = true;
    bool m_doubleHead = false;
    bool m_isCurrent = false;
    int m_repaintRequests = 0;
};

} // namespace Ostrane::Controls
