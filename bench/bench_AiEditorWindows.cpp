// First paint of the AI provider dialog (a provider with 40 cached models)
// and of the prompt preset dialog against the first paint of a plain widget
// of the same size, measured in the same run (target: at most 2 times).
// Run it on an X server: offscreen, a plain widget paints in a fraction of
// a millisecond and the ratio says little.
//   tests/support/run-test --x11 -- build/bench/bench_AiEditorWindows [rounds]
// With TAMRIX_BENCH_FLOOR set, the prompt preset dialog's floor is shown
// again as the window the dialog must be: modal, and then also a dialog
// with the program's icon, off the task switchers.

#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "platform/windows/WindowHelper.h"
#include "themes/AppIcon.h"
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

// Takes the window off the task switchers once it has its native window,
// before it is mapped, as the dialogs do.
class OffTaskSwitchers : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Ostrane::Platform::WindowHelper::HideFromTaskSwitchers(
                static_cast<Ostrane::Platform::NativeHandle>(static_cast<QWidget*>(watched)->winId()));
        return false;
    }
};

// The floor of a row, its plain copy shown as the window kind the dialog
// must be, against a plain widget of its size.
void PrintWindowKindFloors(const Tamrix::Bench::FirstPaintRow& row, int rounds)
{
    using namespace Tamrix::Bench;
    const std::unique_ptr<QWidget> shown = row.Make();
    shown->setAttribute(Qt::WA_DeleteOnClose, false);
    FirstPaint(*shown);
    const FloorShape shape = ShapeOf(row.Name, *shown);
    shown->close();
    UsePlainFusion();
    for (const bool whole : {false, true}) {
        const MedianPair medians = AlternatingMedians(
            rounds,
            [&] {
                const std::unique_ptr<QWidget> copy = BuildPlainWindow(shape.Tree);
                OffTaskSwitchers off;
                if (whole) {
                    copy->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
                    copy->setWindowIcon(Ostrane::Themes::AppIcon::ForWindow(true));
                    copy->installEventFilter(&off);
                }
                copy->setWindowModality(Qt::ApplicationModal);
                const double ms = FirstPaint(*copy);
                copy->removeEventFilter(&off);
                return ms;
            },
            [&] {
                QWidget widget;
                widget.resize(shape.Size);
                return FirstPaint(widget);
            });
        std::printf("  floor of %s as a %s: first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f\n", shape.Name,
                    whole ? "modal dialog with its icon, off the task switchers" : "modal window", medians.First,
                    medians.Second, medians.First / std::max(medians.Second, 1e-6));
    }
    UseProgramLook();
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
        PrintWindowKindFloors(rows.back(), rounds);
    return 0;
}
