#pragma once

#include "platform/native/NativeHandle.h"

#include <QString>

namespace Ostrane::Platform::X11 {

// The window in front, as the selected-text grab needs to judge it: the
// window manager's active window, else the window with the input focus,
// taken up to the client window that carries WM_CLASS.
struct SelectedTextForeground
{
    NativeHandle Window = 0;
    // _NET_WM_PID; 0 when the window does not say.
    quint32 ProcessId = 0;
    // The class part of WM_CLASS.
    QString ClassName;
    bool OwnProcess = false;
    // _NET_WM_WINDOW_TYPE says desktop or dock.
    bool DesktopOrDock = false;

    static SelectedTextForeground Current();
};

} // namespace Ostrane::Platform::X11
