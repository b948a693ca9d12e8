// A started drag on the toolbar page of the settings window: the median time
// of one pointer move over a bar of 30 cells and 12 group cards of 10
// members, against one RenderToolbarPage of the same page in the same run
// (target: at most 0.1 of it), and against a 16.7 ms frame.
//   tests/support/run-test --x11 -- build/bench/bench_ToolbarDrag [moves]

#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "core/settings/AppSettings.h"
#include "core/toolbar/ToolbarSceneDefinition.h"
#include "core/toolbar/ToolbarScenes.h"
#include "windows/settings/SettingsToolbarPage.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/settings/ToolbarEditorCell.h"
#include "windows/settings/ToolbarEditorModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Ostrane::Core::ToolbarScene;
using Ostrane::Core::ToolbarScenes;
using Ostrane::Windows::SettingsPage;
using Ostrane::Windows::SettingsWindow;
using Ostrane::Windows::ToolbarEditorCell;
using Tamrix::Bench::Median;

namespace {

double Elapsed(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QMouseEvent MouseAt(QEvent::Type type, const QWidget& window, QPoint at, Qt::MouseButtons buttons)
{
    const QPointF global = window.mapToGlobal(QPointF(at));
    return QMouseEvent(type, QPointF(at), QPointF(at), global, Qt::LeftButton, buttons, Qt::NoModifier);
}

// 30 cells: the scene's tools with a divider after every second one.
QStringList LongBar()
{
    const auto& tools = ToolbarScenes::Definition(ToolbarScene::Capture).Tools();
    QStringList bar;
    for (qsizetype at = 0; at < tools.size() && bar.size() < 30; ++at) {
        bar << tools[at].Id;
        if (bar.size() < 29 && at % 2 == 1)
            bar << QStringLiteral("|");
    }
    return bar;
}

QList<QStringList> ManyCards()
{
    const auto& tools = ToolbarScenes::Definition(ToolbarScene::Capture).Tools();
    QList<QStringList> cards;
    for (int card = 0; card < 12; ++card) {
        QStringList members;
        for (int member = 0; member < 10; ++member)
            members << (member == 5 ? QStringLiteral("|") : tools[(card * 7 + member) % tools.size()].Id);
        members.removeDuplicates();
        while (members.size() < 10)
            members << tools[(card + members.size() * 5) % tools.size()].Id;
        cards << members;
    }
    return cards;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication application(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;

    SettingsWindow::Environment environment;
    environment.SystemMotionEnabled = [] { return false; };
    environment.ApplyThemeVariant = [] {};
    SettingsWindow window(false, std::nullopt, true, environment);
    window.resize(1080, 760);
    window.show();
    window.NavigateToPage(SettingsPage::Toolbar);
    Ostrane::Windows::SettingsToolbarPage& page = window.ToolbarPage();
    window.ToolbarModel().SetToolbarDraft(LongBar());
    window.ToolbarModel().SetToolbarCards(ManyCards());
    const auto settle = [] {
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    page.RenderToolbarPage();
    settle();
    const int cells = static_cast<int>(window.ToolbarModel().ToolbarDraft().size());
    const int cards = static_cast<int>(page.CardRows().size());

    const double render = Median(15, [&] {
        QElapsedTimer timer;
        timer.start();
        page.RenderToolbarPage();
        const double ms = Elapsed(timer);
        settle();
        return ms;
    });

    // Where the moves go: every card row, the bar's cells, the card area and the pool, in turn.
    std::vector<QPoint> targets;
    for (const QPointer<QWidget>& row : page.CardRows())
        targets.push_back(row->mapTo(&window, row->rect().center()));
    const QWidget* preview = window.Control(QStringLiteral("ToolbarLayoutPreview"));
    for (const QWidget* cell : preview->findChildren<ToolbarEditorCell*>(Qt::FindDirectChildrenOnly))
        targets.push_back(cell->mapTo(&window, cell->rect().center()));
    const QWidget* pool = window.Control(QStringLiteral("ToolbarPoolCard"));
    targets.push_back(pool->mapTo(&window, pool->rect().center()));

    auto* source = preview->findChildren<ToolbarEditorCell*>(Qt::FindDirectChildrenOnly).value(0);
    const QPoint from = source->mapTo(&window, source->rect().center());
    QMouseEvent press = MouseAt(QEvent::MouseButtonPress, window, from, Qt::LeftButton);
    page.OnToolbarCellPointerPressed(source, &press);
    QMouseEvent start = MouseAt(QEvent::MouseMove, window, from + QPoint(3, 3), Qt::LeftButton);
    page.OnToolbarItemPointerMoved(&start);
    if (!page.DragStarted()) {
        std::fprintf(stderr, "the drag did not start\n");
        return 1;
    }
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(moves));
    for (int at = 0; at < moves; ++at) {
        QMouseEvent move =
            MouseAt(QEvent::MouseMove, window, targets[static_cast<size_t>(at) % targets.size()], Qt::LeftButton);
        QElapsedTimer timer;
        timer.start();
        page.OnToolbarItemPointerMoved(&move);
        samples.push_back(Elapsed(timer));
        // The layouts place the moved placeholders between moves, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    page.ResetToolbarDrag();
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    const double p95 = samples[static_cast<size_t>(0.95 * static_cast<double>(samples.size() - 1))];
    const double ratio = render > 0 ? median / render : 0;
    std::printf("toolbar drag: %d bar cells, %d cards, %d moves\n", cells, cards, moves);
    std::printf("  RenderToolbarPage median       %8.3f ms\n", render);
    std::printf("  move handler median            %8.3f ms (p95 %.3f ms)\n", median, p95);
    std::printf("  move / render                  %8.3f (target <= 0.10) %s\n", ratio, ratio <= 0.1 ? "ok" : "MISSED");
    std::printf("  move / 16.7 ms frame           %8.3f\n", median / 16.7);
    return 0;
}
