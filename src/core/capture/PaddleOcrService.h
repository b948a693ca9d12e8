#pragma once

namespace Ostrane::Core::Capture {

// The older, out-of-process text-recognition engine.
class PaddleOcrService
{
public:
    PaddleOcrService() = delete;

    // Ends leftover processes of that engine. This build never starts one,
    // so none can be left over.
    static void KillStaleOcrProcesses();
};

} // namespace Ostrane::Core::Capture
