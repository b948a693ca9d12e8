#include "windows/sticker/StickerTranslateDot.h"

#include "themes/ThemeResolver.h"
#include "windows/sticker/StickerSharedText.h"

#include <QPainter>

namespace Ostrane::Windows {

StickerTranslateDot::StickerTranslateDot(StickerTransMark* mark, QWidget* parent)
    : QWidget(parent)
    , m_mark(mark)
{
    setObjectName(QStringLiteral("transDotHit"));
    setFixedSize(HitSize, HitSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void StickerTranslateDot::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit Entered(m_mark);
}

void StickerTranslateDot::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit Exited();
}

void StickerTranslateDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(StickerThemeColour(this, u"OztPanelColor"_qs, Qt::white), 1.5));
    painter.setBrush(StickerThemeColour(this, u"OztAccentColor"_qs, QColor(0x79, 0x7E, 0xFE)));
    painter.drawEllipse(QRectF(4, 4, 8, 8));
}

} // namespace Ostrane::Windows
