#pragma once

#include "platform/native/NativeHandle.h"

#include <QProcess>
#include <QRect>

namespace Tamrix::Test {

// A window of another process that the accessibility service describes: a
// frame with a probe button and a row of others, run by this test executable in the scenario
// "accessible-window" with the toolkit's accessibility switched on.
class AccessibleTestWindow
{
public:
    static constexpr const char* Scenario = "accessible-window";

    ~AccessibleTestWindow();

    // Starts the child and reads its window id and the button's screen
    // rectangle; false when it did not come up in time.
    bool Start();

    Ostrane::Platform::NativeHandle WindowId() const { return m_windowId; }
    QRect Button() const { return m_button; }

    // The child's side: shows the window and lives until its standard
    // input closes.
    static int Run();

private:
    QProcess m_process;
    Ostrane::Platform::NativeHandle m_windowId = 0;
    QRect m_button;
};

} // namespace Tamrix::Test
