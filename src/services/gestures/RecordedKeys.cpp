#include "services/gestures/RecordedKeys.h"

namespace Ostrane::Services {

RecordedKeys::RecordedKeys(QSet<quint32> heldAtStart)
    : HeldAtStart(std::move(heldAtStart))
{
    for (const quint32 generic : {16u, 17u, 18u})
        HeldAtStart.remove(generic);
}

bool RecordedKeys::PassesHeld(quint32 key, bool release)
{
    if (!HeldAtStart.contains(key))
        return false;
    if (release)
        HeldAtStart.remove(key);
    return true;
}

} // namespace Ostrane::Services
