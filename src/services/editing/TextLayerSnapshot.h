#pragma once

#include <QColor>
#include <QString>
#include <QUuid>

namespace Ostrane::Services {

// A value copy of one text annotation layer, as archives keep it.
struct TextLayerSnapshot
{
    QUuid Id = QUuid::createUuid();
    QString Text;
    double Left = 0;
    double Top = 0;
    double MaxWidth = 0;
    double FontSize = 18;
    bool IsBold = false;
    bool IsItalic = false;
    bool HasStroke = false;
    bool HasBackground = false;
    QString FontFamily = QStringLiteral("Microsoft YaHei UI");
    QColor Color = QColor::fromRgba(0xFF000000);
    QColor FillColor = QColor::fromRgba(0x80808080);
    QColor StrokeColor = QColor::fromRgba(0xFFFFFFFF);
    double StrokeThickness = 0;
    double FillOpacity = 1;
    double FillCornerRadius = 0;
    double FillPadding = 0;
    double RotationAngle = 0;
    double MeasuredWidth = 0;
    double MeasuredHeight = 0;
    double LineHeight = 0;

    friend bool operator==(const TextLayerSnapshot&, const TextLayerSnapshot&) = default;
};

} // namespace Ostrane::Services
