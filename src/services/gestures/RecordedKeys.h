#pragma once

#include <QSet>

namespace Ostrane::Services {

// What one key event does to a recording.
struct KeyStep
{
    // Swallow the event.
    bool Handled = false;
    // End the recording now.
    bool Finish = false;
    // Tell the owner the chord was refused.
    bool Reject = false;
    // Cancelled: end once the pressed keys are up.
    bool Drain = false;

    friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

// The keys of one global key recording, as every recorder keeps them.
struct RecordedKeys
{
    RecordedKeys() = default;
    // The generic Shift, Ctrl and Alt codes are dropped: events name the side.
    explicit RecordedKeys(QSet<quint32> heldAtStart);

    // A key already down when the recording began: its events pass on and its
    // release takes it off. False for any other key.
    bool PassesHeld(quint32 key, bool release);

    // Keys down at the start; the recording starts once all are up.
    QSet<quint32> HeldAtStart;
    // Keys pressed during the recording and not yet released.
    QSet<quint32> Pressed;
    // False once cancelled.
    bool Active = true;
};

} // namespace Ostrane::Services
