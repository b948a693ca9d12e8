#pragma once

#include <QString>

namespace Ostrane::Core {

// One recognised line handed to the AI reflow, in image pixels.
struct AiReflowInputLine
{
    QString Text = QStringLiteral("");
    // Left and top edge and height of the line's box.
    double X = 0;
    double Y = 0;
    double Height = 0;
    // 0 to 1.
    float Confidence = 0;
    // False: only the text is sent.
    bool HasGeometry = false;
};

} // namespace Ostrane::Core
