#include "core/actions/ActionDefinition.h"

#include <QUuid>

namespace Ostrane::Core {

bool ActionDefinition::HasMouseBinding() const
{
    if (MouseModifiers > 15 || MouseButton < 1 || MouseButton > 5 || static_cast<quint32>(MouseTrigger) > 1)
        return false;
    if (MousePrefixKey.IsValid())
        return true;
    return MousePrefixKey.IsEmpty() && MouseModifiers != 0;
}

QString ActionDefinition::NewCustomId()
{
    return QStringLiteral("custom.") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace Ostrane::Core
