// The settings window: from App::ShowSettingsWindow to its first paint
// against a plain widget of the same size shown in the same run (target: at
// most 2 times), with construction, binding and paint apart; a sidebar
// click to the new page painted, motion off, on the first and on a later
// visit, against the same plain first paint (target: at most 2 times); and one
// AutoSaveSettings with 10 provider profiles and 20 prompt presets against
// AtomicFile::Write of the same bytes (target: median at most 1.5 times).
// Run it on an X server: offscreen, a plain widget paints in a fraction of a
// millisecond and the ratio says nothing.
// The window opened on the actions page (48 matrix rows, 20 actions), and
// on the toolbar page with 3 group cards, have the same target against a
// plain widget of their size.
// The window built with its own styles against the same window with only
// the workspace sheets (target: at most 1.5 times), and a light-to-dark
// switch of the shown window, to its repaint, against that build (target:
// at most 0.5 times), beside a repaint alone of the unchanged window, light
// and dark, each timed in turn with builds of its own: the least a switch,
// which repaints it all, can cost. With TAMRIX_BENCH_FLOOR set, the switch's
// floor as well: the shown window's visible tree as plain Qt widgets under Fusion,
// switched from the light to the dark palette, against the same build.
//   tests/support/run-test --x11 -- build/bench/bench_SettingsWindow [rounds]
//   [saves|switch|shows|pages|actions|updates|floor]
// ("saves": only the AutoSaveSettings row; "switch": only the own styles and
// the light-to-dark switch; "shows": only the first paint on the start page;
// "pages": only the page switches; "actions": only the first paint on the
// actions page; "updates": only the update and notices windows; "floor": the
// start page against its visible tree copied into plain Qt widgets of the
// same kinds, sizes, texts and fonts under plain Fusion, each against a plain
// widget, for how far down a window of Qt widgets can go.)

#include "FirstPaintTiming.h"
#include "PlainReplica.h"
#include "ProgramLook.h"
#include "app/App.h"
#include "base/util/AtomicFile.h"
#include "core/actions/ActionsStore.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarScenes.h"
#include "themes/ThemeResolver.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/update/ThirdPartyNoticesWindow.h"
#include "windows/update/UpdateWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using Ostrane::Core::AppSettings;
using Ostrane::Windows::SettingsWindow;
using Tamrix::Bench::FirstPaint;
using Tamrix::Bench::Median;

namespace {

double Elapsed(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

// Sees a paint of what isPainted picks: a window, or a page inside it.
class WindowPaintWatch : public QObject
{
public:
    explicit WindowPaintWatch(std::function<bool(const QObject*)> isPainted)
        : m_isPainted(std::move(isPainted))
    {}
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_isPainted(watched))
            Painted = true;
        return false;
    }

private:
    std::function<bool(const QObject*)> m_isPainted;
};

bool IsSettingsWindow(const QObject* watched)
{
    return qobject_cast<const SettingsWindow*>(watched);
}

// From a change to the end of the next paint isPainted picks, through the
// event loop as a user would see it.
double UntilPainted(const std::function<bool(const QObject*)>& isPainted, const std::function<void()>& change)
{
    WindowPaintWatch watch(isPainted);
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    change();
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double ms = Elapsed(timer);
    qApp->removeEventFilter(&watch);
    return ms;
}

// Milliseconds from a click on the page's sidebar button until the page
// has painted. Out of line, for a profile.
[[gnu::noinline]] double PageSwitch(SettingsWindow& window, Ostrane::Windows::SettingsPage page)
{
    using Ostrane::Windows::SettingsPages;
    auto* button = window.Control<QAbstractButton>(SettingsPages::NavButtonName(page));
    // The panel is looked up at each paint: a page is built on its first visit.
    const auto inThePage = [&window, page](const QObject* watched) {
        if (!watched->isWidgetType())
            return false;
        const QWidget* panel = window.GetPanelByPage(page);
        return watched == panel || (panel && panel->isAncestorOf(static_cast<const QWidget*>(watched)));
    };
    return UntilPainted(inThePage, [button] { button->click(); });
}

void SeedLargeSettings()
{
    auto settings = std::make_shared<AppSettings>();
    settings->AiConfigs.clear();
    for (int i = 0; i < 10; ++i) {
        Ostrane::Core::AiApiConfig profile = Ostrane::Core::AiApiConfig::CreateDefaultOpenAi();
        profile.Name = QStringLiteral("Provider %1").arg(i);
        profile.ApiKey = QStringLiteral("sk-bench-%1-0123456789abcdef").arg(i);
        profile.CustomModels = {QStringLiteral("model-a"), QStringLiteral("model-b")};
        settings->AiConfigs.append(profile);
    }
    settings->AiPromptPresets.clear();
    for (int i = 0; i < 20; ++i) {
        Ostrane::Core::AiPromptPreset preset;
        preset.Id = QUuid::createUuid().toString(QUuid::Id128);
        preset.Name = QStringLiteral("预设 %1").arg(i);
        preset.Content = QStringLiteral("请仔细分析这张图片并给出要点，第 %1 条。\n保持简洁。").arg(i);
        preset.IsDefault = i == 0;
        settings->AiPromptPresets.append(preset);
    }
    settings->Save();
    AppSettings::ResetCurrentForTesting();
}

// Twenty actions, each with a hotkey and a script.
void SeedTwentyActions()
{
    QList<Ostrane::Core::ActionDefinition> actions;
    for (int i = 0; i < 20; ++i) {
        Ostrane::Core::ActionDefinition action;
        action.Id = QStringLiteral("bench.%1").arg(i);
        action.Name = QStringLiteral("动作 %1").arg(i);
        action.Script = QStringLiteral("Tamrix.screenShot();");
        action.IsBuiltin = i < 4;
        action.HotKeyModifiers = 0x2 | 0x1;
        action.HotKeyVirtualKey = 0x70 + static_cast<quint32>(i % 12);
        actions.append(action);
    }
    Ostrane::Core::ActionsStore::Save(actions, Ostrane::Core::ActionsStore::DefaultPath());
}

// A capture bar with two groups on it and one more in its library.
void SeedThreeGroupCards()
{
    using Ostrane::Core::ToolbarScene;
    using Ostrane::Core::ToolbarScenes;
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    ToolbarScenes::Write(*settings, ToolbarScene::Capture,
                         QStringLiteral("aivision,|,[mosaic+spotlight],longscroll,record,ocr,translate,matting,|,"
                                        "[brush+arrow+text],rectangle,counter,undo,|,sticker,quicksave,saveas,"
                                        "cancel,confirm"));
    ToolbarScenes::WriteGroups(*settings, ToolbarScene::Capture, QStringLiteral("[watermark+eraser]"), true);
    settings->Save();
    AppSettings::ResetCurrentForTesting();
}

// One opening from the shell's entry to the window's first paint, in ms;
// the window is closed again. size and skyAnimated tell how it opened.
double ShowOnceToFirstPaint(Ostrane::App::App& app, bool openStats, std::optional<Ostrane::Windows::SettingsPage> page,
                            QSize& size, bool* skyAnimated = nullptr)
{
    const double ms = UntilPainted(IsSettingsWindow, [&] { app.ShowSettingsWindow(openStats, page); });
    SettingsWindow* window = app.SettingsWindowInstance();
    size = window->size();
    if (skyAnimated)
        *skyAnimated = window->OverviewMotionRunning();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// From the shell's entry to the first paint of the window opened on a page.
double ShownToFirstPaint(Ostrane::App::App& app, int rounds, bool openStats,
                         std::optional<Ostrane::Windows::SettingsPage> page, QSize& size, bool& skyAnimated)
{
    return Median(rounds, [&] { return ShowOnceToFirstPaint(app, openStats, page, size, &skyAnimated); });
}

// One save against the plain atomic write of the same bytes.
void PrintSavesAgainstWrite(SettingsWindow& window, const QString& configPath, int saves)
{
    std::vector<double> saveSamples;
    for (int i = 0; i < saves; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.AutoSaveSettings();
        saveSamples.push_back(Elapsed(timer));
    }
    QFile written(AppSettings::SettingsPath());
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    const QString target = QDir(configPath).filePath(QStringLiteral("plain.ini"));
    std::vector<double> writeSamples;
    for (int i = 0; i < saves; ++i) {
        QElapsedTimer timer;
        timer.start();
        Ostrane::Core::AtomicFile::Write(target, bytes);
        writeSamples.push_back(Elapsed(timer));
    }
    // A radio switched each time: its save writes the file.
    window.EnsurePageBuilt(Ostrane::Windows::SettingsPage::Basic);
    std::vector<double> changedSamples;
    for (int i = 0; i < saves; ++i) {
        auto* radio = window.Control<QAbstractButton>(i % 2 ? QStringLiteral("RadCopyToClipboardOn")
                                                            : QStringLiteral("RadCopyToClipboardOff"));
        QElapsedTimer timer;
        timer.start();
        radio->setChecked(true);
        changedSamples.push_back(Elapsed(timer));
    }
    const double saveMedian = Percentile(saveSamples, 0.5);
    const double changedMedian = Percentile(changedSamples, 0.5);
    const double writeMedian = Percentile(writeSamples, 0.5);
    std::printf("AutoSaveSettings (%lld bytes, 10 profiles, 20 presets), nothing changed: median %.3f ms, p99 %.3f ms; "
                "AtomicFile::Write median %.3f ms, p99 %.3f ms; ratio %.2f (target <= 1.5)\n",
                static_cast<long long>(bytes.size()), saveMedian, Percentile(saveSamples, 0.99), writeMedian,
                Percentile(writeSamples, 0.99), saveMedian / std::max(writeMedian, 1e-6));
    std::printf("  AutoSaveSettings after a radio click: median %.3f ms, p99 %.3f ms, ratio %.2f to the write\n",
                changedMedian, Percentile(changedSamples, 0.99), changedMedian / std::max(writeMedian, 1e-6));
}

// Milliseconds to build a full window, in the given environment. Out of
// line, so that a profile can count what it runs.
[[gnu::noinline]] double TimedBuild(const SettingsWindow::Environment& environment)
{
    QElapsedTimer timer;
    timer.start();
    SettingsWindow window(false, std::nullopt, true, environment);
    return Elapsed(timer);
}

// From a change to the end of the settings window's next paint. The server
// has taken the frame before first: a paint into the shared image waits
// until the server has read the last one out of it, and that wait belongs
// to the frame before.
double UntilRepainted(const std::function<bool(const QObject*)>& isTheWindow, const std::function<void()>& change)
{
    QGuiApplication::sync();
    return UntilPainted(isTheWindow, change);
}

double UntilSettingsRepainted(const std::function<void()>& change)
{
    return UntilRepainted(IsSettingsWindow, change);
}

// A light-to-dark switch of the shown window to the end of its repaint.
// Out of line, for a profile.
[[gnu::noinline]] double TimedVariantSwitch()
{
    using Ostrane::Themes::ThemeResolver;
    using Ostrane::Themes::ThemeVariant;
    return UntilSettingsRepainted([] { ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark); });
}

// A full repaint of the unchanged window. Out of line, for a profile.
[[gnu::noinline]] double TimedRepaint(QWidget& window)
{
    return UntilSettingsRepainted([&window] { window.update(); });
}

// A palette change to the copy's repaint. Out of line, for a profile.
[[gnu::noinline]] double TimedPaletteSwitch(const QWidget& copy, const std::function<void()>& change)
{
    return UntilRepainted([&copy](const QObject* watched) { return watched == &copy; }, change);
}

// from with every role its own, as a window palette that holds them all.
QPalette EveryRoleOwn(const QPalette& from)
{
    QPalette own;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role == QPalette::NoRole)
                continue;
            const auto colorGroup = static_cast<QPalette::ColorGroup>(group);
            const auto colorRole = static_cast<QPalette::ColorRole>(role);
            own.setBrush(colorGroup, colorRole, from.brush(colorGroup, colorRole));
        }
    }
    return own;
}

// The switch's floor: the shown window's visible tree as plain Qt widgets
// under Fusion, shown, the application palette switched from the program's
// light palette to its dark one, to the copy's repaint; against our window's
// build and the copy's own build, in turn. Every widget alive takes the
// application palette's change, as in our own switch. Then the same with
// the copy's window palette switched instead, as our window's palette holds
// every themed role and spreads through its tree.
void PrintSwitchFloor(const Tamrix::Bench::PlainNode& tree, const SettingsWindow::Environment& styled, int rounds)
{
    using Ostrane::Themes::ThemeResolver;
    using Ostrane::Themes::ThemeVariant;
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCoreApplication::processEvents();
    const QPalette dark = QApplication::palette();
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCoreApplication::processEvents();
    const QPalette light = QApplication::palette();
    const QPalette lightOwn = EveryRoleOwn(light);
    const QPalette darkOwn = EveryRoleOwn(dark);

    // Fusion on the copy alone: our window builds under the program's look
    // in the same rounds.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto buildCopy = [&] {
        std::unique_ptr<QWidget> copy = Tamrix::Bench::BuildPlainWindow(tree);
        copy->setStyle(fusion.get());
        for (QWidget* child : copy->findChildren<QWidget*>())
            child->setStyle(fusion.get());
        return copy;
    };
    const std::unique_ptr<QWidget> shown = buildCopy();
    FirstPaint(*shown);

    std::vector<double> switches;
    std::vector<double> windowSwitches;
    std::vector<double> builds;
    std::vector<double> copyBuilds;
    for (int i = 0; i <= rounds; ++i) {
        const double switched = TimedPaletteSwitch(*shown, [&] { QApplication::setPalette(dark); });
        QApplication::setPalette(light);
        QCoreApplication::processEvents();
        shown->setPalette(lightOwn);
        QCoreApplication::processEvents();
        const double windowSwitched = TimedPaletteSwitch(*shown, [&] { shown->setPalette(darkOwn); });
        shown->setPalette(QPalette()); // back to the application's
        QCoreApplication::processEvents();
        const double built = TimedBuild(styled);
        QElapsedTimer timer;
        timer.start();
        const std::unique_ptr<QWidget> copy = buildCopy();
        const double copyBuilt = Elapsed(timer);
        if (i == 0) // the first round warms up
            continue;
        switches.push_back(switched);
        windowSwitches.push_back(windowSwitched);
        builds.push_back(built);
        copyBuilds.push_back(copyBuilt);
    }
    std::map<Tamrix::Bench::PlainNode::Kind, int> kinds;
    tree.Count(kinds);
    int widgets = 0;
    for (const auto& [kind, count] : kinds)
        widgets += count;
    const double switchMedian = Percentile(switches, 0.5);
    const double windowSwitchMedian = Percentile(windowSwitches, 0.5);
    const double buildMedian = Percentile(builds, 0.5);
    const double copyBuildMedian = Percentile(copyBuilds, 0.5);
    std::printf("  floor of the switch: its %d visible widgets as plain Qt widgets under Fusion, light-to-dark "
                "application palette to the copy's repaint: %.2f ms, our window's build %.2f ms, ratio %.2f\n",
                widgets, switchMedian, buildMedian, switchMedian / std::max(buildMedian, 1e-6));
    std::printf("  floor of the switch against the copy's own build: %.2f ms, ratio %.2f\n", copyBuildMedian,
                switchMedian / std::max(copyBuildMedian, 1e-6));
    std::printf("  floor of the switch by the copy's window palette (every role its own), light to dark: %.2f ms, "
                "ratio %.2f to our window's build, %.2f to the copy's own build\n",
                windowSwitchMedian, windowSwitchMedian / std::max(buildMedian, 1e-6),
                windowSwitchMedian / std::max(copyBuildMedian, 1e-6));
}

// The window's own styles against the workspace sheets alone, and a variant
// switch of the shown window against its build.
void OwnStylesAndVariantSwitch(int rounds)
{
    SettingsWindow::Environment styled;
    styled.ApplyThemeVariant = [] {};
    SettingsWindow::Environment bare = styled;
    bare.OwnStyles = [] { return QList<Ostrane::Themes::StyleRule>(); };
    // In turn, as every pair of this run: a change of the machine's load
    // between two series of builds would show as a ratio.
    const Tamrix::Bench::MedianPair builds = Tamrix::Bench::AlternatingMedians(
        rounds, [&] { return TimedBuild(styled); }, [&] { return TimedBuild(bare); });
    const double withRows = builds.First;
    const double withoutRows = builds.Second;
    std::printf("SettingsWindow built with its own styles: %.2f ms, with its own list empty: %.2f ms, "
                "ratio %.2f (target <= 1.5)\n",
                withRows, withoutRows, withRows / std::max(withoutRows, 1e-6));

    using Ostrane::Themes::ThemeResolver;
    using Ostrane::Themes::ThemeVariant;
    // Motion off, as for the page switches: a frame of the overview's sky
    // falling inside the timing is no part of the switch.
    SettingsWindow::Environment still = styled;
    still.SystemMotionEnabled = [] { return false; };
    auto window = std::make_unique<SettingsWindow>(false, std::nullopt, true, still);
    FirstPaint(*window);
    // The switch and the build in turn: a change of the machine's load
    // between them touches both.
    const Tamrix::Bench::MedianPair switched = Tamrix::Bench::AlternatingMedians(
        rounds,
        [] {
            ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
            QCoreApplication::processEvents();
            return TimedVariantSwitch();
        },
        [&] { return TimedBuild(styled); });
    const double toDark = switched.First;
    const double build = switched.Second;
    // For context: the switch's re-resolve without its repaint.
    const double resolveAlone = Median(rounds, [&] {
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
        const double ms = Elapsed(timer);
        QCoreApplication::processEvents();
        return ms;
    });
    // A full repaint with nothing changed, in turn with builds of its own as
    // the switch is: the switch's floor, since a switch repaints it all.
    const auto repaintAgainstBuild = [&] {
        return Tamrix::Bench::AlternatingMedians(
            rounds, [&] { return TimedRepaint(*window); }, [&] { return TimedBuild(styled); });
    };
    // In dark: what the dark look itself costs to paint.
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Dark);
    QCoreApplication::processEvents();
    const Tamrix::Bench::MedianPair darkRepaint = repaintAgainstBuild();
    ThemeResolver::Instance().SetActualVariant(ThemeVariant::Light);
    QCoreApplication::processEvents();
    const Tamrix::Bench::MedianPair repaintAlone = repaintAgainstBuild();
    std::printf("Light-to-dark switch of the shown window to its repaint: %.2f ms, its build %.2f ms, "
                "ratio %.2f (target <= 0.5)\n",
                toDark, build, toDark / std::max(build, 1e-6));
    std::printf("  of the switch, re-resolve alone: %.2f ms; a repaint alone of the unchanged window: %.2f ms, "
                "its build %.2f ms, ratio %.2f\n",
                resolveAlone, repaintAlone.First, repaintAlone.Second,
                repaintAlone.First / std::max(repaintAlone.Second, 1e-6));
    std::printf("  a repaint alone of the unchanged dark window: %.2f ms, its build %.2f ms, ratio %.2f\n",
                darkRepaint.First, darkRepaint.Second, darkRepaint.First / std::max(darkRepaint.Second, 1e-6));
    window->close();
    if (!Tamrix::Bench::FloorWanted())
        return;
    const Tamrix::Bench::PlainNode tree = Tamrix::Bench::DescribePlain(*window, *window);
    window.reset();
    PrintSwitchFloor(tree, styled, rounds);
}

// Page switches, motion off: every page but the start page, on the first
// visit and on later ones, against the plain first paint.
void PrintPageSwitches(double plain, int rounds)
{
    SettingsWindow::Environment still;
    still.SystemMotionEnabled = [] { return false; };
    still.ApplyThemeVariant = [] {};
    SettingsWindow switching(false, std::nullopt, true, still);
    FirstPaint(switching);
    std::vector<double> first;
    std::vector<double> later;
    std::map<Ostrane::Windows::SettingsPage, std::vector<double>> laterByPage;
    for (int visit = 0; visit < 1 + rounds; ++visit) {
        for (const auto page : Ostrane::Windows::SettingsPages::SidebarOrder()) {
            if (page == Ostrane::Windows::SettingsPage::Overview)
                continue;
            const double ms = PageSwitch(switching, page);
            (visit == 0 ? first : later).push_back(ms);
            if (visit > 0)
                laterByPage[page].push_back(ms);
        }
        PageSwitch(switching, Ostrane::Windows::SettingsPage::Overview);
    }
    const double firstMedian = Percentile(first, 0.5);
    const double laterMedian = Percentile(later, 0.5);
    std::printf("Page switch, first visit: median %.2f ms, max %.2f ms, ratio %.2f to the plain first paint; "
                "later visit: median %.2f ms, max %.2f ms, ratio %.2f (target <= 2)\n",
                firstMedian, Percentile(first, 1.0), firstMedian / std::max(plain, 1e-6), laterMedian,
                Percentile(later, 1.0), laterMedian / std::max(plain, 1e-6));
    // The card pages, each against the same plain first paint.
    for (const auto& [page, name] : {std::pair{Ostrane::Windows::SettingsPage::Basic, "basic"},
                                     std::pair{Ostrane::Windows::SettingsPage::Interact, "interaction"},
                                     std::pair{Ostrane::Windows::SettingsPage::CloudSync, "cloud sync"},
                                     std::pair{Ostrane::Windows::SettingsPage::Deps, "components"},
                                     std::pair{Ostrane::Windows::SettingsPage::About, "about"},
                                     std::pair{Ostrane::Windows::SettingsPage::Toolbar, "toolbar"},
                                     std::pair{Ostrane::Windows::SettingsPage::Actions, "actions"},
                                     std::pair{Ostrane::Windows::SettingsPage::Translate, "translation"},
                                     std::pair{Ostrane::Windows::SettingsPage::Ai, "AI"},
                                     std::pair{Ostrane::Windows::SettingsPage::Stats, "statistics"}}) {
        const double median = Percentile(laterByPage[page], 0.5);
        std::printf("  %s page, later visit: median %.2f ms, ratio %.2f (target <= 2)\n", name, median,
                    median / std::max(plain, 1e-6));
    }
    switching.close();
}

// The update and notices windows against a plain widget of each size,
// measured in turn.
void PrintUpdateWindows(int rounds)
{
    Ostrane::Core::UpdateInfo release;
    release.Version = QStringLiteral("9.9.9");
    release.Build = 999999;
    release.Changelog = QStringLiteral("## 9.9.9\n\n- 修复若干问题\n- 更快的启动");
    Tamrix::Bench::PrintFirstPaintAgainstPlain(
        {{"UpdateWindow",
          [release] {
              auto window = std::make_unique<Ostrane::Windows::UpdateWindow>(false, release);
              window->adjustSize();
              return window;
          }},
         {"ThirdPartyNoticesWindow", [] { return std::make_unique<Ostrane::Windows::ThirdPartyNoticesWindow>(); }}},
        rounds);
}

// The start page shown under the program's look against a plain widget,
// then its visible tree copied into plain Qt widgets under plain Fusion
// against a plain widget there: the floor of the same window with Qt
// widgets.
void PrintStartPageFloor(Ostrane::App::App& app, int rounds)
{
    QSize size;
    const Tamrix::Bench::MedianPair ours = Tamrix::Bench::AlternatingMedians(
        rounds, [&] { return ShowOnceToFirstPaint(app, false, std::nullopt, size); },
        [&] { return Tamrix::Bench::PlainFirstPaint(size); });
    app.ShowSettingsWindow(false);
    SettingsWindow* shown = app.SettingsWindowInstance();
    FirstPaint(*shown);
    const Tamrix::Bench::PlainNode tree = Tamrix::Bench::DescribePlain(*shown, *shown);
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::map<Tamrix::Bench::PlainNode::Kind, int> kinds;
    tree.Count(kinds);
    using Kind = Tamrix::Bench::PlainNode::Kind;

    Tamrix::Bench::UsePlainFusion();
    const Tamrix::Bench::MedianPair plain = Tamrix::Bench::AlternatingMedians(
        rounds,
        [&] {
            QElapsedTimer timer;
            timer.start();
            const std::unique_ptr<QWidget> copy = Tamrix::Bench::BuildPlainWindow(tree);
            const double built = Elapsed(timer);
            return built + FirstPaint(*copy);
        },
        [&] { return Tamrix::Bench::PlainFirstPaint(size); });
    std::printf("Start page (%dx%d) to first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f\n", size.width(),
                size.height(), ours.First, ours.Second, ours.First / std::max(ours.Second, 1e-6));
    std::printf("  its %d visible widgets (%d labels, %d push buttons, %d check boxes, %d radio buttons, %d combo "
                "boxes, %d line edits, %d scroll areas, %d frames) as plain Qt widgets under Fusion, built and shown "
                "to first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f\n",
                kinds[Kind::Frame] + kinds[Kind::Label] + kinds[Kind::Push] + kinds[Kind::Check] + kinds[Kind::Radio] +
                    kinds[Kind::Combo] + kinds[Kind::Line] + kinds[Kind::Scroll],
                kinds[Kind::Label], kinds[Kind::Push], kinds[Kind::Check], kinds[Kind::Radio], kinds[Kind::Combo],
                kinds[Kind::Line], kinds[Kind::Scroll], kinds[Kind::Frame], plain.First, plain.Second,
                plain.First / std::max(plain.Second, 1e-6));
}

} // namespace

int main(int argc, char** argv)
{
    // Never the user's own settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    SeedLargeSettings();
    // "saves": only the saves, on the window the full run saves from (for a profiler).
    if (argc > 2 && qstrcmp(argv[2], "saves") == 0) {
        SeedTwentyActions();
        SeedThreeGroupCards();
        SettingsWindow window;
        window.EnsurePageLoaded(Ostrane::Windows::SettingsPage::Actions);
        window.ReloadAllFromDisk(false, false);
        window.EnsurePageLoaded(Ostrane::Windows::SettingsPage::Toolbar);
        PrintSavesAgainstWrite(window, config.path(), std::max(50, rounds * 10));
        return 0;
    }
    if (argc > 2 && qstrcmp(argv[2], "switch") == 0) {
        OwnStylesAndVariantSwitch(rounds);
        return 0;
    }

    // From the shell's entry to the first paint.
    Ostrane::App::App app;
    // "shows": only the first paint on the start page (for a profiler).
    if (argc > 2 && qstrcmp(argv[2], "shows") == 0) {
        QSize shownSize;
        bool skyAnimated = false;
        const double shownAlone = ShownToFirstPaint(app, rounds, false, std::nullopt, shownSize, skyAnimated);
        std::printf("ShowSettingsWindow to first paint: %.2f ms\n", shownAlone);
        return 0;
    }
    // "actions": only the first paint on the actions page (for a profiler).
    if (argc > 2 && qstrcmp(argv[2], "actions") == 0) {
        SeedTwentyActions();
        QSize shownSize;
        bool skyAnimated = false;
        const double shownAlone =
            ShownToFirstPaint(app, rounds, false, Ostrane::Windows::SettingsPage::Actions, shownSize, skyAnimated);
        std::printf("ShowSettingsWindow on the actions page to first paint: %.2f ms\n", shownAlone);
        return 0;
    }
    // "floor": the start page against its copy in plain Qt widgets.
    if (argc > 2 && qstrcmp(argv[2], "floor") == 0) {
        PrintStartPageFloor(app, rounds);
        return 0;
    }
    // "updates": only the update and notices windows (for a profiler).
    if (argc > 2 && qstrcmp(argv[2], "updates") == 0) {
        PrintUpdateWindows(rounds);
        return 0;
    }
    // "pages": only the page switches (for a profiler).
    if (argc > 2 && qstrcmp(argv[2], "pages") == 0) {
        const double plainAlone = Median(rounds, [] {
            return Tamrix::Bench::PlainFirstPaint(QSize(SettingsWindow::DefaultWidth, SettingsWindow::DefaultHeight));
        });
        std::printf("plain QWidget first paint: %.2f ms\n", plainAlone);
        PrintPageSwitches(plainAlone, rounds);
        return 0;
    }
    QSize size;
    const double shown = Median(rounds, [&] { return ShowOnceToFirstPaint(app, false, std::nullopt, size); });
    const double plain = Median(rounds, [&] { return Tamrix::Bench::PlainFirstPaint(size); });

    // From the shell's entry to the first paint of the actions page.
    SeedTwentyActions();
    QSize actionsSize;
    const double actionsShown = Median(
        rounds, [&] { return ShowOnceToFirstPaint(app, false, Ostrane::Windows::SettingsPage::Actions, actionsSize); });
    const double actionsPlain = Median(rounds, [&] { return Tamrix::Bench::PlainFirstPaint(actionsSize); });
    std::printf("ShowSettingsWindow on the actions page (%dx%d, 48 matrix rows, 20 actions) to first paint: %.2f ms, "
                "plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n",
                actionsSize.width(), actionsSize.height(), actionsShown, actionsPlain,
                actionsShown / std::max(actionsPlain, 1e-6));

    // The parts apart, on a window made directly.
    const double construction = Median(rounds, [] {
        QElapsedTimer timer;
        timer.start();
        SettingsWindow window;
        return Elapsed(timer);
    });
    SettingsWindow window;
    const double binding = Median(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        window.ReloadAllFromDisk(false, false);
        return Elapsed(timer);
    });
    const double paint = FirstPaint(window);
    window.EnsurePageLoaded(Ostrane::Windows::SettingsPage::Actions);
    const double actionsRender = Median(rounds, [&] {
        QElapsedTimer timer;
        timer.start();
        window.RenderBuiltinShortcutList();
        window.RenderActionList();
        return Elapsed(timer);
    });
    std::printf(
        "ShowSettingsWindow (%dx%d) to first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n",
        size.width(), size.height(), shown, plain, shown / std::max(plain, 1e-6));
    // The overview with its sky moving, and the statistics and components pages.
    for (const auto& [openStats, page, name] :
         {std::tuple{false, std::optional(Ostrane::Windows::SettingsPage::Overview), "the overview, sky moving"},
          std::tuple{true, std::optional<Ostrane::Windows::SettingsPage>(), "the statistics page"},
          std::tuple{false, std::optional(Ostrane::Windows::SettingsPage::Deps), "the components page"}}) {
        QSize pageSize;
        bool skyAnimated = false;
        const double pageShown = ShownToFirstPaint(app, rounds, openStats, page, pageSize, skyAnimated);
        std::printf("ShowSettingsWindow on %s (sky %s) to first paint: %.2f ms, plain QWidget: %.2f ms, "
                    "ratio %.2f (target <= 2)\n",
                    name, skyAnimated ? "animated" : "still", pageShown, plain, pageShown / std::max(plain, 1e-6));
    }
    {
        SeedThreeGroupCards();
        QSize toolbarSize;
        bool skyAnimated = false;
        const double toolbarShown =
            ShownToFirstPaint(app, rounds, false, Ostrane::Windows::SettingsPage::Toolbar, toolbarSize, skyAnimated);
        const double toolbarPlain = Median(rounds, [&] { return Tamrix::Bench::PlainFirstPaint(toolbarSize); });
        std::printf("ShowSettingsWindow on the toolbar page (%dx%d, 3 group cards) to first paint: %.2f ms, "
                    "plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n",
                    toolbarSize.width(), toolbarSize.height(), toolbarShown, toolbarPlain,
                    toolbarShown / std::max(toolbarPlain, 1e-6));
        // What the page itself costs: one rebuild of the bar, the cards and the pool.
        window.ReloadAllFromDisk(false, false);
        window.EnsurePageLoaded(Ostrane::Windows::SettingsPage::Toolbar);
        const double toolbarRender = Median(rounds, [&] {
            QElapsedTimer timer;
            timer.start();
            window.RenderToolbarPage();
            return Elapsed(timer);
        });
        std::printf("  toolbar page (3 group cards) rebuilt: %.2f ms\n", toolbarRender);
    }
    std::printf("  construction with binding %.2f ms, binding alone %.2f ms, first paint of a built window %.2f ms\n",
                construction, binding, paint);
    // Only the shown tab (capture) is built; the hidden ones wait for their tab.
    std::printf("  actions page matrices and list rebuilt (capture tab shown): %.2f ms\n", actionsRender);
    // The window made directly is out of sight before the switch and page
    // rows: the shell keeps one settings window, and this second one, on
    // its overview with the sky moving, would recolour and paint inside
    // their timings.
    window.hide();
    OwnStylesAndVariantSwitch(rounds);

    PrintPageSwitches(plain, rounds);

    PrintSavesAgainstWrite(window, config.path(), std::max(50, rounds * 10));

    PrintUpdateWindows(rounds);
    window.close();
    return 0;
}
