#include "core/reflow/ReflowBlock.h"

#include <utility>

namespace Ostrane::Core {

ReflowBlock::ReflowBlock(int kind, QList<int> lines, const QString& text, bool isLarge,
                         std::optional<QList<ReflowListItem>> items)
    : Kind(kind)
    , Lines(std::move(lines))
    , Text(text.isNull() ? QStringLiteral("") : text)
    , Items(std::move(items))
    , IsLarge(isLarge)
{}

} // namespace Ostrane::Core
