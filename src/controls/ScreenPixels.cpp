#include "controls/ScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Ostrane::Controls {

QPoint ScreenPixels::ToPhysical(const QScreen& screen, const QPoint& logical)
{
    const QPoint origin = screen.geometry().topLeft();
    const QPointF p = QPointF(origin) + QPointF(logical - origin) * screen.devicePixelRatio();
    return p.toPoint();
}

QRect ScreenPixels::ToPhysical(const QScreen& screen, const QRect& logical)
{
    return {ToPhysical(screen, logical.topLeft()), (QSizeF(logical.size()) * screen.devicePixelRatio()).toSize()};
}

QPoint ScreenPixels::FromPhysical(const QScreen& screen, const QPoint& physical)
{
    const QPoint origin = screen.geometry().topLeft();
    const QPointF p = QPointF(origin) + QPointF(physical - origin) / screen.devicePixelRatio();
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

const QScreen* ScreenPixels::ScreenAtPhysical(const QPoint& physical)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (ToPhysical(*screen, screen->geometry()).contains(physical))
            return screen;
    }
    return nullptr;
}

} // namespace Ostrane::Controls
