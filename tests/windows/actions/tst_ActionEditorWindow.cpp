// The action editor on a real X display: its modes, the "@" menu of the
// script box, the step list, the mouse capabilities, the command line and
// saving, driven through its controls.
#include "windows/actions/ActionEditorWindow.h"
#include "windows/actions/ActionScriptBox.h"

#include "controls/AnchoredPopup.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/actions/ActionStepCatalog.h"
#include "core/actions/ActionsStore.h"
#include "core/scripting/ScriptExecutor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::ActionDefinition;
using Ostrane::Core::ActionStepCatalog;
using Ostrane::Core::ActionStepChoice;
using Ostrane::Windows::ActionEditorWindow;
using Shortcuts = QList<Ostrane::Core::BuiltinShortcutsStore::BuiltinShortcut>;

namespace {

const QString CaptureCopy = u"Tamrix.captureImage('原图');\nTamrix.copyResult('原图');"_qs;
const QString MixedTip = u"独立动作不能与内容模块混用。"_qs;

ActionDefinition Custom(const QString& name, const QString& script, quint32 modifiers = 0, quint32 key = 0)
{
    ActionDefinition action;
    action.Id = ActionDefinition::NewCustomId();
    action.Name = name;
    action.Script = script;
    action.HotKeyModifiers = modifiers;
    action.HotKeyVirtualKey = key;
    return action;
}

ActionDefinition Builtin(const QString& id)
{
    const auto preset = Ostrane::Core::ActionsStore::FindPresetById(id);
    ActionDefinition action;
    action.Id = preset->Id;
    action.Name = preset->Name;
    action.Script = preset->Script;
    action.IsBuiltin = true;
    return action;
}

QString Text(QWidget* root, const QString& name)
{
    auto* widget = root->findChild<QWidget*>(name);
    if (auto* block = qobject_cast<TextBlock*>(widget))
        return block->text();
    if (auto* button = qobject_cast<StyledButton*>(widget)) {
        if (auto* label = qobject_cast<TextBlock*>(button->Content()))
            return label->text();
        return button->text();
    }
    return {};
}

bool Shown(QWidget* root, const QString& name)
{
    auto* widget = root->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(root);
}

QAction* FindAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu()) {
            if (QAction* inner = FindAction(action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

struct Editor
{
    explicit Editor(const std::optional<ActionDefinition>& action = std::nullopt,
                    const QList<ActionDefinition>& others = {})
        : Window(action, others, Shortcuts(), nullptr)
    {
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
    }

    template<class T = QWidget> T* Get(const QString& name) { return Window.findChild<T*>(name); }
    QPlainTextEdit* Script() { return Get<QPlainTextEdit>(u"TxtScript"_qs); }
    void Click(const QString& name) { Get<QAbstractButton>(name)->click(); }

    ActionEditorWindow Window;
};

// Lets the layouts place rows built since the last event loop turn.
void Settle()
{
    QCoreApplication::processEvents();
}

// Puts the caret at the end of the text (or at position) and types "@".
void TypeAt(QPlainTextEdit* box, const QString& text, int position = -1)
{
    box->setPlainText(text);
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(position < 0 ? static_cast<int>(text.size()) : position);
    box->setTextCursor(cursor);
    box->setFocus();
    QTest::keyClicks(box, u"@"_qs);
}

} // namespace

class tst_ActionEditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void newActionStartsWithTheCapturePreset();
    void lockedScriptBoxIsDimmedAsAWhole();
    void editingABuiltinNamesIt();
    void choosingAPresetKeepsTheHotkey();
    void customNameAndScriptComeBackAfterAPreset();
    void unconvertibleScriptStaysInTheScriptBox();
    void convertibleScriptIsRewrittenCanonically();
    void atTypesPlainInQuotesAndComments_data();
    void atTypesPlainInQuotesAndComments();
    void atOffersModulesTakingTheEarlierImage();
    void standaloneCommandsAndModulesDoNotMix();
    void insertedCommandsTakeTheirOwnLine_data();
    void insertedCommandsTakeTheirOwnLine();
    void helpBlockToggles();
    void formHeightFollowsTheScreen();
    void windowOpensAtItsFittedHeight_data();
    void windowOpensAtItsFittedHeight();
    void commandLineIsSafeForAShell_data();
    void commandLineIsSafeForAShell();
    void renamingAResultFollowsIntoLaterInputs();
    void openingAnotherModuleClosesTheOpenOneAndLeavesTheRest();
    void takenOrInvalidNameChangesOnlyThisStep_data();
    void takenOrInvalidNameChangesOnlyThisStep();
    void deletingAndMovingKeepTheExpandedModule();
    void moveEntriesAtTheEndsAreDisabled();
    void shortPressTogglesAndDragsMoveOnlyInsideTheList();
    void escapeCancelsADrag();
    void optionChangeKeepsTheResultName();
    void addMenuLeavesOutModulesWithoutInput();
    void branchExampleGivesSixModules();
    void examplesButtonOpensOneMenuOfTheExamples();
    void mouseTriggersFollowTheScript_data();
    void mouseTriggersFollowTheScript();
    void prefixKeyConflictsAreNamed_data();
    void prefixKeyConflictsAreNamed();
    void recorderThatCannotStartLeavesTheBinding();
    void testRunWithoutAShellReportsItsFailure();
    void saveChecksRunInOrder();
    void savedIdentity_data();
    void savedIdentity();
    void cancelGivesNoResult();
};

void tst_ActionEditorWindow::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ActionEditorWindow::newActionStartsWithTheCapturePreset()
{
    Editor editor;
    QCOMPARE(Text(&editor.Window, u"TxtWindowTitle"_qs), u"新增动作"_qs);
    QCOMPARE(Text(&editor.Window, u"BtnSave"_qs), u"添加"_qs);
    QVERIFY(editor.Get<QAbstractButton>(u"RadPresetType"_qs)->isChecked());
    QVERIFY(Shown(&editor.Window, u"PresetField"_qs));
    QVERIFY(!Shown(&editor.Window, u"NameField"_qs));
    QCOMPARE(editor.Get<QComboBox>(u"CmbPreset"_qs)->currentText().trimmed(), u"区域截图"_qs);
    QCOMPARE(editor.Get<QLineEdit>(u"TxtName"_qs)->text(), u"区域截图"_qs);
    QCOMPARE(Text(&editor.Window, u"TxtHotKey"_qs), u"Ctrl + Alt + A"_qs);
    QCOMPARE(Text(&editor.Window, u"TxtHotKeyTip"_qs), u"已填入推荐快捷键。"_qs);
    QVERIFY(editor.Script()->isReadOnly());
}

namespace {

// The box as the screen shows it, and the one pixel left of it.
QImage Shot(const QWidget& box, int left = 0)
{
    const QPoint at = box.mapTo(box.window(), QPoint(-left, 0));
    return box.screen()
        ->grabWindow(box.window()->winId(), at.x(), at.y(), box.width() + left, box.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

void tst_ActionEditorWindow::lockedScriptBoxIsDimmedAsAWhole()
{
    Editor editor;
    auto* box = dynamic_cast<Ostrane::Windows::ActionScriptBox*>(editor.Script());
    QVERIFY(box);
    const double opacity = box->Opacity();
    QCOMPARE_LT(opacity, 1.0);
    box->repaint();
    const QImage locked = Shot(*box);
    box->SetOpacity(1);
    box->repaint();
    const QImage plain = Shot(*box, 1);
    // Each pixel is the undimmed one at the opacity over what lies behind
    // the box (the window's plain background, as left of it).
    const QRgb behind = plain.pixel(0, 0);
    const auto blend = [&](int shown, int under) { return qRound(opacity * shown + (1 - opacity) * under); };
    int worst = 0;
    for (int y = 0; y < locked.height(); ++y) {
        for (int x = 0; x < locked.width(); ++x) {
            const QRgb got = locked.pixel(x, y);
            const QRgb shown = plain.pixel(x + 1, y);
            worst = std::max({worst, std::abs(qRed(got) - blend(qRed(shown), qRed(behind))),
                              std::abs(qGreen(got) - blend(qGreen(shown), qGreen(behind))),
                              std::abs(qBlue(got) - blend(qBlue(shown), qBlue(behind)))});
        }
    }
    // The toolkit blends in steps of 1/255.
    QCOMPARE_LE(worst, 1);
    QVERIFY(plain.copy(1, 0, locked.width(), locked.height()) != locked);
}

void tst_ActionEditorWindow::editingABuiltinNamesIt()
{
    Editor editor(Builtin(u"builtin.capture"_qs));
    QCOMPARE(Text(&editor.Window, u"TxtWindowTitle"_qs), u"编辑动作 - 区域截图（内置）"_qs);
    QCOMPARE(Text(&editor.Window, u"BtnSave"_qs), u"保存"_qs);
    Editor custom(Custom(u"我的"_qs, CaptureCopy));
    QCOMPARE(Text(&custom.Window, u"TxtWindowTitle"_qs), u"编辑动作 - 我的"_qs);
}

void tst_ActionEditorWindow::choosingAPresetKeepsTheHotkey()
{
    Editor editor(Custom(u"我的"_qs, CaptureCopy, 6, 'K'));
    editor.Click(u"RadPresetType"_qs);
    QVERIFY(Shown(&editor.Window, u"PresetField"_qs));
    QCOMPARE(editor.Window.HotKeyModifiers(), 6u);
    QCOMPARE(editor.Window.HotKeyVirtualKey(), quint32('K'));
    QCOMPARE(Text(&editor.Window, u"TxtHotKey"_qs), u"Ctrl + Shift + K"_qs);
    QVERIFY(!Shown(&editor.Window, u"TxtHotKeyTip"_qs));
}

void tst_ActionEditorWindow::customNameAndScriptComeBackAfterAPreset()
{
    Editor editor;
    editor.Click(u"RadCustomType"_qs);
    QCOMPARE(editor.Get<QLineEdit>(u"TxtName"_qs)->text(), u"我的动作"_qs);
    editor.Click(u"RadScriptMode"_qs);
    auto* name = editor.Get<QLineEdit>(u"TxtName"_qs);
    name->setText(u"复制截图"_qs);
    const QString typed = u"Tamrix.captureImage('图');\nTamrix.pinResult('图');"_qs;
    editor.Script()->setPlainText(typed);
    editor.Click(u"RadPresetType"_qs);
    QCOMPARE(name->text(), u"区域截图"_qs);
    editor.Click(u"RadCustomType"_qs);
    QCOMPARE(name->text(), u"复制截图"_qs);
    QCOMPARE(editor.Script()->toPlainText(), typed);
    // The script box was shown when custom mode was left.
    QVERIFY(editor.Get<QAbstractButton>(u"RadScriptMode"_qs)->isChecked());
    QVERIFY(Shown(&editor.Window, u"AdvancedScriptPanel"_qs));
}

void tst_ActionEditorWindow::unconvertibleScriptStaysInTheScriptBox()
{
    const QString script = u"Tamrix.screenShot();\n// 备注\nTamrix.destroyAllPin();"_qs;
    QList<ActionStepChoice> steps;
    QVERIFY(!ActionStepCatalog::TryRead(script, steps));
    Editor editor(Custom(u"旧"_qs, script));
    QVERIFY(editor.Get<QAbstractButton>(u"RadScriptMode"_qs)->isChecked());
    QVERIFY(Shown(&editor.Window, u"AdvancedScriptPanel"_qs));
    editor.Click(u"RadStepMode"_qs);
    QVERIFY(editor.Get<QAbstractButton>(u"RadScriptMode"_qs)->isChecked());
    QVERIFY(!Shown(&editor.Window, u"StepEditorPanel"_qs));
    QCOMPARE(Text(&editor.Window, u"TxtStepError"_qs),
             u"这段指令暂不能转换为步骤，原指令已保留。请继续使用高级指令编辑。"_qs);
    QCOMPARE(editor.Script()->toPlainText(), script);
}

void tst_ActionEditorWindow::convertibleScriptIsRewrittenCanonically()
{
    const QString loose = u"Tamrix.captureImage( \"原图\" );\n\nTamrix.copyResult('原图')"_qs;
    QList<ActionStepChoice> steps;
    QVERIFY(ActionStepCatalog::TryRead(loose, steps));
    Editor editor(Custom(u"松散"_qs, loose));
    QVERIFY(editor.Get<QAbstractButton>(u"RadStepMode"_qs)->isChecked());
    QVERIFY(Shown(&editor.Window, u"StepEditorPanel"_qs));
    // The box keeps its lines apart by LF.
    QCOMPARE(editor.Script()->toPlainText(), ActionStepCatalog::BuildScript(steps).replace(u"\r\n"_qs, u"\n"_qs));
    QCOMPARE(editor.Window.Steps().size(), 2);
}

void tst_ActionEditorWindow::atTypesPlainInQuotesAndComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("single quote") << u"Tamrix.captureImage('a"_qs;
    QTest::newRow("double quote") << u"Tamrix.captureImage(\"a"_qs;
    QTest::newRow("comment") << u"// mail me"_qs;
    QTest::newRow("comment after a call") << u"Tamrix.screenShot(); // x"_qs;
}

void tst_ActionEditorWindow::atTypesPlainInQuotesAndComments()
{
    QFETCH(QString, text);
    Editor editor(Custom(u"a"_qs, QString()));
    editor.Click(u"RadScriptMode"_qs);
    TypeAt(editor.Script(), text);
    QVERIFY(!editor.Window.InsertMenu());
    QCOMPARE(editor.Script()->toPlainText(), text + u"@"_qs);
}

void tst_ActionEditorWindow::atOffersModulesTakingTheEarlierImage()
{
    Editor editor(Custom(u"a"_qs, QString()));
    editor.Click(u"RadScriptMode"_qs);
    TypeAt(editor.Script(), u"Tamrix.captureImage('原图');\n"_qs);
    QMenu* menu = editor.Window.InsertMenu();
    QVERIFY(menu);
    QCOMPARE(editor.Script()->toPlainText(), u"Tamrix.captureImage('原图');\n"_qs);
    // Every module needing an input offers the image by its label.
    Ostrane::Core::ActionResultReference reference{u"原图"_qs, Ostrane::Core::Scripting::ActionContentKind::Image, 0};
    QAction* entry = FindAction(menu, reference.Label());
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());
    entry->trigger();
    QVERIFY(!editor.Window.InsertMenu());
    const QStringList lines = editor.Script()->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], u"Tamrix.captureImage('原图');"_qs);
    QVERIFY2(lines[1].contains(u"'原图'"_qs), qPrintable(lines[1]));
}

void tst_ActionEditorWindow::standaloneCommandsAndModulesDoNotMix()
{
    Editor editor(Custom(u"a"_qs, QString()));
    editor.Click(u"RadScriptMode"_qs);
    TypeAt(editor.Script(), u"\nTamrix.screenShot();"_qs, 0);
    QMenu* menu = editor.Window.InsertMenu();
    QVERIFY(menu);
    // Every entry that would start a workflow is refused with the same tip.
    int refused = 0;
    const std::function<void(QMenu*)> walk = [&](QMenu* level) {
        for (QAction* action : level->actions()) {
            if (action->text() == u"独立动作"_qs || action->isSeparator())
                continue;
            if (action->toolTip() == MixedTip) {
                QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
                ++refused;
            }
            if (action->menu())
                walk(action->menu());
        }
    };
    walk(menu);
    QVERIFY(refused >= 3);
    QVERIFY(FindAction(menu, u"独立动作"_qs)->isEnabled());
    menu->close();

    TypeAt(editor.Script(), u"\nTamrix.captureImage('原图');"_qs, 0);
    menu = editor.Window.InsertMenu();
    QVERIFY(menu);
    QVERIFY(!FindAction(menu, u"独立动作"_qs)->isEnabled());
    menu->close();
}

void tst_ActionEditorWindow::insertedCommandsTakeTheirOwnLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    const QString capture = u"Tamrix.captureImage('原图');"_qs;
    const QString pin = u"Tamrix.pinFromClipboard();"_qs;
    QTest::newRow("end of a line") << capture << int(capture.size()) << capture + u"\n"_qs + pin;
    QTest::newRow("empty line") << capture + u"\n"_qs << int(capture.size() + 1) << capture + u"\n"_qs + pin;
    QTest::newRow("before a line") << u"\n"_qs + capture << 0 << pin + u"\n"_qs + capture;
    QTest::newRow("half-typed line") << u"Tamrix.cap"_qs << 10 << pin + u"\nTamrix.cap"_qs;
}

void tst_ActionEditorWindow::insertedCommandsTakeTheirOwnLine()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, expected);
    Editor editor(Custom(u"a"_qs, QString()));
    editor.Click(u"RadScriptMode"_qs);
    TypeAt(editor.Script(), text, caret);
    QMenu* menu = editor.Window.InsertMenu();
    QVERIFY(menu);
    QString pinName;
    for (const auto& preset : Ostrane::Core::ActionsStore::Presets()) {
        if (preset.Script == u"Tamrix.pinFromClipboard();"_qs)
            pinName = preset.Name;
    }
    QVERIFY(!pinName.isEmpty());
    QAction* pin = FindAction(FindAction(menu, u"独立动作"_qs)->menu(), pinName);
    QVERIFY(pin);
    pin->trigger();
    QCOMPARE(editor.Script()->toPlainText(), expected);
}

void tst_ActionEditorWindow::helpBlockToggles()
{
    Editor editor(Custom(u"a"_qs, QString()));
    editor.Click(u"RadScriptMode"_qs);
    QVERIFY(!Shown(&editor.Window, u"ScriptHelpContent"_qs));
    QCOMPARE(Text(&editor.Window, u"BtnScriptHelp"_qs), u"格式说明"_qs);
    editor.Click(u"BtnScriptHelp"_qs);
    QVERIFY(Shown(&editor.Window, u"ScriptHelpContent"_qs));
    QCOMPARE(Text(&editor.Window, u"BtnScriptHelp"_qs), u"收起说明"_qs);
    QCOMPARE(Text(&editor.Window, u"TxtScriptHelpExample"_qs), ActionEditorWindow::HelpExampleScript());
    editor.Click(u"BtnScriptHelp"_qs);
    QVERIFY(!Shown(&editor.Window, u"ScriptHelpContent"_qs));
    QCOMPARE(Text(&editor.Window, u"BtnScriptHelp"_qs), u"格式说明"_qs);
}

void tst_ActionEditorWindow::formHeightFollowsTheScreen()
{
    Editor editor;
    const int available = editor.Window.screen()->availableGeometry().height();
    const int limit = editor.Window.FormMaxHeight();
    QCOMPARE(limit, std::clamp(available - 160, 220, 620));
    QVERIFY(editor.Get<QScrollArea>(u"MouseFormScroll"_qs)->height() <= limit);
}

void tst_ActionEditorWindow::windowOpensAtItsFittedHeight_data()
{
    // The action: none for a new one, a builtin's id, or a custom script.
    QTest::addColumn<QString>("builtin");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("expanded");
    QTest::newRow("new action") << QString() << QString() << -1;
    QTest::newRow("builtin") << u"builtin.capture"_qs << QString() << -1;
    QTest::newRow("two modules") << QString() << CaptureCopy << -1;
    QTest::newRow("six modules, one open") << QString() << ActionEditorWindow::HelpExampleScript() << 1;
    QTest::newRow("script only") << QString() << u"let x = 1;"_qs << -1;
}

// Fitted while it is built, the window keeps its height when it shows, and
// shows with every layout inside in place: none is left to lay out again.
void tst_ActionEditorWindow::windowOpensAtItsFittedHeight()
{
    QFETCH(QString, builtin);
    QFETCH(QString, script);
    QFETCH(int, expanded);
    std::optional<ActionDefinition> action;
    if (!builtin.isEmpty())
        action = Builtin(builtin);
    else if (!script.isEmpty())
        action = Custom(u"a"_qs, script);
    ActionEditorWindow window(action, action ? QList<ActionDefinition>{*action} : QList<ActionDefinition>(),
                              Shortcuts(), nullptr);
    if (expanded >= 0)
        window.ToggleModule(expanded);
    auto* form = window.findChild<QScrollArea*>(u"MouseFormScroll"_qs);
    const int formHeight = form->height();
    const int built = window.height();
    window.show();
    for (QWidget* part : window.findChildren<QWidget*>()) {
        if (part->isVisible() && part->layout() != nullptr)
            QVERIFY2(!part->layout()->activate(), qPrintable(part->objectName()));
    }
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(form->height(), formHeight);
    QCOMPARE(window.height(), built);
}

void tst_ActionEditorWindow::commandLineIsSafeForAShell_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << u"tamrix -r ''"_qs;
    QTest::newRow("double quotes stay") << u"Tamrix.captureImage(\"a\");"_qs
                                        << u"tamrix -r 'Tamrix.captureImage(\"a\");'"_qs;
    QTest::newRow("single quotes closed and escaped")
        << u"Tamrix.copyResult('a');"_qs << u"tamrix -r 'Tamrix.copyResult('\\''a'\\'');'"_qs;
    QTest::newRow("shell syntax stays text") << u"Tamrix.captureImage('$(rm -rf ~)`id`\\');"_qs
                                             << u"tamrix -r 'Tamrix.captureImage('\\''$(rm -rf ~)`id`\\'\\'');'"_qs;
}

void tst_ActionEditorWindow::commandLineIsSafeForAShell()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QCOMPARE(ActionEditorWindow::CommandLine(script), expected);
    // What the shell would hand the program is the script itself.
    if (!script.isEmpty()) {
        QProcess shell;
        shell.start(u"sh"_qs, {u"-c"_qs, u"printf '%s' "_qs + expected.mid(10)});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), script);
    }
}

void tst_ActionEditorWindow::renamingAResultFollowsIntoLaterInputs()
{
    Editor editor(Custom(u"分支"_qs, ActionEditorWindow::HelpExampleScript()));
    editor.Window.ToggleModule(0);
    auto* name = editor.Get<QLineEdit>(u"TxtResultName"_qs);
    QVERIFY(name);
    // Typed one character after the other.
    name->selectAll();
    name->insert(u"截"_qs);
    name->insert(u"图"_qs);
    const QString script = editor.Script()->toPlainText();
    QVERIFY2(!script.contains(u"原图"_qs), qPrintable(script));
    QCOMPARE(script.count(u"'截图'"_qs), 4);
    QVERIFY(!Shown(&editor.Window, u"TxtStepError"_qs));
}

void tst_ActionEditorWindow::openingAnotherModuleClosesTheOpenOneAndLeavesTheRest()
{
    Editor editor(Custom(u"分支"_qs, ActionEditorWindow::HelpExampleScript()));
    const auto header = [&](int index) {
        return editor.Window.findChild<QWidget*>(u"ModuleRow%1"_qs.arg(index))->findChild<QWidget*>(u"ModuleHeader"_qs);
    };
    const QWidget* untouched = header(1);
    editor.Window.ToggleModule(0);
    editor.Window.ToggleModule(2);
    QCOMPARE(editor.Window.ExpandedIndex(), 2);
    const QList<QWidget*> panels = editor.Window.findChildren<QWidget*>(u"ModuleParameters"_qs);
    QCOMPARE(panels.size(), 1);
    QVERIFY(editor.Window.findChild<QWidget*>(u"ModuleRow2"_qs)->isAncestorOf(panels[0]));
    QCOMPARE(header(1), untouched);
    // The open module's fields act on its own step.
    auto* name = editor.Get<QLineEdit>(u"TxtResultName"_qs);
    QVERIFY(name);
    name->setText(u"文字"_qs);
    QCOMPARE(editor.Window.Steps()[2].ResultName, std::optional<QString>(u"文字"_qs));
    QCOMPARE(editor.Window.Steps()[5].InputName, std::optional<QString>(u"文字"_qs));
}

void tst_ActionEditorWindow::takenOrInvalidNameChangesOnlyThisStep_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("taken") << u"译文"_qs;
    QTest::newRow("invalid") << u"a#b"_qs;
}

void tst_ActionEditorWindow::takenOrInvalidNameChangesOnlyThisStep()
{
    QFETCH(QString, name);
    Editor editor(Custom(u"分支"_qs, ActionEditorWindow::HelpExampleScript()));
    editor.Window.ToggleModule(0);
    editor.Get<QLineEdit>(u"TxtResultName"_qs)->setText(name);
    QCOMPARE(editor.Window.Steps()[0].ResultName, std::optional<QString>(name));
    QCOMPARE(editor.Window.Steps()[1].InputName, std::optional<QString>(u"原图"_qs));
    QCOMPARE(editor.Window.Steps()[3].InputName, std::optional<QString>(u"原图"_qs));
    QList<Ostrane::Core::Scripting::ScriptCommand> commands;
    QString error;
    QVERIFY(!Ostrane::Core::Scripting::ScriptExecutor::TryParse(editor.Script()->toPlainText(), commands, error, true));
    QVERIFY(Shown(&editor.Window, u"TxtStepError"_qs));
    QCOMPARE(Text(&editor.Window, u"TxtStepError"_qs), error);
}

void tst_ActionEditorWindow::deletingAndMovingKeepTheExpandedModule()
{
    Editor editor(Custom(u"分支"_qs, ActionEditorWindow::HelpExampleScript()));
    const QList<ActionStepChoice> steps = editor.Window.Steps();
    editor.Window.ToggleModule(2);
    editor.Window.DeleteModule(0);
    QCOMPARE(editor.Window.ExpandedIndex(), 1);
    QCOMPARE(editor.Window.Steps()[1], steps[2]);
    editor.Window.MoveModule(1, 4);
    QCOMPARE(editor.Window.ExpandedIndex(), 3);
    QCOMPARE(editor.Window.Steps()[3], steps[2]);
    editor.Window.MoveModule(0, 2);
    QCOMPARE(editor.Window.ExpandedIndex(), 3);
    editor.Window.DeleteModule(3);
    QCOMPARE(editor.Window.ExpandedIndex(), -1);
    QCOMPARE(editor.Script()->toPlainText(),
             ActionStepCatalog::BuildScript(editor.Window.Steps()).replace(u"\r\n"_qs, u"\n"_qs));
}

void tst_ActionEditorWindow::moveEntriesAtTheEndsAreDisabled()
{
    Editor editor(Custom(u"a"_qs, CaptureCopy));
    const QList<QWidget*> headers = editor.Window.findChildren<QWidget*>(u"ModuleHeaderRow"_qs);
    QCOMPARE(headers.size(), 2);
    const auto menuFor = [&](int index) -> QMenu* {
        QWidget* header =
            editor.Window.findChild<QWidget*>(u"ModuleRow%1"_qs.arg(index))->findChild<QWidget*>(u"ModuleHeaderRow"_qs);
        emit header->customContextMenuRequested(QPoint(4, 4));
        QMenu* menu = nullptr;
        for (QMenu* candidate : editor.Window.findChildren<QMenu*>(u"ModuleContextMenu"_qs)) {
            if (candidate->isVisible())
                menu = candidate;
        }
        return menu;
    };
    QMenu* first = menuFor(0);
    QVERIFY(first);
    QVERIFY(!FindAction(first, u"上移"_qs)->isEnabled());
    QVERIFY(FindAction(first, u"下移"_qs)->isEnabled());
    first->close();
    QMenu* last = menuFor(1);
    QVERIFY(last);
    QVERIFY(FindAction(last, u"上移"_qs)->isEnabled());
    QVERIFY(!FindAction(last, u"下移"_qs)->isEnabled());
    FindAction(last, u"上移"_qs)->trigger();
    QVERIFY(editor.Script()->toPlainText().startsWith(u"Tamrix.copyResult"_qs));
    last->close();
}

void tst_ActionEditorWindow::shortPressTogglesAndDragsMoveOnlyInsideTheList()
{
    Editor editor(Custom(u"分支"_qs, ActionEditorWindow::HelpExampleScript()));
    const QString before = editor.Script()->toPlainText();
    const auto header = [&](int index) {
        Settle();
        return editor.Window.findChild<QWidget*>(u"ModuleRow%1"_qs.arg(index))->findChild<QWidget*>(u"ModuleHeader"_qs);
    };
    // Under the threshold: a toggle.
    QWidget* first = header(0);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(first, QPoint(24, 13));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(24, 13));
    QCOMPARE(editor.Window.ExpandedIndex(), 0);
    QCOMPARE(editor.Script()->toPlainText(), before);
    editor.Window.ToggleModule(0);
    QCOMPARE(editor.Window.ExpandedIndex(), -1);

    // Released far right of the list: nothing moves.
    first = header(0);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(first, QPoint(20, 40));
    const QPoint outside =
        first->mapFromGlobal(editor.Window.findChild<QWidget*>(u"StepListPanel"_qs)->mapToGlobal(QPoint(-40, 60)));
    QTest::mouseMove(first, outside);
    QTest::mouseRelease(first, Qt::LeftButton, {}, outside);
    QCOMPARE(editor.Script()->toPlainText(), before);
    QCOMPARE(editor.Window.ExpandedIndex(), -1);

    // Dropped below the third row: the first module becomes the third.
    const QList<ActionStepChoice> steps = editor.Window.Steps();
    first = header(0);
    QWidget* third = editor.Window.findChild<QWidget*>(u"ModuleRow2"_qs);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(first, QPoint(20, 30));
    const QPoint target = first->mapFromGlobal(third->mapToGlobal(QPoint(20, third->height() - 4)));
    QTest::mouseMove(first, target);
    QTest::mouseRelease(first, Qt::LeftButton, {}, target);
    QCOMPARE(editor.Window.Steps()[2], steps[0]);
    QCOMPARE(editor.Window.Steps()[0], steps[1]);
    QVERIFY(!editor.Window.findChild<QWidget*>(u"ModuleDropPlaceholder"_qs)->isVisible());
}

void tst_ActionEditorWindow::escapeCancelsADrag()
{
    Editor editor(Custom(u"分支"_qs, ActionEditorWindow::HelpExampleScript()));
    const QString before = editor.Script()->toPlainText();
    Settle();
    QWidget* first = editor.Window.findChild<QWidget*>(u"ModuleRow0"_qs)->findChild<QWidget*>(u"ModuleHeader"_qs);
    QWidget* third = editor.Window.findChild<QWidget*>(u"ModuleRow2"_qs);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(first, QPoint(20, 30));
    const QPoint target = first->mapFromGlobal(third->mapToGlobal(QPoint(20, third->height() - 4)));
    QTest::mouseMove(first, target);
    QVERIFY(editor.Window.findChild<QWidget*>(u"ModuleDropPlaceholder"_qs)->isVisible());
    QTest::keyClick(editor.Script(), Qt::Key_Escape);
    QVERIFY(editor.Window.isVisible());
    QVERIFY(!editor.Window.findChild<QWidget*>(u"ModuleDropPlaceholder"_qs)->isVisible());
    QTest::mouseRelease(first, Qt::LeftButton, {}, target);
    QCOMPARE(editor.Script()->toPlainText(), before);
    QCOMPARE(editor.Window.ExpandedIndex(), -1);
}

void tst_ActionEditorWindow::optionChangeKeepsTheResultName()
{
    Editor editor(
        Custom(u"a"_qs, u"Tamrix.captureImage('原图');\nTamrix.translateResult('Text', '原图', '我的译文');"_qs));
    editor.Window.ToggleModule(1);
    auto* modules = editor.Get<QComboBox>(u"CmbModule"_qs);
    QVERIFY(modules);
    int other = -1;
    for (int i = 0; i < modules->count() && other < 0; ++i) {
        if (i != modules->currentIndex() && modules->itemText(i).startsWith(u"翻译 · "_qs))
            other = i;
    }
    QVERIFY(other >= 0);
    const QString before = editor.Window.Steps()[1].Option.Label;
    QTest::qWait(0);
    modules->setCurrentIndex(other);
    emit modules->activated(other);
    QVERIFY(editor.Window.Steps()[1].Option.Label != before);
    QCOMPARE(editor.Window.Steps()[1].ResultName, std::optional<QString>(u"我的译文"_qs));
}

void tst_ActionEditorWindow::addMenuLeavesOutModulesWithoutInput()
{
    Editor editor(Custom(u"a"_qs, QString()));
    editor.Click(u"RadStepMode"_qs);
    QVERIFY(!editor.Window.findChild<QMenu*>(u"AddStepMenu"_qs));
    QMenu* menu = editor.Window.AddStepMenu();
    QCOMPARE(menu->objectName(), u"AddStepMenu"_qs);
    QStringList offered;
    for (QAction* action : menu->actions())
        offered << action->text();
    QVERIFY(!offered.isEmpty());
    QVERIFY(!offered.contains(u"识别文字"_qs));
    QVERIFY(!offered.contains(u"翻译"_qs));
    QVERIFY(Shown(&editor.Window, u"StepListEmptyHint"_qs));
    menu->actions().front()->trigger();
    QCOMPARE(editor.Window.Steps().size(), 1);
    QCOMPARE(editor.Window.ExpandedIndex(), 0);
    offered.clear();
    for (QAction* action : menu->actions())
        offered << action->text();
    QVERIFY2(offered.contains(u"识别文字"_qs), qPrintable(offered.join(u',')));
}

void tst_ActionEditorWindow::examplesButtonOpensOneMenuOfTheExamples()
{
    Editor editor(Custom(u"a"_qs, CaptureCopy));
    editor.Click(u"RadStepMode"_qs);
    QVERIFY(!editor.Get<QMenu>(u"ExampleMenu"_qs));
    editor.Click(u"BtnExamples"_qs);
    auto* menu = editor.Get<QMenu>(u"ExampleMenu"_qs);
    QVERIFY(menu && menu->isVisible());
    QStringList tags;
    for (const QAction* action : menu->actions())
        tags << action->data().toString();
    QCOMPARE(tags, QStringList({u"copy-pin"_qs, u"hide-shot"_qs, u"translate"_qs, u"ocr-translate"_qs, u"matting"_qs,
                                u"branch"_qs}));
    menu->close();
    editor.Click(u"BtnExamples"_qs);
    QCOMPARE(editor.Window.findChildren<QMenu*>(u"ExampleMenu"_qs).size(), 1);
    QVERIFY(menu->isVisible());
    menu->actions().back()->trigger();
    QCOMPARE(editor.Window.Steps().size(), 6);
    QCOMPARE(editor.Script()->toPlainText(), ActionEditorWindow::HelpExampleScript());
}

void tst_ActionEditorWindow::branchExampleGivesSixModules()
{
    Editor editor(Custom(u"a"_qs, CaptureCopy));
    editor.Window.LoadExample(u"branch"_qs);
    QCOMPARE(editor.Window.Steps().size(), 6);
    QCOMPARE(editor.Get<QLineEdit>(u"TxtName"_qs)->text(), u"截图、翻译与 OCR 分别输出"_qs);
    QCOMPARE(editor.Script()->toPlainText(), ActionEditorWindow::HelpExampleScript());
    QCOMPARE(editor.Window.findChildren<QWidget*>(u"ModuleHeaderRow"_qs).size(), 6);
}

void tst_ActionEditorWindow::mouseTriggersFollowTheScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("drag");
    QTest::addColumn<bool>("click");
    QTest::newRow("pin capture") << u"Tamrix.screenShot('Pin');"_qs << true << true;
    QTest::newRow("pin clipboard") << u"Tamrix.pinFromClipboard();"_qs << false << true;
    QTest::newRow("unparsable") << u"Tamrix.nothing("_qs << false << false;
}

void tst_ActionEditorWindow::mouseTriggersFollowTheScript()
{
    QFETCH(QString, script);
    QFETCH(bool, drag);
    QFETCH(bool, click);
    Editor editor(Custom(u"a"_qs, script));
    auto* popup = editor.Window.MousePopup();
    QCOMPARE(!popup->Content()->findChild<QWidget*>(u"RadMouseDrag"_qs)->isHidden(), drag);
    QCOMPARE(!popup->Content()->findChild<QWidget*>(u"RadMouseClick"_qs)->isHidden(), click);
    QCOMPARE(popup->Content()->findChild<QWidget*>(u"TriggerRow"_qs)->isVisibleTo(popup->Content()), drag && click);
    QCOMPARE(editor.Get<QAbstractButton>(u"BtnMouseBinding"_qs)->isEnabled(), drag || click);
    QCOMPARE(Text(&editor.Window, u"TxtMouseTip"_qs), drag || click ? QString() : u"此脚本不支持鼠标"_qs);
}

void tst_ActionEditorWindow::prefixKeyConflictsAreNamed_data()
{
    QTest::addColumn<bool>("ownHotkey");
    QTest::addColumn<QString>("expected");
    QTest::newRow("another action") << false << u"引导键与「别的」的键盘快捷键冲突"_qs;
    QTest::newRow("this action") << true << u"引导键与当前动作的键盘快捷键冲突"_qs;
}

void tst_ActionEditorWindow::prefixKeyConflictsAreNamed()
{
    QFETCH(bool, ownHotkey);
    QFETCH(QString, expected);
    constexpr quint32 F8 = 119;
    ActionDefinition edited = Custom(u"我的"_qs, u"Tamrix.screenShot('Pin');"_qs);
    edited.MouseModifiers = 2;
    edited.MouseButton = 1;
    edited.MousePrefixKey = {F8, 0x42, false};
    ActionDefinition other = Custom(u"别的"_qs, u"Tamrix.pinFromClipboard();"_qs);
    if (ownHotkey) {
        edited.HotKeyModifiers = 2;
        edited.HotKeyVirtualKey = F8;
    } else {
        other.HotKeyModifiers = 2;
        other.HotKeyVirtualKey = F8;
    }
    Editor editor(edited, {other, edited});
    QCOMPARE(Text(&editor.Window, u"TxtMouseTip"_qs), expected);
    // The same binding does not count against itself.
    Editor alone(edited, {edited});
    QCOMPARE(Text(&alone.Window, u"TxtMouseTip"_qs), ownHotkey ? expected : QString());
}

void tst_ActionEditorWindow::recorderThatCannotStartLeavesTheBinding()
{
    ActionEditorWindow editor(Custom(u"a"_qs, CaptureCopy, 6, 'K'), std::nullopt, Shortcuts(), nullptr);
    editor.OnHotKeyDisplayClick();
    QVERIFY(!editor.IsRecordingHotKey());
    QCOMPARE(Text(&editor, u"TxtHotKeyTip"_qs), u"无法开始录制：录制窗口尚未就绪"_qs);
    QCOMPARE(Text(&editor, u"TxtHotKey"_qs), u"Ctrl + Shift + K"_qs);
    editor.OnMousePrefixClick();
    QVERIFY(!editor.IsRecordingPrefix());
    QCOMPARE(Text(editor.MousePopup()->Content(), u"TxtMousePrefixTip"_qs), u"无法开始录制：录制窗口尚未就绪"_qs);
    QVERIFY(editor.PrefixKey().IsEmpty());
}

void tst_ActionEditorWindow::testRunWithoutAShellReportsItsFailure()
{
    Editor editor(Custom(u"a"_qs, u"Tamrix.pinFromClipboard();"_qs));
    editor.Click(u"BtnTest"_qs);
    QTRY_COMPARE(Text(&editor.Window, u"TxtStepError"_qs), u"试运行未完成：程序尚未就绪"_qs);
    QVERIFY(editor.Get<QAbstractButton>(u"BtnTest"_qs)->isEnabled());
    editor.Script()->setPlainText(QString());
    editor.Click(u"BtnTest"_qs);
    QCOMPARE(Text(&editor.Window, u"TxtStepError"_qs), u"请先添加一个操作步骤。"_qs);
}

void tst_ActionEditorWindow::saveChecksRunInOrder()
{
    ActionDefinition holder = Custom(u"占用者"_qs, u"Tamrix.pinFromClipboard();"_qs, 3, 'A');
    holder.Enabled = true;
    // The edited action keeps a hotkey another enabled action has since taken.
    ActionDefinition edited = Custom(u""_qs, QString(), 3, 'A');
    Editor editor(edited, {holder, edited});
    QSignalSpy finished(&editor.Window, &QDialog::finished);
    editor.Click(u"BtnSave"_qs);
    QCOMPARE(Text(&editor.Window, u"TxtHotKeyTip"_qs), u"请输入动作名称。"_qs);
    editor.Get<QLineEdit>(u"TxtName"_qs)->setText(u"名字"_qs);
    editor.Click(u"BtnSave"_qs);
    QCOMPARE(Text(&editor.Window, u"TxtHotKeyTip"_qs), u"此组合已被全局动作「占用者」占用，请重新录制。"_qs);
    QVERIFY(editor.Get<TextBlock>(u"TxtHotKeyTip"_qs)->property("danger").toBool());
    editor.Click(u"BtnClearHotKey"_qs);
    editor.Click(u"BtnSave"_qs);
    QCOMPARE(Text(&editor.Window, u"TxtStepError"_qs), u"请至少添加一个操作步骤。"_qs);
    editor.Click(u"RadScriptMode"_qs);
    editor.Script()->setPlainText(u"Tamrix.copyResult('无');"_qs);
    editor.Click(u"BtnSave"_qs);
    QVERIFY(!Text(&editor.Window, u"TxtStepError"_qs).isEmpty());
    QCOMPARE(finished.size(), 0);
    QVERIFY(!editor.Window.Result());
}

void tst_ActionEditorWindow::savedIdentity_data()
{
    QTest::addColumn<bool>("preset");
    QTest::addColumn<bool>("idTaken");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("builtin");
    QTest::newRow("new custom") << false << false << u"custom."_qs << false;
    QTest::newRow("preset") << true << false << u"builtin.capture"_qs << true;
    QTest::newRow("preset already listed") << true << true << u"custom."_qs << false;
}

void tst_ActionEditorWindow::savedIdentity()
{
    QFETCH(bool, preset);
    QFETCH(bool, idTaken);
    QFETCH(QString, prefix);
    QFETCH(bool, builtin);
    QList<ActionDefinition> others;
    if (idTaken) {
        ActionDefinition listed = Builtin(u"builtin.capture"_qs);
        listed.Enabled = false;
        others << listed;
    }
    Editor editor(std::nullopt, others);
    if (!preset) {
        editor.Click(u"RadCustomType"_qs);
        editor.Click(u"BtnClearHotKey"_qs);
    }
    QSignalSpy finished(&editor.Window, &QDialog::finished);
    editor.Click(u"BtnSave"_qs);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toInt(), int(QDialog::Accepted));
    QVERIFY(editor.Window.Result());
    const ActionDefinition& result = *editor.Window.Result();
    QVERIFY2(result.Id.startsWith(prefix), qPrintable(result.Id));
    QCOMPARE(result.IsBuiltin, builtin);
    QVERIFY(result.Enabled);
    QCOMPARE(result.Name, preset ? u"区域截图"_qs : u"我的动作"_qs);
}

void tst_ActionEditorWindow::cancelGivesNoResult()
{
    Editor editor;
    QSignalSpy finished(&editor.Window, &QDialog::finished);
    editor.Click(u"BtnCancel"_qs);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toInt(), int(QDialog::Rejected));
    QVERIFY(!editor.Window.Result());
}

QTEST_MAIN(tst_ActionEditorWindow)
#include "tst_ActionEditorWindow.moc"
