#pragma once

#include <QRgb>
#include <QString>
#include <QUuid>

namespace Ostrane::Services {

struct TextLayerInfo;

// A detached copy of one text annotation layer: enough to rebuild it, draw it
// or store it. Positions and sizes are DIPs of the host's text canvas, angles
// degrees clockwise about the layer's centre. A plain value: copies share
// nothing with the layer or with each other.
struct TextLayerSnapshot
{
    static inline const QString DefaultFontFamily = QStringLiteral("Microsoft YaHei UI");

    // A new random id; everything else as below. Readers that fill a
    // snapshot field by field rely on these defaults.
    TextLayerSnapshot()
        : Id(QUuid::createUuid())
    {}

    // Everything of the layer as it is now, its plate size as the measured size.
    static TextLayerSnapshot FromLayer(const TextLayerInfo& layer);

    QUuid Id;
    QString Text = QStringLiteral("");
    double Left = 0;
    double Top = 0;
    double MaxWidth = 0; // the wrap width
    double FontSize = 0;
    bool IsBold = false;
    bool IsItalic = false;
    bool HasStroke = false;
    bool HasBackground = false;
    QString FontFamily = DefaultFontFamily;
    QRgb Color = 0;
    QRgb FillColor = 0;
    QRgb StrokeColor = 0;
    double StrokeThickness = 0;
    double FillOpacity = 0; // percent
    double FillCornerRadius = 0;
    double FillPadding = 0;
    double RotationAngle = 0;
    // The plate as laid out when the snapshot was taken (the selection frame
    // does not count); 0 before any layout. Only drawing reads them.
    double MeasuredWidth = 0;
    double MeasuredHeight = 0;
    double LineHeight = 0;

    friend bool operator==(const TextLayerSnapshot&, const TextLayerSnapshot&) = default;
};

} // namespace Ostrane::Services
