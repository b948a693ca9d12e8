#include "controls/StickerShadowLayer.h"

#include "base/util/Numeric.h"
#include "controls/HaloTiles.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ostrane::Controls {

namespace {

constexpr double GeometryTolerance = 0.01;

double NonNegative(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

} // namespace

StickerShadowLayer::StickerShadowLayer(QObject* parent)
    : QObject(parent)
{}

void StickerShadowLayer::SetShadowEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit RedrawRequested();
    emit Changed();
}

void StickerShadowLayer::SetShadowColor(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    emit RedrawRequested();
    emit Changed();
}

void StickerShadowLayer::SetCardGeometry(double inset, double radius, double stroke)
{
    inset = NonNegative(inset);
    radius = NonNegative(radius);
    stroke = NonNegative(stroke);
    if (std::abs(inset - m_inset) < GeometryTolerance && std::abs(radius - m_radius) < GeometryTolerance &&
        std::abs(stroke - m_stroke) < GeometryTolerance)
        return;
    m_inset = inset;
    m_radius = radius;
    m_stroke = stroke;
    emit RedrawRequested();
    emit Changed();
}

void StickerShadowLayer::SetParentScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1.0;
    if (scale == m_parentScale)
        return;
    m_parentScale = scale;
    emit RedrawRequested();
}

float StickerShadowLayer::Quarter(double x)
{
    return static_cast<float>(Core::RoundHalfEven(4.0 * x) / 4.0);
}

void StickerShadowLayer::Paint(QPainter& painter, const QSizeF& size, double s)
{
    if (!m_enabled || size.width() <= 0 || size.height() <= 0)
        return;
    if (!(s > 0))
        s = 1.0;
    const double w = (size.width() - 2 * m_inset) * s;
    const double h = (size.height() - 2 * m_inset) * s;
    if (w <= 0 || h <= 0)
        return;
    const float radius = Quarter(std::min(std::max(s * m_radius, 0.0), 0.5 * std::min(w, h)));
    const float stroke = Quarter(s * m_stroke);
    const auto extent = static_cast<float>(s * ExtentDip / m_parentScale);
    const auto sigma = static_cast<float>(s * SigmaDip / m_parentScale);
    const QRgb colour = m_colour.rgba();
    // A tile that a paint still holds stays alive through its own copy.
    if (!Matches(m_tile, s, radius, stroke, extent, sigma, colour))
        m_tile = BuildTile(s, radius, stroke, extent, sigma, colour);
    if (m_tile.Image.isNull())
        return;
    const double left = m_inset * s;
    painter.save();
    painter.scale(1.0 / s, 1.0 / s);
    DrawHalo(painter, m_tile, QRectF(QPointF(left, left), QSizeF(w, h)));
    painter.restore();
}

StickerShadowLayer::HaloTile StickerShadowLayer::BuildTile(double renderScale, float radius, float stroke, float extent,
                                                           float sigma, QRgb colour)
{
    HaloTiles::Tile built = HaloTiles::Build(radius, stroke, extent, sigma, colour);
    ++s_builds;
    return HaloTile{std::move(built.Bitmap),
                    built.Pad,
                    built.Radius,
                    built.Size,
                    renderScale,
                    radius,
                    stroke,
                    extent,
                    sigma,
                    colour};
}

bool StickerShadowLayer::Matches(const HaloTile& tile, double renderScale, float radius, float stroke, float extent,
                                 float sigma, QRgb colour)
{
    return tile.RenderScale == renderScale && tile.Radius == radius && tile.Stroke == stroke && tile.Extent == extent &&
           tile.Sigma == sigma && tile.Colour == colour;
}

void StickerShadowLayer::DrawHalo(QPainter& painter, const HaloTile& tile, const QRectF& inner)
{
    if (tile.Image.isNull() || tile.Size < 2)
        return;
    const double L = inner.left(), T = inner.top(), R = inner.right(), B = inner.bottom();
    const double P = tile.Pad, Rc = tile.RadiusCeiling, S = tile.Size;
    const double cx = (L + R) / 2, cy = (T + B) / 2;
    const QImage& image = tile.Image;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    struct Corner
    {
        QRectF Clip;
        QPointF Translate;
        double Sx, Sy;
    };
    const Corner corners[] = {
        {QRectF(QPointF(L - P - 1, T - P - 1), QPointF(cx, cy)), {L - P, T - P}, 1, 1},
        {QRectF(QPointF(cx, T - P - 1), QPointF(R + P + 1, cy)), {R + P, T - P}, -1, 1},
        {QRectF(QPointF(L - P - 1, cy), QPointF(cx, B + P + 1)), {L - P, B + P}, 1, -1},
        {QRectF(QPointF(cx, cy), QPointF(R + P + 1, B + P + 1)), {R + P, B + P}, -1, -1},
    };
    const QRectF cornerSource(0, 0, S - 1, S - 1);
    for (const Corner& corner : corners) {
        painter.save();
        painter.setClipRect(corner.Clip, Qt::IntersectClip);
        painter.translate(corner.Translate);
        painter.scale(corner.Sx, corner.Sy);
        painter.drawImage(cornerSource, image, cornerSource);
        painter.restore();
    }
    if (R - Rc > L + Rc) {
        const QRectF column(S - 1, 0, 1, P);
        painter.drawImage(QRectF(QPointF(L + Rc, T - P), QPointF(R - Rc, T)), image, column);
        painter.save();
        painter.translate(0, B + P);
        painter.scale(1, -1);
        painter.drawImage(QRectF(QPointF(L + Rc, 0), QPointF(R - Rc, P)), image, column);
        painter.restore();
    }
    if (B - Rc > T + Rc) {
        const QRectF row(0, S - 1, P, 1);
        painter.drawImage(QRectF(QPointF(L - P, T + Rc), QPointF(L, B - Rc)), image, row);
        painter.save();
        painter.translate(R + P, 0);
        painter.scale(-1, 1);
        painter.drawImage(QRectF(QPointF(0, T + Rc), QPointF(P, B - Rc)), image, row);
        painter.restore();
    }
    painter.restore();
}

double StickerShadowLayer::NormalCdf(double x)
{
    return 0.5 * Erfc(x / -1.4142135623730951);
}

double StickerShadowLayer::Erfc(double x)
{
    const double t = 1.0 / (1.0 + 0.5 * std::abs(x));
    const double y =
        t * std::exp(
                -x * x - 1.26551223 +
                t * (1.00002368 +
                     t * (0.37409196 +
                          t * (0.09678418 +
                               t * (-0.18628806 +
                                    t * (0.27886807 + t * (-1.13520398 +
                                                           t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
    return x >= 0.0 ? y : 2.0 - y;
}

} // namespace Ostrane::Controls
