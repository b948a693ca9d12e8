#pragma once

#include "core/capture/ocr/OcrWordRegion.h"
#include "services/sticker/SharedRecognition.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <memory>

namespace Ostrane::Windows {

// One picture on a sticker's canvas: its own bitmap, the ready-made bitmap
// the board draws stretched into its rectangle (nothing is rescaled while it
// moves), its creation number, its rectangle in board DIP and its
// recognised characters (in its own bitmap's pixels), recognised once.
class CanvasPicture
{
public:
    using WordList = QList<Core::Capture::OcrWordRegion>;

    // An independent copy of the image; null when the bitmap cannot be made.
    static std::unique_ptr<CanvasPicture> Create(const QImage& image, int id, const QRectF& rect);

    const QImage& Image() const { return m_image; }
    const QImage& Display() const { return m_display; }
    // Unique within the sticker; fixes the order the pictures' text is read.
    int Id() const { return m_id; }

    QRectF Rect() const { return {X, Y, Width, Height}; }
    void SetRect(const QRectF& rect);

    // None until recognised; a run in flight is shared by every request.
    const std::optional<WordList>& Words() const { return m_recognition.Result(); }
    Services::SharedRecognition<WordList>& Recognition() { return m_recognition; }

    // Drops the display bitmap, then the picture's own.
    void Dispose();
    bool IsDisposed() const { return m_image.isNull(); }

    double X = 0, Y = 0, Width = 0, Height = 0;

private:
    CanvasPicture(QImage image, QImage display, int id);

    QImage m_image;
    QImage m_display;
    int m_id = 0;
    Services::SharedRecognition<WordList> m_recognition;
};

} // namespace Ostrane::Windows
