#pragma once

#include "core/translation/BackgroundKind.h"

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace Ostrane::Core {

// The background of one recognised text line: what ImageBackgroundModel
// found in the ring around it and under its glyphs. Colours are ARGB.
struct BackgroundProfile
{
    // The analysed block: the text rectangle rounded up, grown by 2 pixels
    // on every side, clipped to the picture.
    QRect Bounds;
    BackgroundKind Kind = BackgroundKind::Complex;
    // The text mask is plausible: at least 3 ink pixels, ink ratio <= 0.55.
    bool Trusted = false;
    // Per-channel median of the ring's opaque pixels.
    quint32 Background = 0;
    // The old glyph strokes; the background when no ink was found.
    quint32 TextColor = 0;
    // Bounds.width() x Bounds.height(), row-major: 255 over the old text
    // (dilated by one pixel), 0 elsewhere. Empty when nothing was analysed.
    std::vector<quint8> Mask;
    // Gradient only: intercept, x and y coefficient for red, green and blue,
    // with x and y measured from the Bounds origin.
    std::optional<std::array<double, 9>> Plane;
    int Flatness = 255;
    int FlatnessP95 = 255;
    int PlaneResidual = 255;
    int PlaneResidualP95 = 255;
    int PlaneSlope = 0;
    // Percent, 0..100.
    int PeriodStrength = 0;
    int PeriodAmplitude = 0;
    // Repeat length in pixels; 0 when there is no pattern.
    int Period = 0;
    // Share of ring samples far from the background (ink touching the ring).
    int RingInkPercent = 100;
    // Ink pixels over the text rectangle's area; 1 when the area is empty.
    double InkRatio = 1.0;

    // One line for the log, e.g. "类别=Solid 平坦=0 ... 可信=True".
    QString Describe() const;
};

} // namespace Ostrane::Core
