#pragma once

#include "services/gestures/RecordedKeys.h"

namespace Ostrane::Services {

// The book-keeping of one hotkey recording: which keys are down and which
// chord they make. The chord is taken when its ordinary key goes down, with
// the modifiers held then, and reported once every key of it is up. A lead
// key (CapsLock, Tab, Space) released alone while classic modifiers are held
// is the chord's key itself (Ctrl+Space). Plain keys are refused unless they
// are F1 to F12; Escape cancels.
class RecordingState : public RecordedKeys
{
public:
    static constexpr quint32 Escape = 27;

    RecordingState() = default;
    explicit RecordingState(QSet<quint32> heldAtStart)
        : RecordedKeys(std::move(heldAtStart))
    {}

    KeyStep Read(quint32 key, bool release);

    // A lead key held with classic modifiers, the chord's key if it is
    // released alone, and those modifiers.
    quint32 PendingKey = 0;
    quint32 PendingModifiers = 0;
    // The chord; Key 0 while there is none.
    quint32 Modifiers = 0;
    quint32 Key = 0;
    // The chord was refused: keys are swallowed until all are up.
    bool Rejected = false;

private:
    KeyStep ReadPress(quint32 key);
    KeyStep ReadRelease(quint32 key);
};

} // namespace Ostrane::Services
