#pragma once

#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <QString>

#include <memory>

namespace Ostrane::Platform::X11 {
class X11CursorFollower;
class X11LayeredWindow;
} // namespace Ostrane::Platform::X11

namespace Ostrane::Windows {

// The thumbnail card that follows the cursor while a sticker is dragged out
// as a file: a rounded card with a soft shadow in a native per-pixel-alpha
// window just below and right of the cursor, transparent to the mouse and
// never focused, moved by a tracker thread until Dispose. Made and disposed
// on the UI thread.
class StickerDragAdorner
{
public:
    static constexpr const char* WindowClass = "Tamrix_StickerDragAdorner";
    static constexpr const char* TrackerName = "Tamrix_StickerDragAdornerTracker";

    // The card's geometry in physical px for DPI scale c and a w x h picture.
    struct Card
    {
        double Scale = 1;
        int Longest = 0, Smallest = 0;
        int ThumbW = 0, ThumbH = 0;
        int Margin = 0, Frame = 0, CardRadius = 0, ThumbRadius = 0;
        float Pen = 1, ShadowStep = 0, ShadowDrop = 0;
        int Offset = 0;
        int CardW = 0, CardH = 0;
        QSize Window;
    };
    static Card Measure(double scale, int width, int height);

    // None (logged) when the file is missing or no picture; the drag then
    // runs without a card.
    static std::unique_ptr<StickerDragAdorner> TryCreate(const QString& path, double scale);
    static std::unique_ptr<StickerDragAdorner> TryCreate(const QImage& bitmap, double scale);
    ~StickerDragAdorner();
    StickerDragAdorner(const StickerDragAdorner&) = delete;
    StickerDragAdorner& operator=(const StickerDragAdorner&) = delete;

    // Stops the tracker (waiting at most 100 ms) and destroys the window; once.
    void Dispose();

    quintptr Handle() const;
    const Card& Geometry() const { return m_card; }
    quint64 TrackerMoves() const;

    // The card as shown, premultiplied, the overall opacity of 230 applied.
    static QImage Compose(const QImage& picture, const Card& card);
    static QPainterPath CreateRoundedRectanglePath(float x, float y, float width, float height, float radius);
    // Straight ARGB to premultiplied in place: (c x A + 127) / 255.
    static void PremultiplyBitmapAlpha(QImage& bitmap);

private:
    StickerDragAdorner(std::unique_ptr<Platform::X11::X11LayeredWindow> window, const Card& card);

    std::unique_ptr<Platform::X11::X11LayeredWindow> m_window;
    std::unique_ptr<Platform::X11::X11CursorFollower> m_tracker;
    Card m_card;
    bool m_disposed = false;
};

} // namespace Ostrane::Windows
