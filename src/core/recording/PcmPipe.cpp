#include "core/recording/PcmPipe.h"

#include "platform/process/ChildProcessLauncher.h"

#include <QProcess>

#include <cstring>
#include <stdexcept>

namespace Ostrane::Core {

qint64 PcmPipe::ReadFull(QProcess& process, char* destination, qint64 length)
{
    qint64 filled = 0;
    bool exhausted = false;
    while (filled < length) {
        if (!process.isOpen())
            throw std::runtime_error(process.errorString().toStdString());
        const qint64 count = process.read(destination + filled, length - filled);
        // A finished child's drained channel reads as -1: its end.
        if (count < 0)
            break;
        filled += count;
        if (count > 0)
            continue;
        if (exhausted)
            break;
        // False once the child is gone; what it wrote before is read once more.
        if (!process.waitForReadyRead(-1))
            exhausted = true;
    }
    return filled;
}

void PcmPipe::Read(QProcess& process, Platform::BoundedQueue<QByteArray>& queue, int chunkBytes, std::stop_token token,
                   const LogAction& log, const std::function<void()>& onEnd)
{
    // A blocked read ends when the child goes, so a cancellation kills it.
    const qint64 childId = process.processId();
    std::stop_callback killOnStop(token, [childId] { Platform::ChildProcessLauncher::KillGroup(childId); });
    bool ended = false;
    try {
        QByteArray chunk(qMax(chunkBytes, 1), Qt::Uninitialized);
        while (!token.stop_requested()) {
            const qint64 filled = ReadFull(process, chunk.data(), chunk.size());
            if (token.stop_requested())
                break;
            if (filled == 0) {
                ended = true;
                break;
            }
            if (filled < chunk.size())
                std::memset(chunk.data() + filled, 0, static_cast<size_t>(chunk.size() - filled));
            QByteArray copy(chunk.constData(), chunk.size());
            if (!queue.Push(copy, token))
                break;
        }
    } catch (const std::exception& error) {
        if (log)
            log(QStringLiteral("[音频] 读线程异常：") + QString::fromUtf8(error.what()));
    }
    try {
        queue.Complete();
    } catch (...) {
    }
    Platform::ChildProcessLauncher::KillGroup(process);
    if (ended && onEnd) {
        try {
            onEnd();
        } catch (...) {
        }
    }
}

} // namespace Ostrane::Core
