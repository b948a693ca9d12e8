#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace Ostrane::Controls {

// Texts cut at their end with an ellipsis to fit a width, as
// QFontMetrics::elidedText has them, kept per process: the rows and cards
// made anew at each opening of a window show the same few texts at the same
// widths, and shaping a text for its cut costs far more than looking the cut
// up. UI thread only (a shared table).
class ElidedTexts
{
public:
    ElidedTexts() = delete;

    // metrics are the font's on the device the text is drawn on.
    static QString ElideRight(const QFont& font, const QFontMetrics& metrics, const QString& text, int width);
};

} // namespace Ostrane::Controls
