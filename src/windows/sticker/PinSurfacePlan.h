#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QtGlobal>

namespace Ostrane::Windows {

// One picture of a canvas sticker on the layered surface (physical px).
struct PinPicture
{
    QImage Image;
    double L = 0, T = 0, W = 0, H = 0;
};

// What a sticker shows through its layered surface, in physical screen px.
struct PinFrame
{
    double ImageX = 0, ImageY = 0, ImageW = 0, ImageH = 0;
    double ClipL = 0, ClipT = 0, ClipR = 0, ClipB = 0;
    double WindowL = 0, WindowT = 0, WindowR = 0, WindowB = 0;
    bool HasHalo = false;
    double CardX = 0, CardY = 0, CardW = 0, CardH = 0;
    quint32 HaloArgb = 0;
    double HaloInset = 0, HaloRadius = 0, HaloStroke = 0, HaloExtent = 0, HaloSigma = 0;
    bool HasChecker = false;
    double CheckerX = 0, CheckerY = 0, CheckerW = 0, CheckerH = 0;
    quint32 CheckerBgArgb = 0, CheckerTileArgb = 0;
    int CheckerCell = 0;
    bool HasTint = false;
    double TintX = 0, TintY = 0, TintW = 0, TintH = 0;
    quint32 TintArgb = 0;
    bool HasHighlight = false;
    double HighlightX = 0, HighlightY = 0, HighlightW = 0, HighlightH = 0;
    double HighlightRadius = 0, HighlightStroke = 0;
    quint32 HighlightArgb = 0;
    quint8 ConstantAlpha = 255;
    bool Downscale = false;
};

// Integer edges; W and H follow from them.
struct IRect
{
    int L = 0, T = 0, R = 0, B = 0;

    int W() const { return R - L; }
    int H() const { return B - T; }
    bool Empty() const { return L >= R || T >= B; }
    IRect Shift(int dx, int dy) const { return {L + dx, T + dy, R + dx, B + dy}; }
    IRect Inflate(int n) const { return {L - n, T - n, R + n, B + n}; }
    IRect Intersect(const IRect& o) const;
    IRect Union(const IRect& o) const;
    QRectF ToSk() const { return QRectF(L, T, double(R) - L, double(B) - T); }

    friend bool operator==(const IRect&, const IRect&) = default;
};

// The parameters one halo tile is built for.
struct HaloKey
{
    float Radius = 0, Stroke = 0, Extent = 0, Sigma = 0;
    quint32 Argb = 0;

    friend bool operator==(const HaloKey&, const HaloKey&) = default;
};

// The integer plan of one frame: equal plans draw the same pixels.
struct PinLayout
{
    int SurfaceL = 0, SurfaceT = 0, SurfaceW = 0, SurfaceH = 0;
    IRect ImageRect;
    IRect ClipRect;
    int ContentVersion = 0;
    bool Downscale = false;
    bool HaloOn = false;
    IRect HaloInner;
    IRect WindowRect;
    HaloKey HaloTileKey;
    int CornerMask = 0;
    bool CheckerOn = false;
    IRect CheckerRect;
    quint32 CheckerBgArgb = 0, CheckerTileArgb = 0;
    int CheckerCell = 0;
    bool TintOn = false;
    IRect TintRect;
    quint32 TintArgb = 0;
    quint8 ConstantAlpha = 255;
    bool HighlightOn = false;
    IRect HighlightRect;
    float HighlightRadius = 0, HighlightStroke = 0;
    quint32 HighlightArgb = 0;

    // The same plan moved as a whole, as a batched window move leaves it.
    PinLayout Shifted(int dx, int dy) const;

    friend bool operator==(const PinLayout&, const PinLayout&) = default;
};

// The arithmetic of the layered surface, free of any window: snapping a
// frame into a plan and the reuse rule of the pixel buffer.
class PinSurfacePlan
{
public:
    PinSurfacePlan() = delete;

    // floor(v + 0.5), saturating; NaN gives 0.
    static int Snap(double v);
    // Position and size snapped apart, so a sub-pixel move keeps the size.
    static IRect SnapRect(double x, double y, double w, double h);
    // To the nearest quarter pixel, halves to even.
    static float Quarter(double v);
    static PinLayout BuildLayout(const PinFrame& frame, int contentVersion);

    // The pixel buffer of allocatedW x allocatedH serves a w x h frame: it is
    // large enough, and one of over four million pixels is given up when less
    // than a quarter of it would be used.
    static bool DibReusable(int allocatedW, int allocatedH, int w, int h);
    // A new buffer's side: 25 % headroom, saturating.
    static int DibGrowSide(int side);

    // Bits 1, 2, 4, 8: the screen continues beyond the window's left, top,
    // right, bottom side (it overlaps the window's rows or columns there).
    static int GetPinShadowEdges(const QRect& window, const QRect& screen);
};

} // namespace Ostrane::Windows
