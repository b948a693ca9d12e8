#include "controls/Ellipse.h"

#include "controls/CachedPathFill.h"
#include "controls/ImageCore.h"
#include "controls/StyleValues.h"
#include "themes/ThemeResolver.h"

#include <QEvent>
#include <QPainter>

#include <optional>

namespace Ostrane::Controls {

Ellipse::Ellipse(QWidget* parent)
    : QWidget(parent)
{
    connect(&Themes::ThemeResolver::Instance(), &Themes::ThemeResolver::ActualVariantChanged, this,
            qOverload<>(&QWidget::update));
}

void Ellipse::SetFillResource(const QString& key)
{
    m_fillKey = key;
    m_image = QImage();
    update();
}

void Ellipse::SetStroke(const QString& key, double thickness)
{
    m_strokeKey = key;
    m_strokeThickness = thickness;
    update();
}

void Ellipse::SetFillImage(const QImage& image)
{
    m_image = image;
    update();
}

QBrush Ellipse::Fill() const
{
    if (!m_image.isNull()) {
        const QSize box = size().isEmpty() ? m_image.size() : size();
        const QImage cover = m_image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QBrush brush(cover);
        // Centred, so the overflow is cropped evenly.
        brush.setTransform(
            QTransform::fromTranslate(-(cover.width() - box.width()) / 2.0, -(cover.height() - box.height()) / 2.0));
        return brush;
    }
    if (m_fillKey.isEmpty())
        return StyleValues(this, QStringLiteral("Ellipse")).BrushOr(QStringLiteral("Fill"), QBrush(Qt::NoBrush));
    return Themes::ThemeResolver::Instance().ResolveBrush(this, m_fillKey).value_or(QBrush(Qt::NoBrush));
}

bool Ellipse::event(QEvent* event)
{
    // A class change or new ancestors may change the styled fill.
    if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ParentChange)
        update();
    return QWidget::event(event);
}

void Ellipse::paintEvent(QPaintEvent*)
{
    const QBrush fill = Fill();
    const std::optional<QBrush> stroke = m_strokeKey.isEmpty() || m_strokeThickness <= 0
                                             ? std::nullopt
                                             : Themes::ThemeResolver::Instance().ResolveBrush(this, m_strokeKey);
    if (fill.style() == Qt::NoBrush && !stroke)
        return;
    QPainter painter(this);
    if (!stroke && CachedPathFill::BlitsExactly(painter)) {
        if (const QImage* picture = FillPicture(fill)) {
            DrawImageRows(painter, QPoint(0, 0), *picture, picture->rect());
            return;
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(stroke ? QPen(*stroke, m_strokeThickness) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The ring lies inside the box, as a stroke of the shape's edge does.
    const double inset = stroke ? m_strokeThickness / 2 : 0;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

const QImage* Ellipse::FillPicture(const QBrush& fill)
{
    // Small ones (dots, avatars) fill faster than an image of them blends.
    constexpr qint64 MinPixels = 128 * 128;
    if (qint64(width()) * height() < MinPixels || fill.style() == Qt::TexturePattern)
        return nullptr;
    for (const Look& look : m_looks) {
        if (look.Size == size() && look.Brush == fill)
            return &look.Image;
    }
    // A look painted once (a step of a glide) makes no image.
    const std::pair<QSize, QBrush> now{size(), fill};
    if (m_paintedOnce != now) {
        m_paintedOnce = now;
        return nullptr;
    }
    // Filled on a clear image, each pixel takes the colour and coverage
    // that it blends with on the target, so drawing it gives the same pixels.
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
    }
    m_looks[1] = std::move(m_looks[0]);
    m_looks[0] = {size(), fill, std::move(picture)};
    return &m_looks[0].Image;
}

} // namespace Ostrane::Controls
