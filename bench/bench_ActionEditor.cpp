// First paint of the action editor (a new action, and a custom action of
// six modules with one expanded) against the first paint of a plain widget
// of the same size, measured in the same run (target: at most 2 times).
// Run it on an X server: offscreen, a plain widget paints in a fraction of
// a millisecond and the ratio says little.
//   tests/support/run-test --x11 -- build/bench/bench_ActionEditor [rounds]
// With TAMRIX_BENCH_FLOOR set, the new action's floor is shown again as the
// window the dialog must be: modal, and then also a dialog with the
// program's icon, off the task switchers.

#include "DialogWindowFloors.h"
#include "FirstPaintTiming.h"
#include "ProgramLook.h"
#include "windows/actions/ActionEditorWindow.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using Ostrane::Core::ActionDefinition;
using Ostrane::Windows::ActionEditorWindow;
using Shortcuts = QList<Ostrane::Core::BuiltinShortcutsStore::BuiltinShortcut>;

std::unique_ptr<QWidget> Branch()
{
    ActionDefinition action;
    action.Id = ActionDefinition::NewCustomId();
    action.Name = QStringLiteral("分支");
    action.Script = ActionEditorWindow::HelpExampleScript();
    auto editor = std::make_unique<ActionEditorWindow>(action, QList<ActionDefinition>{action}, Shortcuts(), nullptr);
    editor->ToggleModule(1);
    return editor;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Tamrix::Bench::UseProgramLook();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::vector<Tamrix::Bench::FirstPaintRow> rows = {
        {"ActionEditorWindow (new)",
         [] { return std::make_unique<ActionEditorWindow>(std::nullopt, std::nullopt, Shortcuts(), nullptr); }},
        {"ActionEditorWindow (six modules)", [] { return Branch(); }},
    };
    Tamrix::Bench::PrintFirstPaintAgainstPlain(rows, rounds);
    if (Tamrix::Bench::FloorWanted())
        Tamrix::Bench::PrintDialogWindowFloors(rows.front(), rounds);
    return 0;
}
