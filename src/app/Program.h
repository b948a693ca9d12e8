#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLockFile;

namespace Ostrane::App {

// The process entry: decides, before any GUI object exists, whether this
// start becomes the main instance or hands its request to the running one.
class Program
{
public:
    static constexpr int ExitNormal = 0;
    static constexpr int ExitFailed = 1;
    static constexpr int ExitSecondInstance = 2;

    static constexpr int RelayLockTries = 40;
    static constexpr int RelayLockIntervalMs = 250;

    Program() = delete;

    static int Main(int argc, char* argv[]);

    // The command line of the main instance, each handed out once.
    static std::optional<QString> TakePendingScript();
    static std::optional<QString> TakePendingAction();

    static bool IsAdminRelay();
    static bool IsAutostartElevated();
    static bool IsDeadminRelay();

    // "-r" script, or the UTF-8 content of the "-f" file; flags ignore ASCII
    // case, and the scan steps one element at a time.
    static std::optional<QString> TryGetScriptFromArgs(const QStringList& args);
    // The element after the first "-a" or "--action" that has one.
    static std::optional<QString> TryGetActionFromArgs(const QStringList& args);

    // What a second start forwards (logged), or nothing.
    static std::optional<QString> SecondInstanceCommand(const QStringList& args, const std::optional<QString>& script,
                                                        const std::optional<QString>& action, bool isRelay);

    // $XDG_RUNTIME_DIR/Tamrix_SingleInstance.lock: one main instance per user.
    static QString InstanceLockPath();
    // The lock, or none when another live process holds it or it cannot be
    // taken; none always counts as "another instance exists".
    static std::unique_ptr<QLockFile> TryAcquireInstanceMutex();

    static inline const QString PipeName = QStringLiteral("Tamrix_IPC_Pipe");
    static inline const QString ScreenShotScript = QStringLiteral("Tamrix.screenShot();");

private:
    static void RegisterGlobalExceptionLogging();
    static void SendScriptToMainInstance(const QString& text);
    static int RunMainInstance(int& argc, char* argv[], const std::optional<QString>& script,
                               const std::optional<QString>& action, bool isRelay);
};

} // namespace Ostrane::App
