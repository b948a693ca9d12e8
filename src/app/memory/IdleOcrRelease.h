#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace Ostrane::App {

// Lets the text-recognition engine go a few seconds after its last use
// while no sticker is open. Its models and code would otherwise stay in
// memory for the ten idle minutes after a sticker's text or a capture's
// recognition, with nothing left to read; loading them again costs a
// fraction of a second on the next recognition. An open sticker, a capture
// or a request within the grace keeps the engine. UI thread.
class IdleOcrRelease : public QObject
{
public:
    static constexpr std::chrono::seconds DefaultGrace{5};

    using Probe = std::function<bool()>;
    // released runs on a pool thread once the engine is disposed.
    IdleOcrRelease(Probe anyStickerOpen, Probe captureRunning, std::function<void()> released,
                   std::chrono::seconds grace = DefaultGrace, QObject* parent = nullptr);

    // A sticker has closed or a recognition has ended: the release follows
    // the grace.
    void Arm();

private:
    void ReleaseWhenQuiet();

    Probe m_anyStickerOpen;
    Probe m_captureRunning;
    std::function<void()> m_released;
    std::chrono::seconds m_grace;
    QTimer* m_timer;
};

} // namespace Ostrane::App
