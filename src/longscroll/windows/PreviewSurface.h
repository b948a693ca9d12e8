#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace Ostrane::LongScroll {

// The preview's top-level widget: a transparent, click-through, unfocusable
// tool window that paints the displayed bitmap and its two borders in one
// pass, and reports the animation frames it is asked for.
class PreviewSurface final : public QWidget
{
public:
    explicit PreviewSurface(std::function<void()> onAnimationFrame);

    // The displayed bitmap, written by the presentation.
    QImage& Bitmap() { return m_bitmap; }
    const QImage& Bitmap() const { return m_bitmap; }
    void ClearBitmap();
    // Device-independent boxes of the image and of both borders.
    void SetBoxes(const QRectF& image, const QRectF& border);
    QRectF ImageBox() const { return m_image; }
    QRectF BorderBox() const { return m_border; }
    // The next animation frame of the native window; false before it exists.
    bool RequestAnimationFrame();
    // Runs the action once on the UI thread after the next paint has been
    // flushed; a later call replaces an action still waiting.
    void AfterNextPaint(std::function<void()> action);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onAnimationFrame;
    std::function<void()> m_afterPaint;
    QImage m_bitmap;
    QRectF m_image;
    QRectF m_border;
    bool m_watching = false;
};

} // namespace Ostrane::LongScroll
