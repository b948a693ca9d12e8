#include "controls/StickerCardHighlightLayer.h"

#include "core/capture/selection/SuperellipseCorners.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Ostrane::Controls {

using Core::Capture::SuperellipseCorners;

namespace {

constexpr double Tolerance = 0.01;

bool SameValues(const StickerCardHighlightLayer::Highlight& a, const StickerCardHighlightLayer::Highlight& b)
{
    return a.Visible == b.Visible && a.Rect == b.Rect && std::abs(a.Radius - b.Radius) < Tolerance &&
           std::abs(a.Stroke - b.Stroke) < Tolerance && a.Colour == b.Colour;
}

} // namespace

StickerCardHighlightLayer::StickerCardHighlightLayer(QObject* parent)
    : QObject(parent)
{}

bool StickerCardHighlightLayer::UpdateHighlight(bool visible, const QRectF& rect, double radius, double stroke,
                                                const QColor& colour)
{
    const Highlight next{visible, rect, radius, stroke, colour};
    if (SameValues(next, m_values))
        return false;
    m_values = next;
    emit RedrawRequested();
    return true;
}

void StickerCardHighlightLayer::Paint(QPainter& painter, double s)
{
    if (!m_values.Visible || m_values.Rect.width() <= 0 || m_values.Rect.height() <= 0)
        return;
    if (!(s > 0))
        s = 1.0;
    painter.save();
    painter.scale(1.0 / s, 1.0 / s);
    m_renderer.Draw(painter, m_values, s);
    painter.restore();
}

QPolygonF StickerCardHighlightLayer::Renderer::Outline(const Highlight& v, double s)
{
    const QRectF rect(v.Rect.x() * s, v.Rect.y() * s, v.Rect.width() * s, v.Rect.height() * s);
    const QPolygonF plain = SuperellipseCorners::BuildOutline(rect, static_cast<float>(v.Radius * s));
    if (v.Stroke * s > 0) {
        const QPolygonF grown = SuperellipseCorners::OffsetOutlineConvex(plain, static_cast<float>(-v.Stroke * s));
        if (grown.size() >= 3)
            return grown;
    }
    return plain;
}

void StickerCardHighlightLayer::Renderer::Draw(QPainter& painter, const Highlight& v, double s)
{
    if (!v.Visible || v.Rect.width() <= 0 || v.Rect.height() <= 0)
        return;
    if (!(s > 0))
        s = 1.0;
    if (m_scale != s || !SameValues(m_key, v) || m_key.Rect != v.Rect) {
        m_key = v;
        m_scale = s;
        m_outline = Outline(v, s);
        QColor glowColour = v.Colour;
        glowColour.setAlpha(GlowAlpha);
        m_glow = StrokeGlow::Render(m_outline, glowColour, GlowWidthDip * s, GlowSigmaDip * s);
        ++m_builds;
    }
    if (m_outline.size() < 3)
        return;
    painter.save();
    m_glow.Draw(painter);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(v.Colour, LineWidthDip * s));
    painter.drawPolygon(m_outline);
    painter.restore();
}

} // namespace Ostrane::Controls
