#include "windows/ai/AiKeptTextBlock.h"

#include "windows/ai/AiTextSizes.h"

namespace Ostrane::Windows {

QSize AiKeptTextBlock::sizeHint() const
{
    return Kept(u's', [this] { return TextBlock::sizeHint(); });
}

QSize AiKeptTextBlock::minimumSizeHint() const
{
    return Kept(u'm', [this] { return TextBlock::minimumSizeHint(); });
}

QSize AiKeptTextBlock::Kept(QChar kind, const std::function<QSize()>& measure) const
{
    if (wordWrap())
        return measure();
    const QMargins margins = contentsMargins();
    QString key = QStringLiteral("text block\n") + kind + AiTextSizes::FontKey(font(), fontMetrics());
    for (const int part : {margins.left(), margins.top(), margins.right(), margins.bottom(), margin(), indent(),
                           frameWidth(), int(textFormat()), int(CharacterEllipsis())})
        key += QString::number(part) + u',';
    key += QString::number(LineHeight()) + u'\n' + text();
    return AiTextSizes::Kept(key, measure);
}

} // namespace Ostrane::Windows
