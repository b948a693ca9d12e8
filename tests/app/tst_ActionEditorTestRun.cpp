// The action editor's test run through the shell: the script runs its real
// steps against the X clipboard (owned by xclip) and the save folder, the
// hotkey suspension goes through the shell, and a failing script reports.
#include "app/App.h"
#include "app/AppActionEditorShell.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "core/settings/AppSettings.h"
#include "support/TestSupport.h"
#include "windows/actions/ActionEditorWindow.h"

#include "../platform/clipboard/ClipboardPrograms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using Ostrane::App::App;
using Ostrane::App::AppActionEditorShell;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::ActionDefinition;
using Ostrane::Core::AppSettings;
using Ostrane::Windows::ActionEditorWindow;
using Shortcuts = QList<Ostrane::Core::BuiltinShortcutsStore::BuiltinShortcut>;

namespace {

constexpr int RunMs = 30'000;

ActionDefinition Custom(const QString& script)
{
    ActionDefinition action;
    action.Id = ActionDefinition::NewCustomId();
    action.Name = u"试运行"_qs;
    action.Script = script;
    return action;
}

QString Tip(QWidget* root, const QString& name)
{
    auto* block = root->findChild<TextBlock*>(name);
    return block && block->isVisibleTo(root) ? block->text() : QString();
}

} // namespace

class tst_ActionEditorTestRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void testRunSavesTheClipboardText();
    void failingRunShowsItsMessage();
    void suspensionReachesTheShell();

private:
    App m_app;
    std::shared_ptr<AppActionEditorShell> m_shell = std::make_shared<AppActionEditorShell>(m_app);
    QString m_saveFolder;
};

void tst_ActionEditorTestRun::initTestCase()
{
    m_saveFolder = Tamrix::Test::ScratchPath(u"editor-test-run"_qs);
    QDir(m_saveFolder).removeRecursively();
    const std::shared_ptr<AppSettings> settings = AppSettings::Load();
    settings->SaveDirectory = m_saveFolder;
    settings->FileNameTemplate = u"run"_qs;
    settings->CheckUpdateOnStartup = false;
    QVERIFY(settings->Save());
}

void tst_ActionEditorTestRun::testRunSavesTheClipboardText()
{
    Tamrix::Test::XclipOwner owner("UTF8_STRING", "hello editor");
    QVERIFY(owner.WaitUntilOwner());
    ActionEditorWindow editor(Custom(u"Tamrix.readClipboard('Text', 't');\nTamrix.saveResult('t');"_qs), std::nullopt,
                              Shortcuts(), m_shell);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* test = editor.findChild<QAbstractButton*>(u"BtnTest"_qs);
    test->click();
    QVERIFY(!test->isEnabled());
    QCOMPARE(Tip(&editor, u"TxtHotKeyTip"_qs), u"已开始试运行，请完成屏幕上的操作。"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(Tip(&editor, u"TxtHotKeyTip"_qs), u"动作已完成，所有模块已按顺序执行。"_qs, RunMs);
    QVERIFY(test->isEnabled());
    QFile saved(QDir(m_saveFolder).filePath(u"run.txt"_qs));
    QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(QDir(m_saveFolder).entryList().join(u',')));
    QCOMPARE(saved.readAll(), QByteArray("hello editor"));
    QVERIFY(!editor.Result());
}

void tst_ActionEditorTestRun::failingRunShowsItsMessage()
{
    // An image asked of a clipboard that holds text.
    Tamrix::Test::XclipOwner owner("UTF8_STRING", "only text");
    QVERIFY(owner.WaitUntilOwner());
    ActionEditorWindow editor(Custom(u"Tamrix.readClipboard('Image', 'i');\nTamrix.pinResult('i');"_qs), std::nullopt,
                              Shortcuts(), m_shell);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* test = editor.findChild<QAbstractButton*>(u"BtnTest"_qs);
    test->click();
    QTRY_VERIFY_WITH_TIMEOUT(test->isEnabled(), RunMs);
    const QString error = Tip(&editor, u"TxtStepError"_qs);
    QVERIFY2(error.startsWith(u"试运行未完成："_qs) && error.size() > 7, qPrintable(error));
}

void tst_ActionEditorTestRun::suspensionReachesTheShell()
{
    QVERIFY(!m_app.HotkeysSuspended());
    m_shell->SuspendGlobalHotkeys();
    QVERIFY(m_app.HotkeysSuspended());
    QVERIFY(m_shell->GlobalHotkeysSuspended());
    m_shell->ResumeGlobalHotkeys();
    QVERIFY(!m_app.HotkeysSuspended());
}

TAMRIX_CLIPBOARD_TEST_MAIN(tst_ActionEditorTestRun)
#include "tst_ActionEditorTestRun.moc"
