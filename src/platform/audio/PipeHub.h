#pragma once

#include "base/util/UniqueFd.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace Ostrane::Platform {

// One FIFO that one ffmpeg run reads raw sound from: mode 0600 inside the
// private session folder, its buffer raised to PipeBufferBytes. It is
// connected once a non-blocking open for writing succeeds, which needs the
// reader to have opened it; so nothing ever blocks in open. Serves one
// reader and is never reused.
class PipeHub
{
public:
    static constexpr int PipeBufferBytes = 262144;

    // Throws std::runtime_error when the FIFO cannot be made.
    explicit PipeHub(const QString& folder);
    ~PipeHub();
    PipeHub(const PipeHub&) = delete;
    PipeHub& operator=(const PipeHub&) = delete;

    QString Path() const { return m_path; }

    // Opens the writing end when the reader is there; true once open.
    bool TryConnect();
    bool IsConnected() const { return m_connected.load(); }
    // All bytes, waiting while the pipe is full; false once the reader left
    // (EPIPE, never SIGPIPE) or Dispose ran.
    bool Write(const char* data, qsizetype size);
    // Wakes a waiting Write, closes the pipe and removes the FIFO.
    void Dispose();

private:
    QString m_path;
    std::mutex m_lock; // the writing end
    Core::UniqueFd m_fd;
    Core::UniqueFd m_wake;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_disposed{false};
};

} // namespace Ostrane::Platform
