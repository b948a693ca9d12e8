#include "windows/sticker/CanvasPictureView.h"

#include "services/sticker/CanvasComposer.h"
#include "services/sticker/CanvasLayout.h"
#include "services/sticker/CanvasTextProjection.h"

#include <QPainter>

#include <algorithm>

namespace Ostrane::Windows {

using Services::CanvasLayout;

CanvasPicture& CanvasPictureView::Append(std::unique_ptr<CanvasPicture> picture)
{
    m_pictures.push_back(std::move(picture));
    return *m_pictures.back();
}

std::vector<std::unique_ptr<CanvasPicture>> CanvasPictureView::TakePictures()
{
    std::vector<std::unique_ptr<CanvasPicture>> taken;
    taken.swap(m_pictures);
    return taken;
}

CanvasPicture* CanvasPictureView::Hit(const QPointF& boardDip) const
{
    QList<QRectF> stack;
    stack.reserve(qsizetype(m_pictures.size()));
    for (const auto& picture : m_pictures)
        stack.append(picture->Rect());
    const int index = CanvasLayout::HitPicture(stack, boardDip);
    return index < 0 ? nullptr : m_pictures[size_t(index)].get();
}

bool CanvasPictureView::BringToTop(const CanvasPicture& picture)
{
    const auto it = std::find_if(m_pictures.begin(), m_pictures.end(),
                                 [&picture](const auto& candidate) { return candidate.get() == &picture; });
    if (it == m_pictures.end() || std::next(it) == m_pictures.end())
        return false;
    std::rotate(it, std::next(it), m_pictures.end());
    return true;
}

void CanvasPictureView::ClampAll()
{
    for (const auto& picture : m_pictures)
        picture->SetRect(CanvasLayout::ClampPicture(picture->Rect(), m_board));
}

void CanvasPictureView::ScaleAll(double kx, double ky)
{
    for (const auto& picture : m_pictures)
        picture->SetRect(CanvasLayout::ScalePicture(picture->Rect(), kx, ky));
}

void CanvasPictureView::Render(QPainter& painter) const
{
    const QRectF board(QPointF(0, 0), m_board);
    painter.save();
    painter.fillRect(board, m_background);
    painter.setClipRect(board, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& picture : m_pictures) {
        const QImage& display = picture->Display();
        if (!display.isNull())
            painter.drawImage(picture->Rect(), display, QRectF(display.rect()));
    }
    painter.restore();
}

QImage CanvasPictureView::Snapshot(double s) const
{
    QList<Services::CanvasComposer::Item> items;
    items.reserve(qsizetype(m_pictures.size()));
    for (const auto& picture : m_pictures)
        items.append({picture->Image(), picture->Rect()});
    return Services::CanvasComposer::Merge(items, m_board, s);
}

CanvasPicture::WordList CanvasPictureView::ProjectWords(double s, QList<int>& owners) const
{
    using Region = Core::Capture::OcrWordRegion;
    QList<Services::CanvasTextPicture<Region>> pictures;
    pictures.reserve(qsizetype(m_pictures.size()));
    for (const auto& picture : m_pictures) {
        const std::optional<CanvasPicture::WordList>& words = picture->Words();
        pictures.append({picture->Id(), picture->Rect(), picture->Image().size(), words ? &*words : nullptr});
    }
    return Services::CanvasTextProjection::Project(pictures, s, owners);
}

bool CanvasPictureView::AnyUnrecognised() const
{
    return std::any_of(m_pictures.begin(), m_pictures.end(),
                       [](const auto& picture) { return !picture->Words().has_value(); });
}

bool CanvasPictureView::BandMayClaim(int firstIndex, const QList<int>& owners, const QPointF& boardPx, double s) const
{
    QList<Services::CanvasTextProjection::StackEntry> stack;
    stack.reserve(qsizetype(m_pictures.size()));
    for (const auto& picture : m_pictures)
        stack.append({picture->Id(), picture->Rect()});
    return Services::CanvasTextProjection::BandMayClaim(firstIndex, owners, boardPx, s, m_board, stack);
}

QList<PinPicture> CanvasPictureView::PinPictures(const QPoint& windowOriginPx, double s) const
{
    QList<PinPicture> pins;
    pins.reserve(qsizetype(m_pictures.size()));
    for (const auto& picture : m_pictures) {
        const QRectF screen = CanvasLayout::PinPictureRect(windowOriginPx, picture->Rect(), s);
        pins.append({picture->Display(), screen.x(), screen.y(), screen.width(), screen.height()});
    }
    return pins;
}

} // namespace Ostrane::Windows
