#pragma once

#include "core/capture/CapturedFrame.h"

namespace Ostrane::Core::Capture {

// Takes one picture of the whole virtual screen. Keeps no state of its own:
// grabs on several threads may run at once. A frame's pixels go back to the
// grabber's pool when the frame (and every copy of its image) is gone, so
// frames are best released as soon as they have been converted. Virtual so
// that a session can be driven by another source of frames.
class ScreenCapturer
{
public:
    virtual ~ScreenCapturer() = default;

    // Blocks for the whole grab. The frame is the caller's. Throws
    // std::runtime_error: "虚拟屏幕尺寸非法: WxH" directly, every other failure
    // logged and as "屏幕截图失败：" + the cause, nesting the cause.
    virtual CapturedFrame CaptureVirtualScreen() const;
};

} // namespace Ostrane::Core::Capture
