#include "core/translation/DrawPlan.h"

namespace Ostrane::Core {

namespace {

QString RectText(const QRectF& rect)
{
    return QStringLiteral("{X=") + QString::number(rect.x()) + QStringLiteral(",Y=") + QString::number(rect.y()) +
           QStringLiteral(",Width=") + QString::number(rect.width()) + QStringLiteral(",Height=") +
           QString::number(rect.height()) + u'}';
}

QString LinesText(const QStringList& lines)
{
    QStringList quoted;
    quoted.reserve(lines.size());
    for (const QString& line : lines)
        quoted.append(u'"' + line + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

QString FontText(const QFont& font)
{
    // Sizes are set as points at 96 dpi; the log shows the pixels.
    return font.family() + QStringLiteral(" ") + QString::number(font.pointSizeF() * 96.0 / 72.0) +
           QStringLiteral("px");
}

QString ColorText(const QColor& color)
{
    return color.name(QColor::HexArgb).toUpper();
}

} // namespace

QString DrawPlan::ToString() const
{
    return QStringLiteral("DrawPlan { Bounds = ") + RectText(Bounds) + QStringLiteral(", Lines = ") + LinesText(Lines) +
           QStringLiteral(", Font = ") + FontText(Font) + QStringLiteral(", Color = ") + ColorText(Color) +
           QStringLiteral(", LineHeight = ") + QString::number(LineHeight) + QStringLiteral(", TextTop = ") +
           QString::number(TextTop) + QStringLiteral(", TextRight = ") + QString::number(TextRight) +
           QStringLiteral(", Panel = ") + (Panel ? RectText(*Panel) : QString()) + QStringLiteral(", PanelColor = ") +
           ColorText(PanelColor) + QStringLiteral(", Contrast = ") + QString::number(Contrast) +
           QStringLiteral(", Occupied = ") + RectText(Occupied()) + QStringLiteral(" }");
}

} // namespace Ostrane::Core
