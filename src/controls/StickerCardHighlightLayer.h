#pragma once

#include "controls/StrokeGlow.h"

#include <QColor>
#include <QObject>
#include <QPolygonF>
#include <QRectF>

class QPainter;

namespace Ostrane::Controls {

// The outline highlight of a card whose picture carries a baked shadow band:
// a blurred glow under a thin line around the card's body, in the sticker's
// state colour. Painted as a layer of the sticker's content. UI thread only.
class StickerCardHighlightLayer final : public QObject
{
    Q_OBJECT

public:
    static constexpr int GlowAlpha = 160;
    static constexpr double GlowWidthDip = 3.0;
    static constexpr double GlowSigmaDip = 3.5;
    static constexpr double LineWidthDip = 1.5;

    // Rectangle, radius and stroke in DIP of the layer.
    struct Highlight
    {
        bool Visible = false;
        QRectF Rect;
        double Radius = 0;
        double Stroke = 0;
        QColor Colour = Qt::transparent;
    };

    // Draws highlights in device pixels and keeps the last glow, which only
    // a change of values or scale blurs anew.
    class Renderer
    {
    public:
        // painter in device pixels.
        void Draw(QPainter& painter, const Highlight& values, double s);
        int GlowBuilds() const { return m_builds; }

        // The card body's outline in device pixels, grown by the stroke.
        static QPolygonF Outline(const Highlight& values, double s);

    private:
        Highlight m_key;
        double m_scale = 0;
        QPolygonF m_outline;
        StrokeGlow::Glow m_glow;
        int m_builds = 0;
    };

    explicit StickerCardHighlightLayer(QObject* parent = nullptr);

    // Nothing when all equal (radius and stroke within 0.01); true when the
    // values changed and a redraw was asked for.
    bool UpdateHighlight(bool visible, const QRectF& rect, double radius, double stroke, const QColor& colour);
    const Highlight& Values() const { return m_values; }
    const Renderer& Drawing() const { return m_renderer; }

    // The painter in the layer's DIP coordinates; s the render scaling.
    void Paint(QPainter& painter, double s);

signals:
    void RedrawRequested();

private:
    Highlight m_values;
    Renderer m_renderer;
};

} // namespace Ostrane::Controls
