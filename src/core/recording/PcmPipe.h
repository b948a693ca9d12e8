#pragma once

#include "platform/media/BoundedQueue.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <stop_token>

class QProcess;

namespace Ostrane::Core {

// Reads a decoder child's raw PCM in fixed-size chunks into a bounded queue.
class PcmPipe
{
public:
    using LogAction = std::function<void(const QString&)>;

    PcmPipe() = delete;

    // Blocks the calling thread, which must own process (started there with
    // its standard output redirected), until the stream ends, the token is
    // cancelled or a read fails. A short last chunk is padded with silence; a
    // cancellation sends no partial chunk. Always completes the queue and
    // kills the child's group; onEnd runs once when the stream ran out.
    static void Read(QProcess& process, Platform::BoundedQueue<QByteArray>& queue, int chunkBytes,
                     std::stop_token token, const LogAction& log, const std::function<void()>& onEnd);

    // Fills destination from the standard output until it is full or the
    // stream ends; the bytes read. Throws std::runtime_error on a read error.
    static qint64 ReadFull(QProcess& process, char* destination, qint64 length);
};

} // namespace Ostrane::Core
