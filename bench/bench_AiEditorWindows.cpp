// First paint of the AI provider dialog (a provider with 40 cached models)
// and of the prompt preset dialog against the first paint of a plain widget
// of the same size, measured in the same run (target: at most 2 times).
// Run it on an X server: offscreen, a plain widget paints in a fraction of
// a millisecond and the ratio says little.
//   tests/support/run-test --x11 -- build/bench/bench_AiEditorWindows [rounds]
// With TAMRIX_BENCH_FLOOR set, the prompt preset dialog's floor is shown
// again as the window the dialog must be: modal, and then also a dialog
// with the program's icon, off the task switchers.

#include "DialogWindowFloors.h"
#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "windows/ai/AiPromptPresetEditWindow.h"
#include "windows/ai/AiProviderEditWindow.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

Ostrane::Core::AiApiConfig Provider()
{
    Ostrane::Core::AiApiConfig config;
    config.Name = QStringLiteral("OpenAI");
    for (int i = 0; i < 40; ++i)
        config.CachedModels << QStringLiteral("model-%1").arg(i);
    config.CustomModels = config.CachedModels.mid(0, 5);
    config.DefaultModel = config.CachedModels.front();
    return config;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::vector<Tamrix::Bench::FirstPaintRow> rows = {
        {"AiProviderEditWindow", [] { return std::make_unique<Ostrane::Windows::AiProviderEditWindow>(Provider()); }},
        {"AiPromptPresetEditWindow",
         [] {
             Ostrane::Core::AiPromptPreset preset;
             preset.Name = QStringLiteral("翻译");
             preset.Content = QStringLiteral("请将图中文字翻译为中文。");
             return std::make_unique<Ostrane::Windows::AiPromptPresetEditWindow>(preset);
         }},
    };
    Tamrix::Bench::PrintFirstPaintAgainstPlain(rows, rounds);
    if (Tamrix::Bench::FloorWanted())
        Tamrix::Bench::PrintDialogWindowFloors(rows.back(), rounds);
    return 0;
}
