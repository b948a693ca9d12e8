#include "controls/Image.h"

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

void Image::Render()
{
    if (m_source.isNull() || size().isEmpty()) {
        clear();
        return;
    }
    setPixmap(m_source.pixmap(size(), devicePixelRatioF()));
}

} // namespace Ostrane::Controls
