#include "core/ai/AiModelItem.h"

namespace Ostrane::Core {

QString AiModelItem::ToString() const
{
    return DisplayName.isEmpty() ? Id : DisplayName;
}

} // namespace Ostrane::Core
