// First paint of each recording window against the first paint of a plain
// widget of the same size, measured in the same run (target: at most 2
// times). One row per window; a second argument keeps only the rows whose
// name contains it. With TAMRIX_BENCH_FLOOR set, the floors follow, and the
// preset editor's floors as the modal dialog it is, where it stands, after them.
//   tests/support/run-test --x11 -- build/bench/bench_RecordingWindows [rounds] [name]

#include "DialogWindowFloors.h"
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
        Tamrix::Bench::PrintDialogWindowFloors(rows.front(), rounds, Tamrix::Bench::FloorPlace::WhereItStood);
    return 0;
}
