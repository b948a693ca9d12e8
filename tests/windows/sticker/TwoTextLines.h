#pragma once

#include "core/capture/ocr/OcrLineRecognizer.h"

#include <QList>

// What the test recognition engines read on a sticker: "abc" above "def",
// in source pixels.
inline QList<Ostrane::Core::Capture::OcrLineRegion> TwoTextLines()
{
    Ostrane::Core::Capture::OcrLineRegion top;
    top.Text = QStringLiteral("abc");
    top.Index = 0;
    top.Bounds = QRectF(10, 10, 60, 20);
    Ostrane::Core::Capture::OcrLineRegion bottom = top;
    bottom.Text = QStringLiteral("def");
    bottom.Index = 1;
    bottom.Bounds = QRectF(10, 50, 60, 20);
    return {top, bottom};
}
