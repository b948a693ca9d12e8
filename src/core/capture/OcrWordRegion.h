#pragma once

#include "core/capture/OcrLineRegion.h"

#include <QList>
#include <QString>

namespace Ostrane::Core::Capture {

// One recognised character in pixels of the recognised bitmap. The
// characters of one line share Y and Height (the line box).
struct OcrWordRegion
{
    QString Text;
    int LineIndex = 0;
    float X = 0, Y = 0, Width = 0, Height = 0;

    // One region per character of each line (a surrogate pair stays one):
    // from the character edges when the recogniser gave them, else the line
    // box divided evenly. Widths are at least 0.5.
    static QList<OcrWordRegion> FromLines(const QList<OcrLineRegion>& lines);
};

} // namespace Ostrane::Core::Capture
