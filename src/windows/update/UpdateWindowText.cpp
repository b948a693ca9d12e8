#include "windows/update/UpdateWindowText.h"

#include "controls/TextBlock.h"

namespace Ostrane::Windows {

Controls::TextBlock* UpdateWindowText(const QString& text, double size, const QString& brush, const char* name,
                                      int weight)
{
    auto* block = new Controls::TextBlock(text);
    block->setTextFormat(Qt::PlainText);
    block->SetFontSize(size);
    if (weight > 0)
        block->SetFontWeight(weight);
    block->SetForegroundResource(brush);
    if (name)
        block->setObjectName(QString::fromLatin1(name));
    return block;
}

} // namespace Ostrane::Windows
