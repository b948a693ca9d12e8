#include "controls/Image.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace Ostrane::Controls {

Image::Image(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void Image::SetSource(const QIcon& icon)
{
    m_source = icon;
    Render();
}

void Image::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Render();
}

void Image::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull() || hasScaledContents()) {
        QLabel::paintEvent(event);
        return;
    }
    // As the label draws its picture, from the one made last.
    QPainter painter(this);
    drawFrame(&painter);
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QPixmap shown = m_picture;
    if (!isEnabled()) {
        QStyleOption option;
        option.initFrom(this);
        shown = style()->generatedIconPixmap(QIcon::Disabled, shown, &option);
    }
    style()->drawItemPixmap(&painter, box, QStyle::visualAlignment(layoutDirection(), alignment()), shown);
}

void Image::Render()
{
    if (m_source.isNull() || size().isEmpty()) {
        m_picture = QPixmap();
        clear();
        return;
    }
    QPixmap picture = m_source.pixmap(size(), devicePixelRatioF());
    // The label measures itself by its picture: one of the same size (the
    // other look of a logo) is only drawn anew, not laid out again.
    const QPixmap measured = pixmap();
    const bool sameSize = !hasScaledContents() && !measured.isNull() && measured.size() == picture.size() &&
                          measured.devicePixelRatio() == picture.devicePixelRatio();
    m_picture = std::move(picture);
    if (sameSize)
        update();
    else
        setPixmap(m_picture);
}

} // namespace Ostrane::Controls
