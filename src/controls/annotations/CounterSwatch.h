#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QColor>
#include <QWidget>

namespace Ostrane::Controls {

// A preview of a counter style: a real counter numbered 1, painted by the
// counter painter, so it looks exactly as the tool draws it.
class CounterSwatch final : public QWidget
{
    Q_OBJECT

public:
    explicit CounterSwatch(QWidget* parent = nullptr);

    double Radius() const { return m_radius; }
    Core::Capture::Annotations::CounterGlyphShape Glyph() const { return m_glyph; }
    Core::Capture::Annotations::CounterFillMode Fill() const { return m_fill; }
    Core::Capture::Annotations::CounterSerialKind SerialKind() const { return m_serialKind; }
    QColor Color() const { return m_color; }

    // Never below 8; changes under 0.01 are ignored.
    void SetRadius(double radius);
    void SetGlyph(Core::Capture::Annotations::CounterGlyphShape glyph);
    void SetFill(Core::Capture::Annotations::CounterFillMode fill);
    void SetSerialKind(Core::Capture::Annotations::CounterSerialKind kind);
    void SetColor(const QColor& color);

    int RepaintRequests() const { return m_repaintRequests; }
    void Render(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Invalidate();

    double m_radius = 8;
    Core::Capture::Annotations::CounterGlyphShape m_glyph = Core::Capture::Annotations::CounterGlyphShape::Circle;
    Core::Capture::Annotations::CounterFillMode m_fill = Core::Capture::Annotations::CounterFillMode::Solid;
    Core::Capture::Annotations::CounterSerialKind m_serialKind = Core::Capture::Annotations::CounterSerialKind::Number;
    QColor m_color = QColor::fromRgba(0xFF3388FF);
    int m_repaintRequests = 0;
};

} // namespace Ostrane::Controls
