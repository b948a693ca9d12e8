#pragma once

#include "windows/sticker/PinSurfacePlan.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include <utility>

class QPainter;

namespace Ostrane::Windows {

// The small cached images the layered surface draws its halo, checkerboard
// and card highlight from, so a frame of a large sticker costs a few blits:
// the halo from two corner tiles (rounded and square), the checkerboard from
// a 2 x 2-cell tile, the highlight glow from a nine-patch. Each tile is
// rebuilt only when its key changes. Painters draw in screen px.
class PinSurfaceTiles
{
public:
    struct HaloTile
    {
        QImage Image;
        int Pad = 0;
        int RadiusCeiling = 0;
        int Size = 0;
        HaloKey Key;
    };

    // Makes sure of the rounded tile for key and, when square, of the
    // square-cornered one (the same key with radius 0).
    void EnsureHalo(const HaloKey& key, bool square);
    bool HasHalo(bool square) const;
    // The halo around inner; mask bits 1, 2, 4, 8 draw the top-left,
    // top-right, bottom-left, bottom-right corner square.
    void DrawHalo(QPainter& painter, const IRect& inner, int mask) const;

    void EnsureCheckerTile(quint32 background, quint32 tile, int cell);
    bool HasCheckerTile() const { return !m_checker.isNull(); }
    // Fills rect with the tile repeated from its top-left corner; with part,
    // only that part of it.
    void FillChecker(QPainter& painter, const IRect& rect) const;
    void FillChecker(QPainter& painter, const IRect& rect, const QRect& part) const;

    void DrawCachedCardHighlight(QPainter& painter, float x, float y, float w, float h, float radius, float stroke,
                                 quint32 colour);
    static void DrawCardHighlight(QPainter& painter, float x, float y, float w, float h, float radius, float stroke,
                                  quint32 colour);
    // The highlight's outline: the card's continuous-corner outline grown by
    // the stroke; empty below 3 points.
    static QPolygonF CreateCardHighlightOutline(const QRectF& rect, float radius, float stroke);
    static QPainterPath CreateCardHighlightPath(const QRectF& rect, float radius, float stroke);
    static void DrawHighlightGlow(QPainter& painter, const QPolygonF& outline, quint32 colour, float x, float y,
                                  float w, float h, float radius, float stroke);
    // The blurred stroke of the highlight glow: a 3 px line of the colour at
    // alpha 160 blurred with sigma 3.5, optionally only inside clips.
    static void StrokeGlow(QPainter& painter, const QPolygonF& outline, quint32 colour,
                           const QList<QRectF>& clips = {});

    int TakeHaloBuilds() { return std::exchange(m_haloBuilds, 0); }
    int TakeHighlightBuilds() { return std::exchange(m_highlightBuilds, 0); }
    int HaloBuilds() const { return m_haloBuilds; }
    int HighlightBuilds() const { return m_highlightBuilds; }

    void Release();

private:
    void EnsureHaloTile(HaloTile& tile, const HaloKey& key);
    void DrawCorner(QPainter& painter, const HaloTile& tile, const QRectF& clip, double tx, double ty, double sx,
                    double sy) const;

    HaloTile m_rounded;
    HaloTile m_square;
    QImage m_checker;
    quint32 m_checkerBackground = 0, m_checkerTile = 0;
    int m_checkerCell = 0;
    QImage m_highlight;
    float m_highlightRadius = 0, m_highlightStroke = 0;
    quint32 m_highlightColour = 0;
    int m_haloBuilds = 0;
    int m_highlightBuilds = 0;
};

} // namespace Ostrane::Windows
