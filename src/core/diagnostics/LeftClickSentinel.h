#pragma once

#include "core/diagnostics/SwallowedClickDetector.h"

namespace Ostrane::Services {

// Notices left presses that went down physically over one of the program's
// windows but never reached it (another program's grab or hook swallowed
// them) and logs one WARN line per case, at most five per run and one per
// minute. Compares XInput2 raw presses, waited for on the thread
// "Tamrix.LeftClickSentinel", with the presses the program's windows get.
class LeftClickSentinel
{
public:
    LeftClickSentinel() = delete;

    // Once per process; later calls do nothing. The observer of the
    // program's windows is made on the UI thread: a call from another thread
    // is carried out there.
    static void Start();
    // Ends the thread at once and waits for it; UI thread, before the
    // application object goes.
    static void Stop();

    // Windows whose presses are not always meant for them (click-through
    // areas, the recording overlay) answer here; called on the sentinel
    // thread with the native window and the screen point.
    static void SetWindowJudge(SwallowedClickDetector::Judge judge);
};

} // namespace Ostrane::Services
