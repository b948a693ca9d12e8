#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Core {

// Where and how one recognised line's translation is drawn into the picture.
// Rectangles are picture pixels; the font is sized for a 96 dpi surface.
struct DrawPlan
{
    // The text is laid out in it and clipped to it.
    QRectF Bounds;
    // Top to bottom, each starting at the left edge of Bounds.
    QStringList Lines;
    QFont Font;
    QColor Color = QColor(Qt::transparent);
    // The distance between line tops.
    float LineHeight = 0;
    // The top of the first line.
    float TextTop = 0;
    // Bounds' left edge plus the widest line's width.
    float TextRight = 0;
    // The backing panel; absent when the text sits on the repaired picture.
    std::optional<QRectF> Panel;
    QColor PanelColor = QColor(Qt::transparent);
    // Colour difference between the text and the panel; 0 without a panel.
    int Contrast = 0;

    // What the plan covers: the panel when there is one, else Bounds.
    QRectF Occupied() const { return Panel.value_or(Bounds); }

    bool operator==(const DrawPlan& other) const = default;

    // "DrawPlan { Bounds = ..., ..., Occupied = ... }" for the log.
    QString ToString() const;
};

} // namespace Ostrane::Core
