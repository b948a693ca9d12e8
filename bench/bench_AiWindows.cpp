// First paint of the AI windows against the first paint of a plain widget of
// the same size, measured in the same run (target: at most 2 times). One row
// per window.
//   build/bench/bench_AiWindows [rounds]    (on an X server or offscreen)

#include "FirstPaintTiming.h"
#include "windows/ai/AiPromptInputWindow.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::vector<Tamrix::Bench::FirstPaintRow> rows = {
        {"AiPromptInputWindow", [] { return std::make_unique<Ostrane::Windows::AiPromptInputWindow>(); }},
        {"AiVisionResultWindow", [] { return std::make_unique<Ostrane::Windows::AiVisionResultWindow>(); }},
    };
    Tamrix::Bench::PrintFirstPaintAgainstPlain(rows, rounds);
    return 0;
}
