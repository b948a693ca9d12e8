#pragma once

// Times the first paint of a shown window, as the window benchmarks
// compare it with a plain widget of the same size in the same run.

#include "PlainReplica.h"
#include "ProgramLook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Tamrix::Bench {

// The median of rounds samples after one warm-up round.
inline double Median(int rounds, const std::function<double()>& sample)
{
    std::vector<double> samples;
    for (int i = 0; i <= rounds; ++i) {
        const double ms = sample();
        if (i > 0) // the first round warms up
            samples.push_back(ms);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The medians of two samples taken in turn, one of each per round after one
// warm-up round, so a change of the machine's load between them touches both.
struct MedianPair
{
    double First = 0;
    double Second = 0;
};

inline MedianPair AlternatingMedians(int rounds, const std::function<double()>& first,
                                     const std::function<double()>& second)
{
    std::vector<double> firstSamples;
    std::vector<double> secondSamples;
    for (int i = 0; i <= rounds; ++i) {
        const double a = first();
        const double b = second();
        if (i == 0) // the first round warms up
            continue;
        firstSamples.push_back(a);
        secondSamples.push_back(b);
    }
    std::sort(firstSamples.begin(), firstSamples.end());
    std::sort(secondSamples.begin(), secondSamples.end());
    return {firstSamples[firstSamples.size() / 2], secondSamples[secondSamples.size() / 2]};
}

// Sees the end of the first paint of the watched widget.
class PaintWatch : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            Painted = true;
        return false;
    }
};

// Milliseconds from show until the window's first paint has run, through
// the event loop as a user would see it. Out of line, so that a profile can
// count what it runs (valgrind --toggle-collect).
// afterShow runs right after show, inside the timing (an activation, say).
[[gnu::noinline]] inline double FirstPaint(QWidget& widget, const std::function<void()>& afterShow = {})
{
    PaintWatch watch;
    widget.installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    widget.show();
    if (afterShow)
        afterShow();
    while (!watch.Painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The children paint in the same backing-store flush.
    QCoreApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    widget.removeEventFilter(&watch);
    return ms;
}

// The first paint of a plain widget of size, the baseline every row is
// read against. Shown at the window's own place, it meets what the window
// met there: a window mapped under the pointer, say, has its entry answered
// by the toolkit before its first paint.
inline double PlainFirstPaint(QSize size, std::optional<QPoint> at = std::nullopt)
{
    QWidget widget;
    widget.resize(size);
    if (at)
        widget.move(*at);
    return FirstPaint(widget);
}

// One window of a first-paint table: its name and how to make it.
struct FirstPaintRow
{
    const char* Name;
    std::function<std::unique_ptr<QWidget>()> Make;
};

// A shown window's visible tree and size, for its floor.
struct FloorShape
{
    const char* Name = "";
    PlainNode Tree;
    QSize Size;
};

inline FloorShape ShapeOf(const char* name, const QWidget& shown)
{
    return {name, DescribePlain(shown, shown), shown.size()};
}

// Is the floor asked for (TAMRIX_BENCH_FLOOR set)?
inline bool FloorWanted()
{
    return qEnvironmentVariableIsSet("TAMRIX_BENCH_FLOOR");
}

// Plain Fusion with its own palette, the look of a floor's copies.
inline void UsePlainFusion()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// Each shape copied into plain Qt widgets under plain Fusion, its first
// paint against a plain widget of its size: the floor of a Qt-widget window
// with that content. The program's look is back afterwards.
inline void PrintFloors(const std::vector<FloorShape>& shapes, int rounds)
{
    UsePlainFusion();
    for (const FloorShape& shape : shapes) {
        const MedianPair medians = AlternatingMedians(
            rounds,
            [&] {
                const std::unique_ptr<QWidget> copy = BuildPlainWindow(shape.Tree);
                return FirstPaint(*copy);
            },
            [&] { return PlainFirstPaint(shape.Size); });
        std::map<PlainNode::Kind, int> kinds;
        shape.Tree.Count(kinds);
        int widgets = 0;
        for (const auto& [kind, count] : kinds)
            widgets += count;
        std::printf("  floor of %s: its %d visible widgets as plain Qt widgets under Fusion, first paint: %.2f ms, "
                    "plain QWidget: %.2f ms, ratio %.2f\n",
                    shape.Name, widgets, medians.First, medians.Second, medians.First / std::max(medians.Second, 1e-6));
    }
    UseProgramLook();
}

inline void PrintFirstPaintFloors(const std::vector<FirstPaintRow>& rows, int rounds)
{
    std::vector<FloorShape> shapes;
    for (const FirstPaintRow& row : rows) {
        const std::unique_ptr<QWidget> shown = row.Make();
        shown->setAttribute(Qt::WA_DeleteOnClose, false);
        FirstPaint(*shown);
        shapes.push_back(ShapeOf(row.Name, *shown));
        shown->close();
    }
    PrintFloors(shapes, rounds);
}

// Prints each window's median first paint beside a plain widget of its size
// at its place, measured in turn with it in the same run (target: at most 2
// times); with TAMRIX_BENCH_FLOOR set, each window's floor as well.
inline void PrintFirstPaintAgainstPlain(const std::vector<FirstPaintRow>& rows, int rounds)
{
    for (const FirstPaintRow& row : rows) {
        QSize size; // set by each window sample before its plain one
        QPoint at;
        const MedianPair medians = AlternatingMedians(
            rounds,
            [&] {
                const std::unique_ptr<QWidget> shown = row.Make();
                // Windows that delete themselves once closed stay ours here.
                shown->setAttribute(Qt::WA_DeleteOnClose, false);
                const double ms = FirstPaint(*shown);
                size = shown->size();
                at = shown->pos();
                shown->close();
                return ms;
            },
            [&] { return PlainFirstPaint(size, at); });
        std::printf("%s (%dx%d) first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f (target <= 2)\n", row.Name,
                    size.width(), size.height(), medians.First, medians.Second,
                    medians.First / std::max(medians.Second, 1e-6));
    }
    if (FloorWanted())
        PrintFirstPaintFloors(rows, rounds);
}

} // namespace Tamrix::Bench
