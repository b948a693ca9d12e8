#pragma once

#include <QByteArray>

namespace Ostrane::LongScroll {

// One rendered preview frame on its way to the UI thread. The pixels,
// premultiplied B, G, R, A rows of Stride bytes, are rented from the shared
// byte pool and go back to it once presented or dropped.
struct PreviewRenderFrame
{
    QByteArray Pixels;
    double DisplayScale = 1.0;
    qint64 StripsTimestamp = 0;
    int BitmapWidth = 0;
    int BitmapHeight = 0;
    int Stride = 0;
    int WindowX = 0;
    int WindowY = 0;
    int WindowWidth = 0;
    int WindowHeight = 0;
    int CanvasWidth = 0;
    int CanvasHeight = 0;
    int FrameLeft = 0;
    int FrameTop = 0;
    int FrameWidth = 0;
    int FrameHeight = 0;
    // Hidden until a spot off the region exists.
    bool OverRegion = false;
};

} // namespace Ostrane::LongScroll
