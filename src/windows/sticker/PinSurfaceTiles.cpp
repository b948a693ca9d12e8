#include "windows/sticker/PinSurfaceTiles.h"

#include "controls/HaloTiles.h"
#include "controls/StrokeGlow.h"
#include "core/capture/selection/SuperellipseCorners.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {
namespace {

using Core::Capture::SuperellipseCorners;

QRectF Ltrb(double l, double t, double r, double b)
{
    return QRectF(l, t, r - l, b - t);
}

QColor Argb(quint32 argb)
{
    return QColor::fromRgba(argb);
}

} // namespace

void PinSurfaceTiles::EnsureHaloTile(HaloTile& tile, const HaloKey& key)
{
    if (!tile.Image.isNull() && tile.Key == key)
        return;
    const Controls::HaloTiles::Tile built =
        Controls::HaloTiles::Build(key.Radius, key.Stroke, key.Extent, key.Sigma, key.Argb);
    ++m_haloBuilds;
    tile.Image = built.Bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    tile.Pad = built.Pad;
    tile.RadiusCeiling = built.Radius;
    tile.Size = built.Size;
    tile.Key = key;
}

void PinSurfaceTiles::EnsureHalo(const HaloKey& key, bool square)
{
    EnsureHaloTile(m_rounded, key);
    if (square) {
        HaloKey squareKey = key;
        squareKey.Radius = 0;
        EnsureHaloTile(m_square, squareKey);
    }
}

bool PinSurfaceTiles::HasHalo(bool square) const
{
    return !m_rounded.Image.isNull() && (!square || !m_square.Image.isNull());
}

void PinSurfaceTiles::DrawCorner(QPainter& painter, const HaloTile& tile, const QRectF& clip, double tx, double ty,
                                 double sx, double sy) const
{
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.translate(tx, ty);
    painter.scale(sx, sy);
    const QRectF corner(0, 0, tile.Size - 1, tile.Size - 1);
    painter.drawImage(corner, tile.Image, corner);
    painter.restore();
}

void PinSurfaceTiles::DrawHalo(QPainter& painter, const IRect& inner, int mask) const
{
    const double L = inner.L, T = inner.T, R = inner.R, B = inner.B;
    const double cx = (L + R) / 2.0, cy = (T + B) / 2.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const HaloTile& tl = (mask & 1) ? m_square : m_rounded;
    const HaloTile& tr = (mask & 2) ? m_square : m_rounded;
    const HaloTile& bl = (mask & 4) ? m_square : m_rounded;
    const HaloTile& br = (mask & 8) ? m_square : m_rounded;
    DrawCorner(painter, tl, Ltrb(L - tl.Pad - 1, T - tl.Pad - 1, cx, cy), L - tl.Pad, T - tl.Pad, 1, 1);
    DrawCorner(painter, tr, Ltrb(cx, T - tr.Pad - 1, R + tr.Pad + 1, cy), R + tr.Pad, T - tr.Pad, -1, 1);
    DrawCorner(painter, bl, Ltrb(L - bl.Pad - 1, cy, cx, B + bl.Pad + 1), L - bl.Pad, B + bl.Pad, 1, -1);
    DrawCorner(painter, br, Ltrb(cx, cy, R + br.Pad + 1, B + br.Pad + 1), R + br.Pad, B + br.Pad, -1, -1);

    // The straight edges stretch the rounded tile's one-pixel profile.
    const QImage& tile = m_rounded.Image;
    const int P = m_rounded.Pad, S = m_rounded.Size;
    const QRectF topProfile = Ltrb(S - 1, 0, S, P);
    const QRectF leftProfile = Ltrb(0, S - 1, P, S);
    if (R - tr.RadiusCeiling > L + tl.RadiusCeiling)
        painter.drawImage(Ltrb(L + tl.RadiusCeiling, T - P, R - tr.RadiusCeiling, T), tile, topProfile);
    if (L + bl.RadiusCeiling < R - br.RadiusCeiling) {
        painter.save();
        painter.translate(0, B + P);
        painter.scale(1, -1);
        painter.drawImage(Ltrb(L + bl.RadiusCeiling, 0, R - br.RadiusCeiling, P), tile, topProfile);
        painter.restore();
    }
    if (B - bl.RadiusCeiling > T + tl.RadiusCeiling)
        painter.drawImage(Ltrb(L - P, T + tl.RadiusCeiling, L, B - bl.RadiusCeiling), tile, leftProfile);
    if (B - br.RadiusCeiling > T + tr.RadiusCeiling) {
        painter.save();
        painter.translate(R + P, 0);
        painter.scale(-1, 1);
        painter.drawImage(Ltrb(0, T + tr.RadiusCeiling, P, B - br.RadiusCeiling), tile, leftProfile);
        painter.restore();
    }
    painter.restore();
}

void PinSurfaceTiles::EnsureCheckerTile(quint32 background, quint32 tile, int cell)
{
    if (!m_checker.isNull() && background == m_checkerBackground && tile == m_checkerTile && cell == m_checkerCell)
        return;
    const int c = std::max(1, cell);
    QImage image(2 * c, 2 * c, QImage::Format_ARGB32_Premultiplied);
    image.fill(Argb(background));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, c, c), Argb(tile));
    painter.fillRect(QRect(c, c, c, c), Argb(tile));
    painter.end();
    m_checker = image;
    m_checkerBackground = background;
    m_checkerTile = tile;
    m_checkerCell = cell;
}

void PinSurfaceTiles::FillChecker(QPainter& painter, const IRect& rect) const
{
    FillChecker(painter, rect, QRect(rect.L, rect.T, rect.W(), rect.H()));
}

void PinSurfaceTiles::FillChecker(QPainter& painter, const IRect& rect, const QRect& part) const
{
    const QRect shown = part.intersected(QRect(rect.L, rect.T, rect.W(), rect.H()));
    if (shown.isEmpty())
        return;
    QBrush brush(m_checker);
    brush.setTransform(QTransform::fromTranslate(rect.L, rect.T));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(shown, brush);
    painter.restore();
}

QPolygonF PinSurfaceTiles::CreateCardHighlightOutline(const QRectF& rect, float radius, float stroke)
{
    QPolygonF outline = SuperellipseCorners::BuildOutline(rect, radius);
    if (stroke > 0) {
        const QPolygonF grown = SuperellipseCorners::OffsetOutlineConvex(outline, -stroke);
        if (grown.size() >= 3)
            outline = grown;
    }
    return outline.size() >= 3 ? outline : QPolygonF();
}

QPainterPath PinSurfaceTiles::CreateCardHighlightPath(const QRectF& rect, float radius, float stroke)
{
    const QPolygonF outline = CreateCardHighlightOutline(rect, radius, stroke);
    QPainterPath path;
    if (!outline.isEmpty()) {
        path.addPolygon(outline);
        path.closeSubpath();
    }
    return path;
}

void PinSurfaceTiles::StrokeGlow(QPainter& painter, const QPolygonF& outline, quint32 colour,
                                 const QList<QRectF>& clips)
{
    QColor glowColour = Argb(colour);
    glowColour.setAlpha(160);
    const Controls::StrokeGlow::Glow glow = Controls::StrokeGlow::Render(outline, glowColour, 3.0, 3.5);
    if (glow.IsEmpty())
        return;
    if (clips.isEmpty()) {
        glow.Draw(painter);
        return;
    }
    for (const QRectF& clip : clips) {
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        glow.Draw(painter);
        painter.restore();
    }
}

void PinSurfaceTiles::DrawHighlightGlow(QPainter& painter, const QPolygonF& outline, quint32 colour, float x, float y,
                                        float w, float h, float radius, float stroke)
{
    if (radius <= 0.5f || 2 * (radius + stroke + 40) >= std::min(w, h)) {
        StrokeGlow(painter, outline, colour);
        return;
    }
    const double g = radius + stroke + 40;
    const double left = x - stroke - 20, top = y - stroke - 20;
    const double right = x + w + stroke + 20, bottom = y + h + stroke + 20;
    StrokeGlow(painter, outline, colour,
               {Ltrb(left, top, right, top + g), Ltrb(left, bottom - g, right, bottom),
                Ltrb(left, top + g, left + g, bottom - g), Ltrb(right - g, top + g, right, bottom - g)});
}

void PinSurfaceTiles::DrawCardHighlight(QPainter& painter, float x, float y, float w, float h, float radius,
                                        float stroke, quint32 colour)
{
    const QPolygonF outline = CreateCardHighlightOutline(QRectF(x, y, w, h), radius, stroke);
    if (outline.isEmpty())
        return;
    DrawHighlightGlow(painter, outline, colour, x, y, w, h, radius, stroke);
    QPainterPath path;
    path.addPolygon(outline);
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Argb(colour), 1.5));
    painter.drawPath(path);
    painter.restore();
}

void PinSurfaceTiles::DrawCachedCardHighlight(QPainter& painter, float x, float y, float w, float h, float radius,
                                              float stroke, quint32 colour)
{
    const int W = int(std::ceil(radius + stroke + 20));
    const int X = int(std::ceil(stroke + 20));
    const int l = W + X;
    if (radius <= 8 || 2 * (radius + stroke + 40) >= std::min(w, h) || l > 1024) {
        DrawCardHighlight(painter, x, y, w, h, radius, stroke, colour);
        return;
    }
    const QPolygonF outline = CreateCardHighlightOutline(QRectF(x, y, w, h), radius, stroke);
    const QPainterPath path = CreateCardHighlightPath(QRectF(x, y, w, h), radius, stroke);
    if (m_highlight.isNull() || m_highlightRadius != radius || m_highlightStroke != stroke ||
        m_highlightColour != colour) {
        QImage tile(2 * l + 1, 2 * l + 1, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter tp(&tile);
        struct Region
        {
            QRectF Area;
            QPointF Screen;
        };
        const Region regions[] = {
            {Ltrb(0, 0, l, l), {x - X, y - X}},
            {Ltrb(l + 1, 0, 2 * l + 1, l), {x + w - W, y - X}},
            {Ltrb(0, l + 1, l, 2 * l + 1), {x - X, y + h - W}},
            {Ltrb(l + 1, l + 1, 2 * l + 1, 2 * l + 1), {x + w - W, y + h - W}},
            {Ltrb(l, 0, l + 1, l), {x + W, y - X}},
            {Ltrb(l, l + 1, l + 1, 2 * l + 1), {x + W, y + h - W}},
            {Ltrb(0, l, l, l + 1), {x - X, y + W}},
            {Ltrb(l + 1, l, 2 * l + 1, l + 1), {x + w - W, y + W}},
        };
        // One blur of the whole outline, cut into the eight regions.
        QColor glowColour = Argb(colour);
        glowColour.setAlpha(160);
        const Controls::StrokeGlow::Glow glow = Controls::StrokeGlow::Render(outline, glowColour, 3.0, 3.5);
        for (const Region& region : regions) {
            if (glow.IsEmpty())
                break;
            tp.save();
            tp.setClipRect(region.Area);
            tp.translate(region.Area.topLeft() - region.Screen);
            glow.Draw(tp);
            tp.restore();
        }
        tp.end();
        m_highlight = tile;
        m_highlightRadius = radius;
        m_highlightStroke = stroke;
        m_highlightColour = colour;
        ++m_highlightBuilds;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& t = m_highlight;
    painter.drawImage(Ltrb(x - X, y - X, x + W, y + W), t, Ltrb(0, 0, l, l));
    painter.drawImage(Ltrb(x + w - W, y - X, x + w + X, y + W), t, Ltrb(l + 1, 0, 2 * l + 1, l));
    painter.drawImage(Ltrb(x - X, y + h - W, x + W, y + h + X), t, Ltrb(0, l + 1, l, 2 * l + 1));
    painter.drawImage(Ltrb(x + w - W, y + h - W, x + w + X, y + h + X), t, Ltrb(l + 1, l + 1, 2 * l + 1, 2 * l + 1));
    painter.drawImage(Ltrb(x + W, y - X, x + w - W, y + W), t, Ltrb(l, 0, l + 1, l));
    painter.drawImage(Ltrb(x + W, y + h - W, x + w - W, y + h + X), t, Ltrb(l, l + 1, l + 1, 2 * l + 1));
    painter.drawImage(Ltrb(x - X, y + W, x + W, y + h - W), t, Ltrb(0, l, l, l + 1));
    painter.drawImage(Ltrb(x + w - W, y + W, x + w + X, y + h - W), t, Ltrb(l + 1, l, 2 * l + 1, l + 1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Argb(colour), 1.5));
    painter.drawPath(path);
    painter.restore();
}

void PinSurfaceTiles::Release()
{
    m_rounded = {};
    m_square = {};
    m_checker = {};
    m_highlight = {};
}

} // namespace Ostrane::Windows
