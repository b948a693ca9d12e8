#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>

namespace Ostrane::App {

// The command pipe between a second start and the main instance: a Unix
// socket in the user's runtime folder, one text per connection, ended by the
// client's close, no reply. The server reads on a thread of its own and
// hands every non-blank text to the callback on that thread.
class CommandIpc final
{
public:
    using CommandCallback = std::function<void(const QString& text)>;

    static constexpr qsizetype MaxCommandChars = 1'048'576;
    static constexpr int MaxConnections = 8;
    static constexpr std::chrono::milliseconds ReadTimeout{2000};
    static constexpr std::chrono::milliseconds ConnectTimeout{1000};
    static constexpr std::chrono::milliseconds SendTimeout{2000};

    // Only the holder of the single-instance lock may create a server: it
    // removes whatever socket file a previous instance left at the path.
    // The callback must be thread-safe and return quickly.
    CommandIpc(CommandCallback callback, const QString& pipeName, std::chrono::milliseconds readTimeout = ReadTimeout);
    ~CommandIpc();

    CommandIpc(const CommandIpc&) = delete;
    CommandIpc& operator=(const CommandIpc&) = delete;

    // Stops listening and drops open connections without waiting; any
    // thread, any number of times. The destructor also waits for the thread.
    void Dispose();

    // $XDG_RUNTIME_DIR/<pipe name>: private to the user, unlike /tmp. Empty
    // when the user has no runtime folder.
    static QString PipePath(const QString& pipeName);

    // Sends one text and closes, blocking: needs no event loop, so a second
    // start gets by without an application object. Waits up to 1 s for the
    // server to appear, 2 s for the whole send. Throws std::length_error for
    // a text over the limit (before connecting), std::system_error otherwise.
    static void Send(const QString& text, const QString& pipeName);

private:
    class Listener;

    QThread m_thread;
    Listener* m_listener = nullptr; // lives on m_thread, deleted there
    std::atomic_bool m_disposed{false};
};

} // namespace Ostrane::App
