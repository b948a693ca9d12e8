#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

#include <atomic>

class QPainter;

namespace Ostrane::Controls {

// The soft halo under a sticker card: one corner tile of HaloTiles, mirrored
// into the four corners and stretched along the sides, rebuilt only when its
// key (render scale, radius, stroke, reach, softness, colour) changes. Painted
// as a layer of the sticker's content, stretched over the content cell; the
// card sits `inset` in from the layer's edges. UI thread only.
class StickerShadowLayer final : public QObject
{
    Q_OBJECT

public:
    // The halo's reach and softness on screen, DIP.
    static constexpr double ExtentDip = 15.0;
    static constexpr double SigmaDip = 6.0;

    // One tile and the key it was built for.
    struct HaloTile
    {
        QImage Image;
        int Pad = 0;
        int RadiusCeiling = 0;
        int Size = 0;
        double RenderScale = 0;
        float Radius = 0, Stroke = 0, Extent = 0, Sigma = 0;
        QRgb Colour = 0;
    };

    explicit StickerShadowLayer(QObject* parent = nullptr);

    bool IsShadowEnabled() const { return m_enabled; }
    void SetShadowEnabled(bool enabled);
    QColor ShadowColor() const { return m_colour; }
    void SetShadowColor(const QColor& colour);
    // DIP, each clamped to >= 0; changes below 0.01 are ignored.
    void SetCardGeometry(double inset, double radius, double stroke);
    double Inset() const { return m_inset; }
    double CornerRadius() const { return m_radius; }
    double StrokeWidth() const { return m_stroke; }
    // The scale of the zoom effect that magnifies the sticker: the halo keeps
    // its on-screen reach and softness under it. Not finite or <= 0 gives 1.
    void SetParentScale(double scale);
    double ParentScale() const { return m_parentScale; }

    // The halo around a layer of this size (DIP) at render scaling s; the
    // painter is in the layer's DIP coordinates.
    void Paint(QPainter& painter, const QSizeF& size, double s);
    const HaloTile& Tile() const { return m_tile; }

    // Halo tiles built by every layer of the process.
    static quint64 BuildCount() { return s_builds.load(); }

    // A tile built for this key (sizes in device pixels); counted in
    // BuildCount.
    static HaloTile BuildTile(double renderScale, float radius, float stroke, float extent, float sigma, QRgb colour);
    // Whether the tile was built for this key (a default tile never was).
    static bool Matches(const HaloTile& tile, double renderScale, float radius, float stroke, float extent, float sigma,
                        QRgb colour);
    // The nine-slice of one tile around the inner rectangle (device pixels;
    // the painter in device pixels too). Nothing is drawn inside it.
    static void DrawHalo(QPainter& painter, const HaloTile& tile, const QRectF& inner);
    // round(4x) / 4, halves to even, as a 32-bit float.
    static float Quarter(double x);

    // The standard normal distribution function. Ring alphas are rounded to
    // bytes, so this fixed approximation, not std::erfc, decides a halo's
    // pixels.
    static double NormalCdf(double x);
    // Complementary error function, Chebyshev fit (fractional error below
    // 1.2e-7).
    static double Erfc(double x);

signals:
    // Enable state, colour or card geometry changed (not the parent scale).
    void Changed();
    // The layer must be painted again.
    void RedrawRequested();

private:
    bool m_enabled = true;
    QColor m_colour = Qt::black;
    double m_inset = 0;
    double m_radius = 0;
    double m_stroke = 0;
    double m_parentScale = 1.0;
    HaloTile m_tile;
    static inline std::atomic<quint64> s_builds{0};
};

} // namespace Ostrane::Controls
