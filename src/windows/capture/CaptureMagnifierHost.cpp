#include "windows/capture/CaptureMagnifierHost.h"

#include <QPainter>
#include <QPainterPath>

namespace Ostrane::Windows {

namespace {

constexpr int Margin = 6;
constexpr int TextHeight = 15;
constexpr int InfoTop = Margin + CaptureMagnifierHost::ImageSize + 6;
constexpr int HostHeight = InfoTop + 3 * TextHeight + 6 + Margin;

} // namespace

CaptureMagnifierHost::CaptureMagnifierHost(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MagnifierHost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(HostSize, HostHeight);
    hide();
}

void CaptureMagnifierHost::Show(const Services::CaptureMagnifierView& view)
{
    m_view = view;
    if (view.CrossLineColor)
        m_crossLine = *view.CrossLineColor;
    move(view.TopLeft.toPoint());
    if (!isVisible())
        show();
    raise();
    update();
}

void CaptureMagnifierHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(card, QColor(32, 32, 36, 235));
    painter.setPen(QColor(255, 255, 255, 40));
    painter.drawPath(card);

    const QRect image(Margin, Margin, ImageSize, ImageSize);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (!m_view.Patch.isNull())
        painter.drawImage(image, m_view.Patch);
    QPen cross{QColor::fromRgba(m_crossLine)};
    cross.setDashPattern({4, 2});
    painter.setOpacity(0.9);
    painter.setPen(cross);
    painter.drawLine(image.left(), image.top() + ImageSize / 2, image.right() + 1, image.top() + ImageSize / 2);
    painter.drawLine(image.left() + ImageSize / 2, image.top(), image.left() + ImageSize / 2, image.bottom() + 1);
    painter.setOpacity(1);
    painter.setPen(QColor(255, 255, 255, 50));
    painter.drawRect(image.adjusted(0, 0, -1, -1));

    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(Margin + 6, InfoTop, ImageSize, TextHeight), Qt::AlignVCenter, m_view.CoordText);
    const QRect swatch(Margin + 6, InfoTop + TextHeight + 1, 12, 12);
    painter.fillRect(swatch, QColor::fromRgb(m_view.Color));
    painter.setPen(QColor(255, 255, 255, 90));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawText(QRect(swatch.right() + 7, InfoTop + TextHeight, ImageSize, TextHeight), Qt::AlignVCenter,
                     m_view.ColorText);
    painter.setOpacity(0.7);
    painter.drawText(QRect(Margin + 6, InfoTop + 2 * TextHeight + 1, ImageSize, TextHeight), Qt::AlignVCenter,
                     HintText);
}

} // namespace Ostrane::Windows
