// Hotkey to overlay on screen, as a user sees it: the real program started on
// its own Xvfb (with a window manager) at each screen size, left to go idle,
// then the capture hotkey pressed through XTest again and again. A second X
// connection reads the root window's centre pixel until the frozen, dimmed
// screen changes it; Escape ends each capture and the next press waits until
// the screen is back and the program idle again. The split comes from the
// program's own verbose timing lines, which the in-memory log holds: so the
// program runs in this process (its own Main, untouched) beside the watcher
// thread, which shares nothing with it but the log.
//   build/bench/bench_HotkeyToFrame [presses] [WxH ...]   (default 10 3840x2160 1920x1080)
//   TAMRIX_HOTKEY_BENCH_TRACE=1 also prints each press's log lines up to its frame.

#include "app/Program.h"
#include "base/logging/AppLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Ostrane::Core::AppLogger;

namespace {

constexpr const char* InnerVariable = "TAMRIX_HOTKEY_BENCH_PRESSES";
constexpr qint64 WaitLimitMs = 30'000;
constexpr qint64 QuietMs = 400;
constexpr qint64 QuietLimitMs = 3000;
// The root's colour while no overlay covers it; the dim mask darkens it.
constexpr quint32 RootColour = 0x5080b0;

// The program's timing lines that split a press, in the order they come.
struct Mark
{
    const char* Label;
    const char* Line;
};
constexpr Mark Marks[] = {
    {"key", "PERF HotKey.Pressed"},
    {"entry", "App.RunCaptureAsync: 截图会话开始"},
    {"grab", "PERF CaptureSession.ConvertBitmap"},
    {"show", "CaptureSession.RunAsync: 遮罩 Show 提交"},
    {"painted", "PERF CaptureWindow.FirstFramePainted"},
    {"flushed", "PERF CaptureSession.WaitFirstFrame"},
};
constexpr int MarkCount = static_cast<int>(std::size(Marks));

struct Press
{
    double ScreenMs = -1;
    double SplitMs[MarkCount];
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The watcher's own X connection: XTest input and reads of one pixel.
class Screen
{
public:
    Screen()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_centreX = static_cast<int16_t>(screen->width_in_pixels / 2);
        m_centreY = static_cast<int16_t>(screen->height_in_pixels / 2);
        m_symbols.reset(xcb_key_symbols_alloc(m_connection));
    }
    ~Screen() { xcb_disconnect(m_connection); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool Usable() const { return !xcb_connection_has_error(m_connection) && m_symbols; }

    void PaintRoot(quint32 colour)
    {
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(m_connection, 0, m_root, 0, 0, 0, 0);
        xcb_flush(m_connection);
    }

    std::optional<quint32> CentrePixel()
    {
        const xcb_get_image_cookie_t cookie =
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, m_centreX, m_centreY, 1, 1, ~0u);
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || xcb_get_image_data_length(reply.get()) < 4)
            return std::nullopt;
        quint32 pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(reply.get()), sizeof pixel);
        return pixel & 0xffffffu;
    }

    // Presses the keys in order and lets them go in reverse, in one flush.
    void Chord(std::initializer_list<xcb_keysym_t> keysyms)
    {
        std::vector<xcb_keycode_t> codes;
        for (const xcb_keysym_t keysym : keysyms) {
            const std::unique_ptr<xcb_keycode_t, decltype(&std::free)> code(
                xcb_key_symbols_get_keycode(m_symbols.get(), keysym), &std::free);
            if (code && *code != XCB_NO_SYMBOL)
                codes.push_back(*code);
        }
        for (const xcb_keycode_t code : codes)
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    // Reads the centre until it passes the test; the time it took, or -1.
    template<typename Test> double WaitCentre(const QElapsedTimer& clock, Test test)
    {
        while (clock.elapsed() < WaitLimitMs) {
            const std::optional<quint32> pixel = CentrePixel();
            if (!pixel)
                return -1;
            if (test(*pixel))
                return static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        return -1;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    int16_t m_centreX = 0;
    int16_t m_centreY = 0;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> m_symbols{nullptr, &xcb_key_symbols_free};
};

int CountLines(const QString& start)
{
    const QList<Ostrane::Core::LogEntry> entries = AppLogger::GetSnapshot();
    return static_cast<int>(std::count_if(entries.cbegin(), entries.cend(),
                                          [&start](const auto& entry) { return entry.Message.startsWith(start); }));
}

// Waits for the count of a line to reach at least; then, for up to a few
// seconds, for a quiet log, so the press meets no start-up or clean-up work
// still under way.
bool WaitIdle(const QString& line, int atLeast)
{
    QElapsedTimer clock;
    clock.start();
    while (CountLines(line) < atLeast) {
        if (clock.elapsed() > WaitLimitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    quint64 last = 0;
    QElapsedTimer quiet;
    quiet.start();
    clock.restart();
    while (quiet.elapsed() < QuietMs && clock.elapsed() < QuietLimitMs) {
        const QList<Ostrane::Core::LogEntry> entries = AppLogger::GetSnapshot();
        const quint64 newest = entries.isEmpty() ? 0 : entries.last().Sequence;
        if (newest != last) {
            last = newest;
            quiet.restart();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// With TAMRIX_HOTKEY_BENCH_TRACE set, every line the program logged between
// a press and its frame on the screen, with its time after the press.
void TraceLines(qint64 pressedAtMs, double onScreenMs, int pressNumber)
{
    if (qEnvironmentVariableIsEmpty("TAMRIX_HOTKEY_BENCH_TRACE"))
        return;
    std::printf("trace of press %d (on screen at %.1f ms)\n", pressNumber, onScreenMs);
    for (const Ostrane::Core::LogEntry& entry : AppLogger::GetSnapshot()) {
        const qint64 at = entry.Time.toMSecsSinceEpoch() - pressedAtMs;
        if (at >= 0 && at <= static_cast<qint64>(onScreenMs) + 60)
            std::printf("  %5lld  %s\n", static_cast<long long>(at), qPrintable(entry.Message.left(160)));
    }
}

// Milliseconds from the press to each mark's first line after it.
void ReadSplit(qint64 pressedAtMs, Press& press)
{
    const QList<Ostrane::Core::LogEntry> entries = AppLogger::GetSnapshot();
    for (int index = 0; index < MarkCount; ++index) {
        press.SplitMs[index] = -1;
        const QString line = QString::fromUtf8(Marks[index].Line);
        for (const Ostrane::Core::LogEntry& entry : entries) {
            const qint64 at = entry.Time.toMSecsSinceEpoch();
            if (at >= pressedAtMs && entry.Message.startsWith(line)) {
                press.SplitMs[index] = static_cast<double>(at - pressedAtMs);
                break;
            }
        }
    }
}

// The watcher: every press timed, the figures printed, the program told to quit.
int Watch(int presses)
{
    Screen screen;
    if (!screen.Usable()) {
        std::fprintf(stderr, "bench_HotkeyToFrame: no X connection\n");
        return 1;
    }
    const QString prepared = QStringLiteral("App.PrepareNextCaptureWindow: 首次截图窗口及捕获管线准备完成");
    if (!WaitIdle(QStringLiteral("PERF Startup CaptureWindowPrewarm"), 1)) {
        std::fprintf(stderr, "bench_HotkeyToFrame: the program did not finish starting\n");
        return 1;
    }
    screen.PaintRoot(RootColour);
    // The server's first synthetic key switches its core keyboard over to the
    // XTest device, and every client (the window manager too) reloads its
    // keymap: a user's own keyboard pays that once, long before any capture.
    screen.Chord({XK_Shift_L});
    if (!WaitIdle(QStringLiteral("PERF Startup CaptureWindowPrewarm"), 1)) {
        std::fprintf(stderr, "bench_HotkeyToFrame: the program did not settle after the first key\n");
        return 1;
    }
    std::vector<Press> results;
    for (int index = 0; index < presses; ++index) {
        if (index > 0 && !WaitIdle(prepared, index)) {
            std::fprintf(stderr, "bench_HotkeyToFrame: no overlay was prepared after capture %d\n", index);
            break;
        }
        QElapsedTimer clock;
        clock.start();
        if (screen.WaitCentre(clock, [](quint32 pixel) { return pixel == RootColour; }) < 0) {
            std::fprintf(stderr, "bench_HotkeyToFrame: the root did not show its colour\n");
            break;
        }
        Press press;
        const qint64 pressedAtMs = QDateTime::currentMSecsSinceEpoch();
        clock.restart();
        screen.Chord({XK_Control_L, XK_Alt_L, XK_a});
        press.ScreenMs = screen.WaitCentre(clock, [](quint32 pixel) { return pixel != RootColour; });
        if (press.ScreenMs < 0) {
            std::fprintf(stderr, "bench_HotkeyToFrame: press %d showed no overlay\n", index + 1);
            break;
        }
        screen.Chord({XK_Escape});
        clock.restart();
        if (screen.WaitCentre(clock, [](quint32 pixel) { return pixel == RootColour; }) < 0) {
            std::fprintf(stderr, "bench_HotkeyToFrame: the overlay stayed after Escape\n");
            break;
        }
        ReadSplit(pressedAtMs, press);
        TraceLines(pressedAtMs, press.ScreenMs, index + 1);
        results.push_back(press);
    }

    std::vector<double> onScreen;
    std::printf("press  on screen ms |");
    for (const Mark& mark : Marks)
        std::printf(" %8s", mark.Label);
    std::printf("   (ms after the press)\n");
    for (size_t index = 0; index < results.size(); ++index) {
        const Press& press = results[index];
        onScreen.push_back(press.ScreenMs);
        std::printf("%5zu  %12.1f |", index + 1, press.ScreenMs);
        for (const double ms : press.SplitMs)
            std::printf(" %8.0f", ms);
        std::printf("\n");
    }
    if (!onScreen.empty()) {
        std::printf("median %.1f ms, max %.1f ms over %zu presses (first %.1f ms)\n", Median(onScreen),
                    *std::max_element(onScreen.cbegin(), onScreen.cend()), onScreen.size(), onScreen.front());
        std::printf("median split |");
        for (int mark = 0; mark < MarkCount; ++mark) {
            std::vector<double> values;
            for (const Press& press : results) {
                if (press.SplitMs[mark] >= 0)
                    values.push_back(press.SplitMs[mark]);
            }
            std::printf(" %s %.0f", Marks[mark].Label, Median(values));
        }
        std::printf(" | on screen %.1f\n", Median(onScreen));
    }
    std::fflush(stdout);
    return static_cast<int>(results.size()) == presses ? 0 : 1;
}

int RunInner(char* program, int presses)
{
    int watched = 1;
    std::thread watcher([&watched, presses] {
        watched = Watch(presses);
        // The application exists by now: the watcher waited for its start-up lines.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    char* args[] = {program, nullptr};
    int argc = 1;
    Ostrane::App::Program::Main(argc, args);
    watcher.join();
    return watched;
}

// One run per screen size, each on a private X server with its own folders.
int RunOuter(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    const int presses = !args.isEmpty() && args.first().toInt() > 0 ? args.takeFirst().toInt() : 10;
    const QStringList sizes =
        args.isEmpty() ? QStringList{QStringLiteral("3840x2160"), QStringLiteral("1920x1080")} : args;
    int failed = 0;
    for (const QString& size : sizes) {
        std::printf("screen %s, %d presses of Ctrl+Alt+A\n", qPrintable(size), presses);
        std::fflush(stdout);
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAMRIX_TEST_SCREEN"), size + QStringLiteral("x24"));
        environment.insert(QStringLiteral("TAMRIX_TEST_VERBOSE_LOG"), QStringLiteral("1"));
        environment.insert(QString::fromLatin1(InnerVariable), QString::number(presses));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QStringLiteral(TAMRIX_SOURCE_DIR "/tests/support/run-test"),
                  {QStringLiteral("--x11"), QStringLiteral("--wm"), QStringLiteral("--"),
                   QCoreApplication::applicationFilePath()});
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const int presses = qEnvironmentVariableIntValue(InnerVariable); presses > 0)
        return RunInner(argv[0], presses);
    return RunOuter(argc, argv);
}
