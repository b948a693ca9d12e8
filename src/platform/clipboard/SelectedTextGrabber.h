#pragma once

#include "platform/clipboard/SelectedTextGrabResult.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Ostrane::Platform {

// Takes the text selected in the foreground window: snapshots the clipboard,
// sends Ctrl+C to that window (XTest), waits for the clipboard to change,
// reads the text and HTML, and writes the previous clipboard back. Grab never
// raises; it blocks for up to about 255 ms while waiting, so it belongs on a
// pool thread (the UI thread must stay free: it writes the clipboard back).
class SelectedTextGrabber
{
public:
    SelectedTextGrabber() = delete;

    static constexpr int PollIntervalMs = 15;
    static constexpr int WaitLimitMs = 250;

    // Window classes of desktops and task bars, never grabbed from.
    static const QStringList& BlockedWindowClasses();

    // waitLimitMs: how long the foreground program gets to answer Ctrl+C.
    static SelectedTextGrabResult Grab(int waitLimitMs = WaitLimitMs);
    // Ctrl down, C down, C up, Ctrl up; nothing on success, else the failure text.
    static std::optional<QString> TrySendCtrlC();
    // One key event for the key that types keysym; whether the server took it.
    static bool SendKey(quint32 keysym, bool keyUp);
};

} // namespace Ostrane::Platform
