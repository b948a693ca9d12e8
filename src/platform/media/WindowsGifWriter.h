#pragma once

#include <QFile>
#include <QRect>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace Ostrane::Platform {

// An animated GIF89a written frame by frame: each frame gets a 256-colour
// palette of its own pixels (median cut) and Floyd-Steinberg dithering,
// shows for its delay and stays in place under the next one (disposal 1);
// the file loops forever, nothing is transparent. A frame is stored as the
// rectangle that changed since the one before, and keeps the first frame's
// palette (the global table) when that one serves it almost as well as its
// own. Frames are quantised and compressed on worker threads and written in
// order. One thread drives a writer; every failure throws std::runtime_error.
class WindowsGifWriter
{
public:
    static constexpr int MaxSide = 65535;

    // Creates or replaces the file and writes the header and the loop
    // extension. threads 0: one per core.
    WindowsGifWriter(const QString& path, int width, int height, int threads = 0);
    ~WindowsGifWriter();
    WindowsGifWriter(const WindowsGifWriter&) = delete;
    WindowsGifWriter& operator=(const WindowsGifWriter&) = delete;

    // Top-down BGRA of width x height x 4 bytes; delay in hundredths, >= 1.
    void WriteFrame(std::span<const uint8_t> pixels, int delay);
    // Completes the file; needs a frame. A second call does nothing.
    void Finish();
    // Stops the workers and closes the file, complete or not. Safe to repeat.
    void Dispose() noexcept;

    int FramesWritten() const { return m_frames; }

    // The smallest rectangle in which current differs from previous; a 1 x 1
    // one at the origin when nothing changed (a GIF frame is never empty).
    static QRect ChangedRect(std::span<const uint8_t> previous, std::span<const uint8_t> current, int width,
                             int height);

    // What a worker makes of a frame; public for the tests.
    struct Palette
    {
        std::vector<uint32_t> Colors; // 0x00RRGGBB, 1..256 entries
    };
    static Palette MedianCut(std::span<const uint8_t> bgra, int count);
    // Palette indices, dithered; bgra is width x height x 4.
    static std::vector<uint8_t> Dither(std::span<const uint8_t> bgra, int width, int height, const Palette& palette);
    // GIF LZW with a minimum code size of 8, cut into sub-blocks, terminator included.
    static std::vector<uint8_t> Compress(std::span<const uint8_t> indices);

private:
    struct Job
    {
        int Index = 0;
        QRect Rect;
        int Delay = 1;
        std::vector<uint8_t> Pixels; // the rectangle, BGRA
    };

    void StartWorkers(int threads);
    void StopWorkers() noexcept;
    void WorkerLoop();
    std::vector<uint8_t> EncodeFrame(const Job& job, bool first);
    void WriteReady(bool all);
    void Write(const std::vector<uint8_t>& bytes);
    void ThrowIfFailed();

    QFile m_file;
    int m_width = 0;
    int m_height = 0;
    int m_frames = 0;
    int m_written = 0;
    bool m_finished = false;
    bool m_disposed = false;
    std::vector<uint8_t> m_previous;
    Palette m_global;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Job> m_queue;
    std::map<int, std::vector<uint8_t>> m_done;
    int m_busy = 0;
    bool m_stop = false;
    std::string m_error;
    int m_maxInFlight = 2;
    std::vector<std::jthread> m_workers;
};

} // namespace Ostrane::Platform
