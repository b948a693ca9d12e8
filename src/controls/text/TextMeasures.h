#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>

namespace Ostrane::Controls {

// Sizes and advances of texts as QFontMetrics gives them, kept per process:
// the labels and cards made anew at each opening of a window measure the same
// texts in the same fonts, and shaping a text costs far more than looking
// its size up. UI thread only (a shared table).
class TextMeasures
{
public:
    TextMeasures() = delete;

    // metrics are font's on the device the text is drawn on.
    // metrics.boundingRect(0, 0, width, 2000, flags, text).size().
    static QSize BoundingSize(const QFont& font, const QFontMetrics& metrics, const QString& text, int width,
                              int flags);
    // metrics.horizontalAdvance(text).
    static int Advance(const QFont& font, const QFontMetrics& metrics, const QString& text);
};

} // namespace Ostrane::Controls
