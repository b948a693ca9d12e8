// First paint of the long-scroll control bar, laid out and shown as a run
// shows it, against the first paint of a plain widget of the same size,
// measured in the same run (target: at most 2 times).
//   QT_QPA_PLATFORM=offscreen build/bench/bench_LongScrollWindows [rounds]

#include "FirstPaintTiming.h"
#include "windows/longscroll/LongScrollControlWindow.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using Ostrane::Windows::LongScrollControlWindow;
using Tamrix::Bench::FirstPaint;
using Tamrix::Bench::Median;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QSize barSize;
    const double bar = Median(rounds, [&] {
        LongScrollControlWindow window;
        window.SetRegionInfo(QRect(200, 100, 1280, 720));
        window.UpdateMetrics(5400);
        window.SetAutoScrollIntervalMs(70);
        const double ms = FirstPaint(window);
        barSize = window.size();
        return ms;
    });
    const double plain = Median(rounds, [&] {
        QWidget widget;
        widget.resize(barSize);
        return FirstPaint(widget);
    });
    std::printf("LongScrollControlWindow first paint (%dx%d): %.2f ms, plain QWidget: %.2f ms, ratio %.2f "
                "(target <= 2)\n",
                barSize.width(), barSize.height(), bar, plain, bar / std::max(plain, 1e-6));
    return 0;
}
