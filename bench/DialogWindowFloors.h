#pragma once

// The floor of a modal dialog's first paint: its plain copy shown as the
// window kind the dialog must be. A modal window gets activated and focused
// within its first paint, which the plain copy alone leaves out.

#include "FirstPaintTiming.h"
#include "platform/windows/WindowHelper.h"
#include "themes/AppIcon.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Tamrix::Bench {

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

// Where a dialog opens: wherever the window system puts it, or where the
// row's window stood (a centred dialog maps under the pointer, which enters it).
enum class FloorPlace
{
    Anywhere,
    WhereItStood,
};

// The floor of a row's window, its plain copy made modal, and then also a
// dialog with the program's icon, off the task switchers, each against a
// plain widget of its size.
inline void PrintDialogWindowFloors(const FirstPaintRow& row, int rounds, FloorPlace place = FloorPlace::Anywhere)
{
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
                if (place == FloorPlace::WhereItStood)
                    copy->move(shape.Tree.Geometry.topLeft());
                const double ms = FirstPaint(*copy);
                copy->removeEventFilter(&off);
                return ms;
            },
            [&] { return PlainFirstPaint(shape.Size); });
        std::printf("  floor of %s as a %s%s: first paint: %.2f ms, plain QWidget: %.2f ms, ratio %.2f\n", shape.Name,
                    whole ? "modal dialog with its icon, off the task switchers" : "modal window",
                    place == FloorPlace::WhereItStood ? ", where it stood" : "", medians.First, medians.Second,
                    medians.First / std::max(medians.Second, 1e-6));
    }
    UseProgramLook();
}

} // namespace Tamrix::Bench
