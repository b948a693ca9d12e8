#include "controls/annotations/CounterSwatch.h"

#include "controls/annotations/CounterPainter.h"
#include "core/capture/annotations/CounterShape.h"
#include "core/capture/annotations/CounterStyleSettings.h"

#include <QPainter>

#include <cmath>

namespace Ostrane::Controls {

using namespace Core::Capture::Annotations;

namespace {

// Shape coordinates are the control's own; one mapping serves every swatch.
const CounterPainter::MapPoint& IdentityMap()
{
    static const CounterPainter::MapPoint map = [](FloatPoint p) { return QPointF(p.X, p.Y); };
    return map;
}

} // namespace

CounterSwatch::CounterSwatch(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CounterSwatch::SetRadius(double radius)
{
    const double clamped = std::max(8.0, radius);
    if (std::abs(clamped - m_radius) < 0.01)
        return;
    m_radius = clamped;
    Invalidate();
}

void CounterSwatch::SetGlyph(CounterGlyphShape glyph)
{
    if (glyph == m_glyph)
        return;
    m_glyph = glyph;
    Invalidate();
}

void CounterSwatch::SetFill(CounterFillMode fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    Invalidate();
}

void CounterSwatch::SetSerialKind(CounterSerialKind kind)
{
    if (kind == m_serialKind)
        return;
    m_serialKind = kind;
    Invalidate();
}

void CounterSwatch::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    Invalidate();
}

void CounterSwatch::Invalidate()
{
    ++m_repaintRequests;
    update();
}

void CounterSwatch::Render(QPainter& painter) const
{
    if (width() <= 0 || height() <= 0)
        return;
    CounterStyleSettings style;
    style.Serial = m_serialKind;
    style.Glyph = m_glyph;
    style.Fill = m_fill;
    style.TailHead = ArrowAnnotationStyle::Sharp;
    style.CapsuleCorner = 100;
    const auto shape = style.NewShape(FloatPoint{static_cast<float>(width() / 2.0), static_cast<float>(height() / 2.0)},
                                      1, static_cast<float>(m_radius), m_color.rgba());
    painter.setRenderHint(QPainter::Antialiasing);
    CounterPainter::Paint(painter, *shape, 1, IdentityMap());
}

void CounterSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter);
}

} // namespace Ostrane::Controls
