#include "windows/sticker/CanvasPicture.h"

namespace Ostrane::Windows {

CanvasPicture::CanvasPicture(QImage image, QImage display, int id)
    : m_image(std::move(image))
    , m_display(std::move(display))
    , m_id(id)
{}

std::unique_ptr<CanvasPicture> CanvasPicture::Create(const QImage& image, int id, const QRectF& rect)
{
    if (image.isNull())
        return nullptr;
    // A deep copy: the sticker's own picture may change while this one lives.
    QImage own = image.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
    if (own.isNull())
        return nullptr;
    // Premultiplied already, so the display bitmap shares the pixels.
    QImage display = own;
    std::unique_ptr<CanvasPicture> picture(new CanvasPicture(std::move(own), std::move(display), id));
    picture->SetRect(rect);
    return picture;
}

void CanvasPicture::SetRect(const QRectF& rect)
{
    X = rect.x();
    Y = rect.y();
    Width = rect.width();
    Height = rect.height();
}

void CanvasPicture::Dispose()
{
    m_display = QImage();
    m_image = QImage();
}

} // namespace Ostrane::Windows
