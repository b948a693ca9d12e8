#pragma once

#include "core/capture/ocr/OcrLineRegion.h"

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

    // How the lines of one FromLines call were cut.
    struct Placement
    {
        int ByFrames = 0;
        int Evenly = 0;
    };

    // One region per character of each line (a surrogate pair stays one):
    // from the character edges when the line has exactly characters + 1 of
    // them, else the line box divided evenly. Widths are at least 0.5.
    static QList<OcrWordRegion> FromLines(const QList<OcrLineRegion>& lines, Placement* placement = nullptr);
    // A surrogate pair is one character, every other code unit one.
    static QList<QString> SplitCharacters(const QString& text);
};

} // namespace Ostrane::Core::Capture
