#pragma once

#include "core/translation/LocalImageTranslation.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>

// Pictures for the typesetting tests: a background painted pixel by pixel and
// lines of text drawn on it the way a screenshot shows them.
namespace PictureFixture {

inline const QString Family = QStringLiteral("Noto Sans CJK SC");

inline QImage Canvas(int width, int height, const std::function<QRgb(int, int)>& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.setDotsPerMeterX(Ostrane::Core::LocalImageTranslation::SurfaceDotsPerMeter);
    image.setDotsPerMeterY(Ostrane::Core::LocalImageTranslation::SurfaceDotsPerMeter);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = color(x, y);
    }
    return image;
}

inline QImage Flat(int width, int height, QRgb color = 0xFFFFFFFFu)
{
    return Canvas(width, height, [color](int, int) { return color; });
}

// Draws the text with its line's top-left corner at topLeft.
inline void PaintText(QImage& image, const QString& text, const QPointF& topLeft, int pixelSize, QRgb color)
{
    QFont font(Family);
    font.setPixelSize(pixelSize);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(color));
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font, &image).ascent()), text);
}

inline int ColorDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of the area further than tolerance from what the clean picture has there.
inline int CountDiffering(const QImage& image, const QImage& clean, const QRect& area, int tolerance)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (ColorDifference(image.pixel(x, y), clean.pixel(x, y)) > tolerance)
                ++count;
        }
    }
    return count;
}

inline int CountDiffering(const QImage& image, const QImage& clean, int tolerance)
{
    return CountDiffering(image, clean, image.rect(), tolerance);
}

// The smallest rectangle holding every pixel that differs from the clean picture.
inline QRect InkBounds(const QImage& image, const QImage& clean, int tolerance)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (ColorDifference(image.pixel(x, y), clean.pixel(x, y)) > tolerance)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

} // namespace PictureFixture
