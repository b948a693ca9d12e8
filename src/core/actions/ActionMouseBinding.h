#pragma once

#include <QString>
#include <QtGlobal>

namespace Ostrane::Core {

struct ActionDefinition;

// The mouse half of an action: which bindings the global service can take.
class ActionMouseBinding
{
public:
    ActionMouseBinding() = delete;

    static bool IsSupported(const ActionDefinition& action);
    // A drag hands its gesture to a capture, so its script must start one.
    static bool SupportsDrag(const QString& script);
    static quint32 EffectiveModifiers(const ActionDefinition& action);
    // A click and a drag on the same button and keys collide.
    static bool Conflicts(const ActionDefinition& a, const ActionDefinition& b);
    // "Ctrl＋左键拖动", "左 Alt＋右键点击", "未绑定".
    static QString Format(const ActionDefinition& action);
};

} // namespace Ostrane::Core
