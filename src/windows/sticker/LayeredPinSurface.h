#pragma once

#include "platform/native/NativeHandle.h"
#include "windows/sticker/PinSurfacePlan.h"
#include "windows/sticker/PinSurfaceTiles.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace Ostrane::Platform::X11 {
class X11LayeredWindow;
struct RootChildEvent;
} // namespace Ostrane::Platform::X11

namespace Ostrane::Windows {

// A native per-pixel-alpha window that shows an image sticker's pixels, its
// halo, checkerboard, backdrop and card highlight instead of the toolkit.
// It lies directly below the sticker's top-level window (its owner), never
// takes input or focus, and redraws only when the integer plan of a frame
// changes. Without a compositor it is not made. UI thread only.
class LayeredPinSurface
{
public:
    static constexpr const char* WindowClass = "Tamrix_LayeredPinSurface";

    // Null for a zero owner, without a compositor or when the window
    // cannot be made (logged).
    static std::unique_ptr<LayeredPinSurface> TryCreate(Platform::NativeHandle owner);
    // A compositor runs, so a surface could be made; asked of the server at
    // most once a second.
    static bool CompositorAvailable();
    ~LayeredPinSurface();
    LayeredPinSurface(const LayeredPinSurface&) = delete;
    LayeredPinSurface& operator=(const LayeredPinSurface&) = delete;

    Platform::NativeHandle Handle() const;

    bool SetImage(const QImage& bitmap);
    bool SetPictures(const QList<PinPicture>& pictures);
    void ClearPictures();

    // Plans, draws and shows one frame.
    bool Commit(const PinFrame& frame);
    // Moves owner and surface together without redrawing; the owner's move
    // goes out in the same flush as the surface's.
    bool MoveWithOwner(int ownerX, int ownerY, int dx, int dy);
    std::optional<QRect> TryGetCommittedRect() const;
    std::optional<QRect> TryPlanRect(const PinFrame& frame) const;
    void SyncZOrder();
    // A hidden owner hides the surface at once; a visible one lets the next
    // Commit show it.
    void SetOwnerVisible(bool visible);
    void ShowSurface();
    void HideSurface();
    // The next Commit redraws even an equal plan.
    void ClearCommitted() { m_committed = false; }
    bool IsCommitted() const { return m_committed; }
    bool IsShown() const;
    const PinLayout& CommittedLayout() const { return m_layout; }
    // The top-level window (frame) of the owner, as last restacked against.
    Platform::NativeHandle OwnerFrame() const { return m_frame; }
    int ContentVersion() const { return m_contentVersion; }
    // A pixel buffer is held: after a draw, until the surface has been idle a while.
    bool HoldsBuffer() const;
    // Frames drawn since creation (statistics reset by TakeStats aside).
    quint64 DrawCount() const { return m_draws; }
    // Milliseconds of the last frame's drawing and presenting.
    double LastDrawMs() const { return m_lastDrawMs; }
    double LastPresentMs() const { return m_lastPresentMs; }

    // A change of the owner's frame: moved, resized, mapped or unmapped.
    void SetOwnerFrameChanged(std::function<void(const Platform::X11::RootChildEvent&)> handler);

    QString TakeStats();
    void Dispose();

    // The image step of a frame: the filter a stretched image is drawn with,
    // from a cached reduced copy when it is drawn smaller.
    void DrawImage(QPainter& painter, const QImage& image, const QRectF& target, const QRectF& clip, bool downscale);

private:
    LayeredPinSurface(Platform::NativeHandle owner, std::unique_ptr<Platform::X11::X11LayeredWindow> window);
    bool EnsureDib(int w, int h);
    // An idle surface's frame stays on the screen without its buffer; a
    // hidden one has nothing to put back then, so its next frame is drawn.
    void ReleaseIdleBuffer();
    void OnRootChild(const Platform::X11::RootChildEvent& event);
    const QImage& Reduced(const QImage& image, const QSize& target);
    // The screen pixels the opaque image replaces in this plan; empty for a
    // translucent image or pictures.
    QRegion OpaqueCover(const PinLayout& plan) const;

    struct Stats
    {
        double DrawSum = 0, DrawMax = 0, UpdateSum = 0, UpdateMax = 0;
        qint64 LargestArea = 0;
        int LargestW = 0, LargestH = 0;
        int Frames = 0, HaloBuilds = 0, HighlightBuilds = 0, Moves = 0;
    };

    QImage m_source;
    QImage m_image;
    QList<PinPicture> m_pictures;
    QHash<qint64, QImage> m_pictureCache;
    // Reduced copies by the key of the image they were made from.
    qint64 m_reducedKey = 0;
    QList<QImage> m_reducedLevels;
    PinSurfaceTiles m_tiles;
    QTimer m_bufferIdle;
    Platform::NativeHandle m_owner;
    Platform::NativeHandle m_frame = 0;
    std::unique_ptr<Platform::X11::X11LayeredWindow> m_window;
    Stats m_stats;
    int m_contentVersion = 0;
    bool m_committed = false;
    bool m_ownerVisible = true;
    bool m_disposed = false;
    PinLayout m_layout;
    int m_watchToken = 0;
    std::function<void(const Platform::X11::RootChildEvent&)> m_ownerFrameChanged;
    quint64 m_draws = 0;
    double m_lastDrawMs = 0;
    double m_lastPresentMs = 0;
};

} // namespace Ostrane::Windows
