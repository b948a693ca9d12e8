#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// Sends one wheel event to a widget's centre; true when it was accepted.
inline bool SendWheel(QWidget* target, QPoint angleDelta, QPoint pixelDelta = {},
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(centre, target->mapToGlobal(centre), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    wheel.ignore();
    QApplication::sendEvent(target, &wheel);
    return wheel.isAccepted();
}
