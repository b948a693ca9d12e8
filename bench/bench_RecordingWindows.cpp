// First paint of each recording window against the first paint of a plain
// widget of the same size, measured in the same run (target: at most 2
// times). One row per window; a second argument keeps only the rows whose
// name contains it. With TAMRIX_BENCH_FLOOR set, the floors follow, and the
// preset editor's modal floor after them.
//   tests/support/run-test --x11 -- build/bench/bench_RecordingWindows [rounds] [name]

#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "core/recording/RecordPresets.h"
#include "windows/recording/RecordControlBarWindow.h"
#include "windows/recording/RecordOverlayWindow.h"
#include "windows/recording/RecordPresetEditWindow.h"
#include "windows/recording/VideoStickerWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The preset editor is a modal dialog: its native window takes the focus as
// it is mapped and the focus widget paints again, which a plain window is
// spared; centred, it also maps under the pointer, which enters it. Its
// plain copy shown as a modal dialog where the editor stood, against a plain
// widget of its size: the floor of a modal window with its content there.
void PrintModalFloor(const Tamrix::Bench::FirstPaintRow& row, int rounds)
{
    using namespace Tamrix::Bench;
    const std::unique_ptr<QWidget> shown = row.Make();
    shown->setAttribute(Qt::WA_DeleteOnClose, false);
    FirstPaint(*shown);
    const FloorShape shape = ShapeOf(row.Name, *shown);
    shown->close();
    UsePlainFusion();
    const MedianPair medians = AlternatingMedians(
        rounds,
        [&] {
            const std::unique_ptr<QWidget> copy = BuildPlainWindow(shape.Tree);
            copy->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
            copy->setWindowModality(Qt::ApplicationModal);
            copy->move(shape.Tree.Geometry.topLeft());
            const double ms = FirstPaint(*copy);
            copy->close();
            return ms;
        },
        [&] {
            QWidget widget;
            widget.resize(shape.Size);
            return FirstPaint(widget);
        });
    std::printf("  modal floor of %s: its plain copy as a modal dialog where it stood, first paint: %.2f ms, "
                "plain QWidget: %.2f ms, ratio %.2f\n",
                shape.Name, medians.First, medians.Second, medians.First / std::max(medians.Second, 1e-6));
    UseProgramLook();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::vector<Tamrix::Bench::FirstPaintRow> rows = {
        {"RecordPresetEditWindow",
         [] {
             return std::make_unique<Ostrane::Windows::RecordPresetEditWindow>(
                 *Ostrane::Core::RecordPresets::FactoryDefault(QStringLiteral("Standard")), false);
         }},
        {"RecordControlBarWindow", [] { return std::make_unique<Ostrane::Windows::RecordControlBarWindow>(); }},
        {"RecordOverlayWindow",
         [] {
             // The virtual screen's size, a region in its middle.
             const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
             auto overlay = std::make_unique<Ostrane::Windows::RecordOverlayWindow>();
             overlay->Setup(
                 screen.adjusted(screen.width() / 4, screen.height() / 4, -screen.width() / 4, -screen.height() / 4),
                 screen, 1.0);
             return overlay;
         }},
        {"VideoStickerWindow",
         [] {
             // Set up over a region, its master not there: the plate and the
             // toolbar paint, no player decodes.
             auto sticker = std::make_unique<Ostrane::Windows::VideoStickerWindow>();
             sticker->SetupPreview(QStringLiteral("/nonexistent/master.mp4"), QString(), QRect(200, 150, 640, 360),
                                   QString(), 5.0, 1.0, QSize(640, 360));
             return sticker;
         }},
    };
    if (argc > 2)
        std::erase_if(rows, [only = argv[2]](const Tamrix::Bench::FirstPaintRow& row) {
            return std::strstr(row.Name, only) == nullptr;
        });
    Tamrix::Bench::PrintFirstPaintAgainstPlain(rows, rounds);
    if (Tamrix::Bench::FloorWanted() && !rows.empty() && std::strcmp(rows.front().Name, "RecordPresetEditWindow") == 0)
        PrintModalFloor(rows.front(), rounds);
    return 0;
}
