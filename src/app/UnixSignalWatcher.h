#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace Ostrane::App {

// Turns SIGTERM, SIGINT and SIGHUP (the desktop session's ways of asking the
// program to end) into a Qt signal on the thread that owns the watcher, via a
// self-pipe: a signal handler may only write a byte.
class UnixSignalWatcher final : public QObject
{
    Q_OBJECT

public:
    // Until a watcher for them exists, these signals stay pending on the
    // calling thread and its new threads instead of ending the process
    // unannounced (start-up holds the instance lock before the loop runs).
    static void HoldUntilWatched(std::initializer_list<int> signalNumbers);
    // Gives held signals their default effect again (a start that will not
    // watch them); one that came meanwhile acts now.
    static void StopHolding(std::initializer_list<int> signalNumbers);

    // Takes the signals over; held ones arrive now.
    explicit UnixSignalWatcher(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

    UnixSignalWatcher(const UnixSignalWatcher&) = delete;
    UnixSignalWatcher& operator=(const UnixSignalWatcher&) = delete;

signals:
    void SignalReceived(int signalNumber);

private:
    void ReadPending();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace Ostrane::App
