#pragma once

#include "core/HtmlLine.h"

#include <QList>
#include <QString>

namespace Ostrane::Core {

// The line layout of a rendered text sticker, in bitmap pixels. The sticker
// window builds its live text from Lines and wraps it again to WrapWidth.
struct TextLayoutInfo
{
    // The wrapped lines joined with CR LF.
    QString Text;
    // The measured width of each wrapped line, in order.
    QList<float> LineWidths;
    // The source lines before wrapping, as styled runs.
    QList<HtmlLine> Lines;
    // Line height of the base font.
    float LineHeight = 0;
    // The width the text was wrapped to: the wanted bitmap width less both
    // margins, at least 1.
    int WrapWidth = 0;
};

} // namespace Ostrane::Core
