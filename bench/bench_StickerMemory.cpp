// Memory as a user sees it: the real tamrix started on its own Xvfb (with a
// window manager), driven by "tamrix -r" scripts the way a user's own
// scripts drive it, its resident size read from /proc. Figures: idle, with
// the stickers open, after closing them all and a quiet spell, after many
// rounds of pin and close; then cancelled and copied captures.
//   build/bench/bench_StickerMemory [rounds] [stickers] [captures]   (default 100 10 20)
//   TAMRIX_BENCH_PROGRAM=other/build/src/tamrix measures another build's program.
//   TAMRIX_BENCH_NO_OCR=1 hides the text-recognition component, so a pinned
//   sticker's text prewarm loads no engine: the figures of the stickers alone.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr const char* InnerVariable = "TAMRIX_STICKER_MEMORY_BENCH";
constexpr int PictureWidth = 3000;
constexpr int PictureHeight = 1800;
constexpr double PictureMb = PictureWidth * PictureHeight * 4 / 1e6;
constexpr int LargeWindowWidth = PictureWidth / 3;
constexpr int LargeWindowHeight = PictureHeight / 3;
constexpr qint64 QuietSpellMs = 10'000;
constexpr qint64 WaitLimitMs = 30'000;

void Sleep(qint64 ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A line of the process's status in MB ("VmRSS", "RssAnon", "RssShmem"), or -1.
double StatusMb(qint64 pid, const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ":")))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

double RssMb(qint64 pid)
{
    return StatusMb(pid, "VmRSS");
}

// Resident pages of the mappings of one file (by name), in MB: the ONNX
// Runtime library's code stays mapped once the engine has been loaded.
double MappedFileMb(qint64 pid, const QByteArray& fileName)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray suffix = QByteArray("/").append(fileName);
    double kb = 0;
    bool inFile = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (!std::isupper(static_cast<unsigned char>(line.at(0))))
            inFile = line.endsWith(suffix);
        else if (inFile && line.startsWith("Rss:"))
            kb += line.mid(4).trimmed().split(' ').first().toDouble();
    }
    return kb / 1024.0;
}

class Driver
{
public:
    explicit Driver(QString program)
        : m_program(std::move(program))
    {}

    bool Start()
    {
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.setStandardOutputFile(QProcess::nullDevice());
        m_app.start(m_program, {});
        if (!m_app.waitForStarted())
            return false;
        // Start-up, the warm-up and its clean-up, then a quiet program.
        Sleep(QuietSpellMs);
        return WaitSteady() && Run(QStringLiteral("Tamrix.destroyAllPin();"));
    }

    void Stop()
    {
        m_app.terminate();
        if (!m_app.waitForFinished(10'000))
            m_app.kill();
        m_app.waitForFinished();
    }

    double Rss() const { return RssMb(m_app.processId()); }
    // The heap's and the shared segments' part of it.
    double Anon() const { return StatusMb(m_app.processId(), "RssAnon"); }
    double Shmem() const { return StatusMb(m_app.processId(), "RssShmem"); }
    double File() const { return StatusMb(m_app.processId(), "RssFile"); }
    double OnnxRuntimeCode() const { return MappedFileMb(m_app.processId(), "libonnxruntime.so.1"); }

    // Hands the script to the running program as a second instance does.
    bool Run(const QString& script)
    {
        QProcess relay;
        relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        relay.setStandardOutputFile(QProcess::nullDevice());
        relay.start(m_program, {QStringLiteral("-r"), script});
        return relay.waitForFinished(WaitLimitMs) && relay.exitStatus() == QProcess::NormalExit;
    }

    template<typename Test> bool WaitWindows(Test test, qint64 limitMs = WaitLimitMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            if (test(CountWindows()))
                return true;
            Sleep(50);
        }
        return false;
    }

    // Visible windows of the program as large as a picture: stickers and the
    // capture overlay, not cards and toasts (without the recognition
    // component the first text prewarm brings up its card, and it stays).
    int CountWindows() const
    {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(m_app.processId()), QStringLiteral("--name"), QStringLiteral(".*"),
                      QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
        if (!search.waitForFinished(WaitLimitMs))
            return -1;
        int count = 0;
        for (const QByteArray& line : search.readAllStandardOutput().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.startsWith("Geometry:"))
                continue;
            const QList<QByteArray> size = trimmed.mid(9).trimmed().split('x');
            if (size.size() == 2 && size.at(0).toInt() >= LargeWindowWidth && size.at(1).toInt() >= LargeWindowHeight)
                ++count;
        }
        return count;
    }

    // Waits until the resident size holds within 1 MB for a second.
    bool WaitSteady() const
    {
        QElapsedTimer clock;
        clock.start();
        double low = Rss();
        double high = low;
        QElapsedTimer steady;
        steady.start();
        while (clock.elapsed() < WaitLimitMs) {
            Sleep(100);
            const double now = Rss();
            if (now < 0)
                return false;
            low = std::min(low, now);
            high = std::max(high, now);
            if (high - low > 1.0) {
                low = high = now;
                steady.restart();
            } else if (steady.elapsed() >= 1000) {
                return true;
            }
        }
        return true;
    }

    bool Pin(int index)
    {
        const int before = CountWindows();
        const int offset = 16 * (index % 20);
        if (!Run(QStringLiteral("Tamrix.directScreenShot(%1, %1, %2, %3, 'Pin');")
                     .arg(offset)
                     .arg(PictureWidth)
                     .arg(PictureHeight)))
            return false;
        return WaitWindows([before](int count) { return count > before; });
    }

    bool CloseAll()
    {
        if (!Run(QStringLiteral("Tamrix.destroyAllPin();")))
            return false;
        return WaitWindows([this](int count) { return count <= m_baseWindows; });
    }

    // No sticker is open now: the picture-sized windows are the capture
    // overlay and those the program started with.
    bool CancelledCapture()
    {
        if (!Run(QStringLiteral("Tamrix.screenShot();")))
            return false;
        const bool shown = WaitWindows([this](int count) { return count > m_baseWindows; });
        // A key that comes before the overlay has the keyboard goes elsewhere:
        // pressed again until the overlay has gone.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < WaitLimitMs) {
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            if (WaitWindows([this](int count) { return count <= m_baseWindows; }, 1000))
                return shown;
        }
        return false;
    }

    bool CopiedCapture()
    {
        const bool ran =
            Run(QStringLiteral("Tamrix.directScreenShot(0, 0, %1, %2, 'Copy');").arg(PictureWidth).arg(PictureHeight));
        return ran && WaitSteady();
    }

    void NoteBaseWindows() { m_baseWindows = CountWindows(); }

private:
    QString m_program;
    QProcess m_app;
    int m_baseWindows = 0;
};

const Driver* g_driver = nullptr;

void Report(const char* label, double mb, double idle)
{
    std::printf("  %-40s %8.1f MB  (%+.1f MB from idle; heap %.1f, shared %.1f, files %.1f, of them ONNX Runtime "
                "%.1f)\n",
                label, mb, mb - idle, g_driver->Anon(), g_driver->Shmem(), g_driver->File(),
                g_driver->OnnxRuntimeCode());
    std::fflush(stdout);
}

int RunInner(int rounds, int stickers, int captures)
{
    // Another build's program to compare with: TAMRIX_BENCH_PROGRAM=/path/to/tamrix.
    const QString program = qEnvironmentVariable("TAMRIX_BENCH_PROGRAM", QStringLiteral(TAMRIX_PROGRAM));
    std::printf("program %s\n", qPrintable(program));
    Driver driver(program);
    g_driver = &driver;
    if (!driver.Start()) {
        std::fprintf(stderr, "bench_StickerMemory: the program did not start\n");
        return 1;
    }
    driver.NoteBaseWindows();
    int failed = 0;
    const double idle = driver.Rss();
    std::printf("stickers of %dx%d (%.1f MB of pixels each)\n", PictureWidth, PictureHeight, PictureMb);
    Report("idle", idle, idle);

    for (int index = 0; index < stickers; ++index)
        failed += driver.Pin(index) ? 0 : 1;
    // Open stickers are measured idle, as a user leaves them.
    Sleep(QuietSpellMs);
    driver.WaitSteady();
    const double open = driver.Rss();
    Report(qPrintable(QStringLiteral("with %1 stickers open").arg(stickers)), open, idle);
    std::printf("  %-40s %8.1f MB  (%.2f x its picture)\n", "per sticker", (open - idle) / stickers,
                (open - idle) / stickers / PictureMb);

    failed += driver.CloseAll() ? 0 : 1;
    Sleep(QuietSpellMs);
    const double closed = driver.Rss();
    Report("all closed, after 10 s of quiet", closed, idle);

    for (int round = 0; round < rounds; ++round) {
        failed += driver.Pin(round) ? 0 : 1;
        failed += driver.CloseAll() ? 0 : 1;
    }
    Sleep(QuietSpellMs);
    const double afterRounds = driver.Rss();
    Report(qPrintable(QStringLiteral("after %1 rounds of pin and close").arg(rounds)), afterRounds, idle);
    std::printf("  %-40s %+8.1f MB\n", "rounds against the first close", afterRounds - closed);

    const double beforeCaptures = driver.Rss();
    for (int index = 0; index < captures; ++index)
        failed += driver.CancelledCapture() ? 0 : 1;
    Sleep(QuietSpellMs);
    const double cancelled = driver.Rss();
    Report(qPrintable(QStringLiteral("after %1 cancelled captures").arg(captures)), cancelled, idle);
    std::printf("  %-40s %+8.1f MB\n", "cancelled captures added", cancelled - beforeCaptures);

    for (int index = 0; index < captures; ++index)
        failed += driver.CopiedCapture() ? 0 : 1;
    Sleep(QuietSpellMs);
    const double copied = driver.Rss();
    Report(qPrintable(QStringLiteral("after %1 copied captures").arg(captures)), copied, idle);
    std::printf("  %-40s %+8.1f MB\n", "copied captures added", copied - cancelled);

    if (failed > 0)
        std::fprintf(stderr, "bench_StickerMemory: %d steps did not finish\n", failed);
    driver.Stop();
    return failed == 0 ? 0 : 1;
}

// Runs itself on a private 3840x2160 X server with openbox and its own folders.
int RunOuter(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMRIX_TEST_SCREEN"), QStringLiteral("3840x2160x24"));
    environment.insert(QString::fromLatin1(InnerVariable), QStringLiteral("1"));
    QTemporaryDir noComponents;
    if (qEnvironmentVariableIntValue("TAMRIX_BENCH_NO_OCR") == 1) {
        std::printf("without the text-recognition component\n");
        std::fflush(stdout);
        environment.insert(QStringLiteral("TAMRIX_COMPONENTS_DIR"), noComponents.path());
    }
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    // TAMRIX_BENCH_COMPOSITOR=1: with a compositor, so stickers draw through their layered surface.
    QStringList args{QStringLiteral("--x11"), QStringLiteral("--wm")};
    if (qEnvironmentVariableIntValue("TAMRIX_BENCH_COMPOSITOR") == 1)
        args << QStringLiteral("--compositor");
    args << QStringLiteral("--") << QCoreApplication::applicationFilePath();
    args += application.arguments().mid(1);
    run.start(QStringLiteral(TAMRIX_SOURCE_DIR "/tests/support/run-test"), args);
    return run.waitForFinished(-1) && run.exitStatus() == QProcess::NormalExit ? run.exitCode() : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(InnerVariable)) {
        QCoreApplication application(argc, argv);
        const QStringList args = application.arguments();
        const auto number = [&args](int index, int fallback) {
            return args.size() > index && args.at(index).toInt() > 0 ? args.at(index).toInt() : fallback;
        };
        return RunInner(number(1, 100), number(2, 10), number(3, 20));
    }
    return RunOuter(argc, argv);
}
