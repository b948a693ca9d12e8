// The prompt preset dialog offscreen: its look for a new and an edited
// preset, the save through its button (trimmed, Id and IsDefault kept), the
// refused blank name, and its keys.

#include "windows/ai/AiPromptPresetEditWindow.h"

#include "controls/StyledButton.h"
#include "controls/TextBlock.h"
#include "windows/ai/AiEditorFields.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using Ostrane::Controls::StyledButton;
using Ostrane::Controls::TextBlock;
using Ostrane::Core::AiPromptPreset;
using Ostrane::Windows::AiEditorFields;
using Ostrane::Windows::AiPromptPresetEditWindow;

namespace {

template<class T> T* Child(const QWidget& root, const char* name)
{
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        qFatal("no child %s", name);
    return child;
}

void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

AiPromptPreset Preset()
{
    AiPromptPreset preset;
    preset.Id = u"default-prompt"_qs;
    preset.Name = u"翻译"_qs;
    preset.Content = u"请翻译"_qs;
    preset.IsDefault = true;
    return preset;
}

struct Shown
{
    QWidget Owner;
    std::unique_ptr<AiPromptPresetEditWindow> Window;

    explicit Shown(const std::optional<AiPromptPreset>& preset)
    {
        Owner.resize(800, 700);
        Owner.show();
        Window = std::make_unique<AiPromptPresetEditWindow>(preset, &Owner);
        Window->show();
        QApplication::setActiveWindow(Window.get());
    }
};

} // namespace

class tst_AiPromptPresetEditWindow : public QObject
{
    Q_OBJECT

private slots:
    void looksAsLaidOut_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("new") << true << u"添加提示词"_qs << u"新提示词"_qs;
        QTest::newRow("edited") << false << u"编辑提示词 - 翻译"_qs << u"翻译"_qs;
    }

    void looksAsLaidOut()
    {
        QFETCH(bool, isNew);
        QFETCH(QString, title);
        QFETCH(QString, name);
        Shown shown(isNew ? std::nullopt : std::optional(Preset()));
        AiPromptPresetEditWindow& window = *shown.Window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), u"编辑提示词 - Tamrix"_qs);
        QCOMPARE(Child<TextBlock>(window, "TxtWindowTitle")->text(), title);
        QCOMPARE(window.width(), 520);
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.frameGeometry().center(), shown.Owner.frameGeometry().center());
        QStringList texts;
        for (const TextBlock* block : window.findChildren<TextBlock*>())
            texts << block->text();
        QVERIFY(texts.contains(u"技能命令名"_qs));
        QVERIFY(texts.contains(u"@ 唤起后填入该提示词"_qs));
        QVERIFY(texts.contains(u"提示词内容"_qs));
        auto* nameBox = Child<QLineEdit>(window, "TxtName");
        QCOMPARE(nameBox->text(), name);
        QCOMPARE(nameBox->placeholderText(), u"例如：翻译 / 代码解读 / 表格提取"_qs);
        QCOMPARE(nameBox->accessibleName(), u"技能命令名"_qs);
        auto* content = Child<QPlainTextEdit>(window, "TxtContent");
        QCOMPARE(content->placeholderText(),
                 u"例如：请将图中文字翻译为中文，保留原文排版结构，使用 Markdown 输出。"_qs);
        QCOMPARE(content->accessibleName(), u"提示词内容"_qs);
        QCOMPARE(content->minimumHeight(), 150);
        QCOMPARE(content->maximumHeight(), 260);
        QCOMPARE(AiEditorFields::ButtonText(Child<StyledButton>(window, "BtnSave")), u"保存"_qs);
        QCOMPARE(AiEditorFields::ButtonText(Child<StyledButton>(window, "BtnCancel")), u"取消"_qs);
        QCOMPARE(window.ResultPreset().Id.size(), isNew ? 32 : 14);
    }

    void saveTrimsAndKeepsIdentity()
    {
        Shown shown(Preset());
        AiPromptPresetEditWindow& window = *shown.Window;
        Child<QLineEdit>(window, "TxtName")->setText(u"  代码 解读 "_qs);
        auto* content = Child<QPlainTextEdit>(window, "TxtContent");
        content->setPlainText(u"\n  第一行\n第二行  \n\n"_qs);
        QSignalSpy closed(&window, &QDialog::finished);
        Click(Child<StyledButton>(window, "BtnSave"));
        QCOMPARE(closed.size(), 1);
        QVERIFY(window.IsSaved());
        QCOMPARE(window.ResultPreset().Name, u"代码 解读"_qs);
        QCOMPARE(window.ResultPreset().Content, u"第一行\n第二行"_qs);
        QCOMPARE(window.ResultPreset().Id, u"default-prompt"_qs);
        QVERIFY(window.ResultPreset().IsDefault);
    }

    void emptyContentIsSaved()
    {
        Shown shown(std::nullopt);
        AiPromptPresetEditWindow& window = *shown.Window;
        Click(Child<StyledButton>(window, "BtnSave"));
        QVERIFY(window.IsSaved());
        QCOMPARE(window.ResultPreset().Content, u""_qs);
        QVERIFY(!window.ResultPreset().Content.isNull());
        QVERIFY(!window.ResultPreset().IsDefault);
    }

    void blankNameOnlyFocusesTheName()
    {
        Shown shown(Preset());
        AiPromptPresetEditWindow& window = *shown.Window;
        auto* name = Child<QLineEdit>(window, "TxtName");
        auto* content = Child<QPlainTextEdit>(window, "TxtContent");
        name->setText(u"   "_qs);
        content->setPlainText(u"新内容"_qs);
        content->setFocus();
        QSignalSpy closed(&window, &QDialog::finished);
        Click(Child<StyledButton>(window, "BtnSave"));
        QCOMPARE(closed.size(), 0);
        QVERIFY(window.isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QVERIFY(!window.IsSaved());
        QCOMPARE(window.ResultPreset().Name, u"翻译"_qs);
        QCOMPARE(window.ResultPreset().Content, u"请翻译"_qs);
        // Closed afterwards, the caller still gets nothing.
        Click(Child<StyledButton>(window, "BtnClose"));
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window.IsSaved());
    }

    void keys()
    {
        Shown shown(Preset());
        AiPromptPresetEditWindow& window = *shown.Window;
        auto* content = Child<QPlainTextEdit>(window, "TxtContent");
        content->setFocus();
        content->moveCursor(QTextCursor::End);
        QSignalSpy closed(&window, &QDialog::finished);
        // Enter breaks the line; Ctrl+Enter saves nothing here.
        QTest::keyClick(content, Qt::Key_Return);
        QTest::keyClick(content, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(content, u"x"_qs);
        QCOMPARE(closed.size(), 0);
        QVERIFY(content->toPlainText().startsWith(u"请翻译\n"_qs));
        QVERIFY(content->toPlainText().endsWith(u"x"_qs));
        QTest::keyClick(content, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window.IsSaved());
    }
};

QTEST_MAIN(tst_AiPromptPresetEditWindow)
#include "tst_AiPromptPresetEditWindow.moc"
