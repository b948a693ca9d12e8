#include "windows/sticker/StickerMenuMarks.h"

#include "themes/ThemeResolver.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Ostrane::Windows {

namespace {

QColor Colour(bool accent)
{
    const auto& resolver = Themes::ThemeResolver::Instance();
    return resolver.ResolveColor(accent ? u"OztAccentColor"_qs : u"OztMenuIconColor"_qs, resolver.ActualVariant())
        .value_or(accent ? QColor(0x4F, 0x6B, 0xED) : QColor(0x60, 0x60, 0x60));
}

void SetClass(QAction* action, bool on)
{
    QStringList classes = action->property("class").toStringList();
    classes.removeAll(u"on"_qs);
    if (on)
        classes.append(u"on"_qs);
    action->setProperty("class", classes);
}

} // namespace

QIcon StickerMenuMarks::MenuIcon(bool on)
{
    const QColor colour = Colour(on);
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    if (on)
        painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 2.5, 2.5);
    painter.end();
    return QIcon(pixmap);
}

QIcon StickerMenuMarks::CheckIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath check;
    check.moveTo(5, 12.5);
    check.lineTo(10, 17.5);
    check.lineTo(19, 7);
    painter.setPen(QPen(Colour(true), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(check);
    painter.end();
    return QIcon(pixmap);
}

void StickerMenuMarks::SetOn(QAction* action, bool on)
{
    if (!action)
        return;
    SetClass(action, on);
    action->setIcon(MenuIcon(on));
}

bool StickerMenuMarks::IsOn(const QAction* action)
{
    return action && action->property("class").toStringList().contains(u"on"_qs);
}

void StickerMenuMarks::MarkPresetItem(QAction* item, bool marked)
{
    if (!item)
        return;
    if (IsOn(item) != marked)
        SetClass(item, marked);
    item->setIconVisibleInMenu(marked);
}

} // namespace Ostrane::Windows
