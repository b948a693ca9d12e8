#include "services/gestures/RecordingState.h"

#include "core/actions/ActionKeyboardBinding.h"

namespace Ostrane::Services {

namespace {

constexpr quint32 ClassicMask = 0xF;
constexpr quint32 LeadKeyMask = 0x70000;
constexpr quint32 F1 = 112;
constexpr quint32 F12 = 123;

constexpr KeyStep Handled{true};

} // namespace

KeyStep RecordingState::Read(quint32 key, bool release)
{
    if (PassesHeld(key, release))
        return {};
    if (!Pressed.contains(key)) {
        // Recording starts once every key held at the start is up.
        if (!Active || release || !HeldAtStart.isEmpty())
            return {};
        Pressed.insert(key);
        return ReadPress(key);
    }
    // Auto-repeat.
    if (!release)
        return Handled;
    return ReadRelease(key);
}

KeyStep RecordingState::ReadPress(quint32 key)
{
    if (Key != 0 || Rejected)
        return Handled;
    if (key == Escape) {
        Active = false;
        return {.Handled = true, .Drain = true};
    }
    const quint32 bit = Core::ActionKeyboardBinding::ModifierOf(key);
    quint32 held = 0;
    for (const quint32 pressed : Pressed)
        held |= Core::ActionKeyboardBinding::ModifierOf(pressed);
    if (bit == 0) {
        PendingKey = 0;
        const bool functionKey = key >= F1 && key <= F12;
        if (Core::ActionKeyboardBinding::IsValid(held, key) && (held != 0 || functionKey)) {
            Modifiers = held;
            Key = key;
        } else {
            Rejected = true;
        }
    } else if (bit & LeadKeyMask) {
        const bool aloneWithModifiers = (held & LeadKeyMask) == bit && (held & ClassicMask) != 0;
        PendingKey = aloneWithModifiers ? key : 0;
        PendingModifiers = held & ClassicMask;
    }
    return Handled;
}

KeyStep RecordingState::ReadRelease(quint32 key)
{
    if (Active && Key == 0 && !Rejected && key == PendingKey) {
        Modifiers = PendingModifiers;
        Key = PendingKey;
    }
    Pressed.remove(key);
    if (!Pressed.isEmpty())
        return Handled;
    if (!Active || Key != 0)
        return {.Handled = true, .Finish = true};
    if (Rejected) {
        // The user may try again.
        Rejected = false;
        PendingKey = 0;
        return {.Handled = true, .Reject = true};
    }
    return Handled;
}

} // namespace Ostrane::Services
