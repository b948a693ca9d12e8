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

using Tamrix::Bench::FirstPaint;
using Tamrix::Bench::Median;

namespace {

struct Row
{
    const char* Name;
    std::function<QWidget*()> Make;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const Row rows[] = {
        {"AiPromptInputWindow", [] { return new Ostrane::Windows::AiPromptInputWindow; }},
        {"AiVisionResultWindow", [] { return new Ostrane::Windows::AiVisionResultWindow; }},
    };
    for (const Row& row : rows) {
        QSize size;
        const double window = Median(rounds, [&] {
            // Both delete themselves once closed; the flag keeps that for here.
            std::unique_ptr<QWidget> shown(row.Make());
            shown->setAttribute(Qt::WA_DeleteOnClose, false);
            const double ms = FirstPaint(*shown);
            size = shown->size();
            shown->close();
            return ms;
        });
        const double plain = Median(rounds, [&] {
            QWidget widget;
            widget.resize(size);
            return FirstPaint(widget);
        });
        std::printf("%s (%dx%d) first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n", row.Name,
                    size.width(), size.height(), window, plain, window / std::max(plain, 1e-6));
    }
    return 0;
}
