#pragma once

#include <QString>

#include <mutex>
#include <vector>

namespace Ostrane::Platform {

// Interleaved float samples between one writer and one reader thread. It
// grows while nobody reads, up to a limit; past the limit the oldest samples
// go (a stalled reader must not eat the memory), and the first drop is logged.
class SampleRing
{
public:
    explicit SampleRing(int capacity, QString name = {});

    void Write(const float* samples, int count);
    // A hole in the stream: zeros of its length.
    void WriteZeros(int count);
    // Copies up to maximum unread samples to destination + offset; their number.
    int Read(float* destination, int offset, int maximum);
    void Clear();

    // At least the initial capacity; 0 means no limit.
    void SetLimit(int samples);
    int Capacity() const;
    int Available() const;

private:
    void EnsureCapacity(int count);
    void Append(const float* samples, int count);

    mutable std::mutex m_lock;
    std::vector<float> m_buffer;
    int m_write = 0;
    int m_read = 0;
    int m_unread = 0;
    int m_limit = 0;
    bool m_dropLogged = false;
    QString m_name;
};

} // namespace Ostrane::Platform
