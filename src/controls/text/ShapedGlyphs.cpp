#include "controls/text/ShapedGlyphs.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace Ostrane::Controls {

void ShapedGlyphs::KeepIn(QTextDocument& document)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

} // namespace Ostrane::Controls
