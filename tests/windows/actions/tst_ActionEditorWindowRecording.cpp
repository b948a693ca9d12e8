// The action editor's hotkey and prefix-key recordings on Xvfb with a
// window manager. The keys go through the recorder's own sender (XTest)
// with a marker: the recorders take keys typed by xdotool for injected
// ones and leave them alone.
#include "windows/actions/ActionEditorWindow.h"

#include "../../services/gestures/SentKeys.h"
#include "controls/AnchoredPopup.h"
#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "services/actions/IActionEditorShell.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::ActionDefinition;
using Ostrane::Windows::ActionEditorWindow;
using Tamrix::Test::KeyDown;
using Tamrix::Test::KeyUp;
using Tamrix::Test::RunXdotool;
using Tamrix::Test::SendThrough;
using Shortcuts = QList<Ostrane::Core::BuiltinShortcutsStore::BuiltinShortcut>;

namespace {

constexpr int WaitMs = 20'000;
constexpr int WindowReadyMs = 60'000;
constexpr quint32 CtrlAlt = 3;
constexpr quint32 CtrlShift = 6;

// The shell's hotkey switch, as the editor drives it.
class CountingShell final : public Ostrane::Services::IActionEditorShell
{
public:
    bool GlobalHotkeysSuspended() const override { return Suspended; }
    void SuspendGlobalHotkeys() override
    {
        Suspended = true;
        ++Suspends;
    }
    void ResumeGlobalHotkeys() override
    {
        Suspended = false;
        ++Resumes;
    }
    QCoro::Task<bool> RunScriptAsync(QString) override { co_return true; }
    quint64 RecorderMarker() const override { return Marker; }
    std::unique_ptr<Ostrane::Platform::GlobalInputBackend> CreateRecorderBackend() override
    {
        auto backend = Ostrane::Platform::GlobalInputBackend::CreateDefault();
        Sender = backend.get();
        return backend;
    }

    // Sends keys as the recorder's own: a positive code presses, a negative
    // one releases.
    bool Send(std::initializer_list<int> keys)
    {
        QList<Ostrane::Platform::ReplayInput> inputs;
        for (const int key : keys)
            inputs << (key > 0 ? KeyDown(quint32(key), Marker) : KeyUp(quint32(-key), Marker));
        return Sender && SendThrough(*Sender, inputs) == inputs.size();
    }

    static constexpr qint64 Marker = 0x414557;
    Ostrane::Platform::GlobalInputBackend* Sender = nullptr;

    bool Suspended = false;
    int Suspends = 0;
    int Resumes = 0;
};

ActionDefinition Action(const QString& name, quint32 modifiers, quint32 key, bool enabled = true)
{
    ActionDefinition action;
    action.Id = ActionDefinition::NewCustomId();
    action.Name = name;
    action.Script = u"Tamrix.screenShot('Pin');"_qs;
    action.HotKeyModifiers = modifiers;
    action.HotKeyVirtualKey = key;
    action.Enabled = enabled;
    return action;
}

QString Text(QWidget* root, const QString& name)
{
    auto* widget = root->findChild<QWidget*>(name);
    if (auto* block = qobject_cast<TextBlock*>(widget))
        return block->isVisibleTo(root) ? block->text() : QString();
    if (auto* button = qobject_cast<StyledButton*>(widget)) {
        if (auto* label = qobject_cast<TextBlock*>(button->Content()))
            return label->text();
    }
    return {};
}

bool Activate(QWidget& window)
{
    return RunXdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(window.winId())});
}

constexpr int Ctrl = 162;
constexpr int Alt = 164;
constexpr int KeyA = 65;
constexpr int Escape = 27;
constexpr int F5 = 116;

} // namespace

class tst_ActionEditorWindowRecording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void takenHotkeyIsRefusedInTheDangerColour();
    void hotkeyOfADisabledActionIsAccepted();
    void escapeFirstChangesNothing();
    void plainLetterIsRefusedAndF5Accepted();
    void prefixKeyUnticksItsOwnModifier();
    void closingStopsTheRecordingAndResumes();

private:
    void Open(const QList<ActionDefinition>& others);
    void StartHotKeyRecording();

    std::shared_ptr<CountingShell> m_shell;
    std::unique_ptr<ActionEditorWindow> m_editor;
};

void tst_ActionEditorWindowRecording::init()
{
    m_shell = std::make_shared<CountingShell>();
}

void tst_ActionEditorWindowRecording::cleanup()
{
    m_editor.reset();
    QCOMPARE(m_shell->Suspended, false);
    QCOMPARE(m_shell->Suspends, m_shell->Resumes);
}

void tst_ActionEditorWindowRecording::Open(const QList<ActionDefinition>& others)
{
    const ActionDefinition edited = Action(u"我的"_qs, CtrlShift, 'K');
    QList<ActionDefinition> list = others;
    list.append(edited);
    m_editor = std::make_unique<ActionEditorWindow>(edited, list, Shortcuts(), m_shell);
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    QVERIFY(Activate(*m_editor));
    QTRY_VERIFY_WITH_TIMEOUT(m_editor->isActiveWindow(), WindowReadyMs);
}

void tst_ActionEditorWindowRecording::StartHotKeyRecording()
{
    QWidget* display = m_editor->findChild<QWidget*>(u"HotKeyDisplayBorder"_qs);
    QTest::mouseClick(display, Qt::LeftButton);
    QVERIFY(m_editor->IsRecordingHotKey());
    QCOMPARE(Text(m_editor.get(), u"TxtHotKey"_qs), u"请按下快捷键…"_qs);
    QCOMPARE(Text(m_editor.get(), u"TxtHotKeyTip"_qs), u"请按下快捷键（Esc 取消）。"_qs);
    QVERIFY(m_shell->Suspended);
}

void tst_ActionEditorWindowRecording::takenHotkeyIsRefusedInTheDangerColour()
{
    Open({Action(u"区域截图"_qs, CtrlAlt, 'A')});
    StartHotKeyRecording();
    QVERIFY(m_shell->Send({Ctrl, Alt, KeyA, -KeyA, -Alt, -Ctrl}));
    QTRY_COMPARE_WITH_TIMEOUT(Text(m_editor.get(), u"TxtHotKeyTip"_qs),
                              u"Ctrl + Alt + A 已被全局动作「区域截图」占用，请重新录制。"_qs, WaitMs);
    QVERIFY(m_editor->findChild<TextBlock*>(u"TxtHotKeyTip"_qs)->property("danger").toBool());
    QVERIFY(!m_editor->IsRecordingHotKey());
    QCOMPARE(m_editor->HotKeyModifiers(), CtrlShift);
    QCOMPARE(m_editor->HotKeyVirtualKey(), quint32('K'));
    QCOMPARE(Text(m_editor.get(), u"TxtHotKey"_qs), u"Ctrl + Shift + K"_qs);
    QVERIFY(!m_shell->Suspended);
}

void tst_ActionEditorWindowRecording::hotkeyOfADisabledActionIsAccepted()
{
    Open({Action(u"区域截图"_qs, CtrlAlt, 'A', false)});
    StartHotKeyRecording();
    QVERIFY(m_shell->Send({Ctrl, Alt, KeyA, -KeyA, -Alt, -Ctrl}));
    QTRY_COMPARE_WITH_TIMEOUT(Text(m_editor.get(), u"TxtHotKeyTip"_qs), u"快捷键录制成功。"_qs, WaitMs);
    QCOMPARE(m_editor->HotKeyModifiers(), CtrlAlt);
    QCOMPARE(m_editor->HotKeyVirtualKey(), quint32('A'));
    QCOMPARE(Text(m_editor.get(), u"TxtHotKey"_qs), u"Ctrl + Alt + A"_qs);
    QVERIFY(!m_shell->Suspended);
}

void tst_ActionEditorWindowRecording::escapeFirstChangesNothing()
{
    Open({});
    StartHotKeyRecording();
    QVERIFY(m_shell->Send({Escape, -Escape}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_editor->IsRecordingHotKey(), WaitMs);
    QCOMPARE(Text(m_editor.get(), u"TxtHotKeyTip"_qs), QString());
    QCOMPARE(Text(m_editor.get(), u"TxtHotKey"_qs), u"Ctrl + Shift + K"_qs);
    // The key reached nothing: the dialog is still open.
    QVERIFY(m_editor->isVisible());
}

void tst_ActionEditorWindowRecording::plainLetterIsRefusedAndF5Accepted()
{
    Open({});
    StartHotKeyRecording();
    QVERIFY(m_shell->Send({KeyA, -KeyA}));
    QTRY_COMPARE_WITH_TIMEOUT(Text(m_editor.get(), u"TxtHotKeyTip"_qs),
                              u"全局热键需包含辅助键或使用 F1–F12 功能键。"_qs, WaitMs);
    QVERIFY(m_editor->IsRecordingHotKey());
    QVERIFY(m_shell->Send({F5, -F5}));
    QTRY_COMPARE_WITH_TIMEOUT(Text(m_editor.get(), u"TxtHotKeyTip"_qs), u"快捷键录制成功。"_qs, WaitMs);
    QCOMPARE(m_editor->HotKeyModifiers(), 0u);
    QCOMPARE(m_editor->HotKeyVirtualKey(), 116u);
    QCOMPARE(Text(m_editor.get(), u"TxtHotKey"_qs), u"F5"_qs);
}

void tst_ActionEditorWindowRecording::prefixKeyUnticksItsOwnModifier()
{
    Open({});
    auto* popup = m_editor->MousePopup();
    m_editor->findChild<QAbstractButton*>(u"BtnMouseBinding"_qs)->click();
    QTRY_VERIFY(popup->IsOpen());
    auto* ctrl = popup->Content()->findChild<QCheckBox*>(u"ChkMouseCtrl"_qs);
    ctrl->setChecked(true);
    m_editor->OnMousePrefixClick();
    QVERIFY(m_editor->IsRecordingPrefix());
    QVERIFY(m_shell->Suspended);
    QCOMPARE(Text(popup->Content(), u"BtnMousePrefix"_qs), u"取消录制"_qs);
    QVERIFY(m_shell->Send({Ctrl, -Ctrl}));
    QTRY_VERIFY_WITH_TIMEOUT(!m_editor->IsRecordingPrefix(), WaitMs);
    QCOMPARE(Text(popup->Content(), u"TxtMousePrefixTip"_qs), u"已录制 左 Ctrl。"_qs);
    QVERIFY(!ctrl->isChecked());
    QCOMPARE(m_editor->PrefixKey().VirtualKey, 162u);
    QVERIFY(!m_shell->Suspended);
    popup->Close();
}

void tst_ActionEditorWindowRecording::closingStopsTheRecordingAndResumes()
{
    Open({});
    StartHotKeyRecording();
    m_editor->reject();
    QVERIFY(!m_editor->IsRecordingHotKey());
    QVERIFY(!m_shell->Suspended);
    QVERIFY(!m_editor->Result());
    QCOMPARE(m_editor->HotKeyVirtualKey(), quint32('K'));
}

QTEST_MAIN(tst_ActionEditorWindowRecording)
#include "tst_ActionEditorWindowRecording.moc"
