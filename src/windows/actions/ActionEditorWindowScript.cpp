#include "windows/actions/ActionEditorWindow.h"

#include "base/logging/AppLogger.h"
#include "base/util/FlagGuard.h"
#include "core/actions/ActionsStore.h"
#include "core/scripting/ScriptExecutor.h"
#include "platform/clipboard/ClipboardService.h"
#include "windows/actions/ActionEditorWidgets.h"
#include "windows/actions/ActionScriptBox.h"

#include <QHash>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

namespace Ostrane::Windows {

using namespace ActionEditorWidgets;
using Controls::StyledButton;
using Controls::TextBlock;
using Core::ActionStepCatalog;
using Core::ActionStepChoice;
using Core::FlagGuard;
using Core::Scripting::ActionContentKind;
using Core::Scripting::ScriptCommand;
using Core::Scripting::ScriptExecutor;

namespace {

QFont ScriptFont()
{
    QFont mono;
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Cascadia Code"), QStringLiteral("monospace")});
    mono.setPixelSize(13);
    return mono;
}

const QString MixedTip = QStringLiteral("独立动作不能与内容模块混用。");

bool IsStickerToggle(const QString& method)
{
    return method == QStringLiteral("toggleallstickers") || method == QStringLiteral("destroyallpin") ||
           method == QStringLiteral("restorelaststicker");
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Whether the caret at offset caret of a line lies in a comment or inside
// an open quote.
bool TypesPlainAt(const QString& line)
{
    QChar quote;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'/' && i + 1 < line.size() && line[i + 1] == u'/')
            return true;
    }
    return !quote.isNull();
}

} // namespace

const QString& ActionEditorWindow::HelpExampleScript()
{
    static const QString script =
        QStringList{
            QStringLiteral("Tamrix.captureImage('原图');"),
            QStringLiteral("Tamrix.translateResult('Text', '原图', '译文');"),
            QStringLiteral("Tamrix.recognizeResult('原图', '识别文字');"),
            QStringLiteral("Tamrix.copyResult('原图');"),
            QStringLiteral("Tamrix.copyResult('译文');"),
            QStringLiteral("Tamrix.showResult('识别文字');"),
        }
            .join(u'\n');
    return script;
}

QString ActionEditorWindow::CommandLine(const QString& script)
{
    // Single quotes keep a POSIX shell from expanding anything inside; a
    // quote itself closes, escapes and reopens.
    QString quoted = script.trimmed();
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return QStringLiteral("tamrix -r '") + quoted + QStringLiteral("'");
}

QWidget* ActionEditorWindow::BuildScriptPanel()
{
    m_scriptPanel = new QWidget;
    m_scriptPanel->setObjectName(QStringLiteral("AdvancedScriptPanel"));
    auto* layout = new QVBoxLayout(m_scriptPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(AiEditorFields::Label(QStringLiteral("脚本指令")));

    m_txtScript = new ActionScriptBox;
    m_txtScript->setObjectName(QStringLiteral("TxtScript"));
    m_txtScript->setFont(ScriptFont());
    m_txtScript->setMinimumHeight(120);
    m_txtScript->setMaximumHeight(220);
    m_txtScript->installEventFilter(this);
    connect(m_txtScript, &QPlainTextEdit::textChanged, this, &ActionEditorWindow::OnScriptTextChanged);
    layout->addWidget(m_txtScript);

    m_txtInsertHint = NamedHint(QStringLiteral("TxtScriptInsertHint"),
                                QStringLiteral("输入 @ 选择操作；处理或输出时，可继续选择前面的结果。"));
    layout->addWidget(m_txtInsertHint);

    auto* preview = new Controls::ContinuousBorder;
    preview->setObjectName(QStringLiteral("CommandPreviewBorder"));
    preview->setCursor(Qt::PointingHandCursor);
    preview->setToolTip(QStringLiteral("点击复制完整命令行"));
    m_txtPreview = new TextBlock;
    m_txtPreview->setObjectName(QStringLiteral("TxtCommandPreview"));
    m_txtPreview->setTextFormat(Qt::PlainText);
    m_txtPreview->SetFontSize(12);
    m_txtPreview->SetForegroundResource(QStringLiteral("OztAccentBrush"));
    m_txtPreview->SetCharacterEllipsis(true);
    m_txtPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    preview->SetChild(m_txtPreview);
    preview->installEventFilter(this);
    m_previewBorder = preview;
    layout->addWidget(preview);

    m_helpBorder = new QWidget;
    m_helpBorder->setObjectName(QStringLiteral("ScriptHelpBorder"));
    auto* helpRow = new QHBoxLayout(m_helpBorder);
    helpRow->setContentsMargins(0, 0, 0, 0);
    m_btnHelp = AiEditorFields::Button(QStringLiteral("BtnScriptHelp"), QStringLiteral("格式说明"),
                                       QStringLiteral("secondary"));
    connect(m_btnHelp, &QAbstractButton::clicked, this, &ActionEditorWindow::OnHelpToggle);
    helpRow->addWidget(m_btnHelp);
    helpRow->addStretch(1);
    layout->addWidget(m_helpBorder);
    // The help below the button is built when it is first opened.
    return m_scriptPanel;
}

QWidget* ActionEditorWindow::BuildHelpContent()
{
    m_helpContent = new QWidget;
    m_helpContent->setObjectName(QStringLiteral("ScriptHelpContent"));
    auto* help = new QVBoxLayout(m_helpContent);
    help->setContentsMargins(0, 0, 0, 0);
    help->setSpacing(4);
    help->addWidget(
        AiEditorFields::Hint(QStringLiteral("一行一个操作。可以先用步骤编辑选好操作，再切到这里查看对应指令。")));
    help->addWidget(
        AiEditorFields::Hint(QStringLiteral("示例：保存原图、译文和识别文字，分别选择输出。名称必须先产生再引用。")));
    auto* example = new TextBlock(HelpExampleScript());
    example->setObjectName(QStringLiteral("TxtScriptHelpExample"));
    example->setTextFormat(Qt::PlainText);
    example->setFont(ScriptFont());
    example->setTextInteractionFlags(Qt::TextSelectableByMouse);
    help->addWidget(example);
    help->addWidget(AiEditorFields::Hint(QStringLiteral(
        "获取：captureImage('结果名')；readClipboard('Image/Text', '结果名')。处理：recognizeResult('输入名', "
        "'结果名')；translateResult('Text/Image', '输入名', '结果名')；mattingResult('Default/General/Portrait', "
        "'输入名', '结果名')。")));
    help->addWidget(AiEditorFields::Hint(QStringLiteral(
        "输出：copyResult、pinResult、saveResult、showResult('输入名')，可放在任何位置。多次复制按顺序覆盖。AI："
        "visionResult('Default/Prompt', '图片名')，回复暂不能引用。// "
        "开头是备注；一行一个调用，不支持通用 JavaScript。录屏使用独立动作。")));
    return m_helpContent;
}

void ActionEditorWindow::OnScriptTextChanged()
{
    CloseInsertMenu();
    RefreshCommandPreview();
    if (!m_loading)
        RefreshMouseCapabilities(std::nullopt);
}

void ActionEditorWindow::RefreshCommandPreview()
{
    if (!m_txtPreview)
        return;
    QString shown = CommandLine(m_txtScript->toPlainText());
    shown.replace(u'\r', u' ').replace(u'\n', u' ');
    m_txtPreview->setText(shown);
}

void ActionEditorWindow::OnCommandPreviewClick()
{
    const QString line = CommandLine(m_txtScript->toPlainText());
    try {
        Core::ClipboardService::SetText(line);
    } catch (const std::exception& error) {
        Core::AppLogger::Warn(QStringLiteral("ActionEditorWindow.OnCommandPreviewClick 复制失败: ") +
                              QString::fromUtf8(error.what()));
        return;
    }
    m_txtPreview->setText(QStringLiteral("已复制：") + line);
    const int generation = ++m_previewGeneration;
    QTimer::singleShot(1200, this, [this, generation] {
        if (generation == m_previewGeneration)
            RefreshCommandPreview();
    });
}

void ActionEditorWindow::OnHelpToggle()
{
    const bool show = m_helpContent == nullptr || m_helpContent->isHidden();
    if (m_helpContent == nullptr) {
        m_scriptPanel->layout()->addWidget(BuildHelpContent());
        Controls::StyleClasses::RestyleDescendants(m_helpContent);
    }
    m_helpContent->setVisible(show);
    SetButtonText(m_btnHelp, show ? QStringLiteral("收起说明") : QStringLiteral("格式说明"));
    FitForm();
}

bool ActionEditorWindow::HandleAtTyped()
{
    if (m_txtScript->isReadOnly() || !m_scriptPanel->isVisibleTo(this) || m_recordingHotKey)
        return false;
    const QString text = m_txtScript->toPlainText();
    const QTextCursor cursor = m_txtScript->textCursor();
    const int caret = std::clamp(cursor.position(), 0, static_cast<int>(text.size()));
    int start = std::clamp(cursor.selectionStart(), 0, static_cast<int>(text.size()));
    int end = std::clamp(cursor.selectionEnd(), 0, static_cast<int>(text.size()));
    const bool hasSelection = start != end;
    int lineStart = caret;
    while (lineStart > 0 && !IsLineBreak(text[lineStart - 1]))
        --lineStart;
    const QString beforeCaret = text.mid(lineStart, caret - lineStart);
    if (TypesPlainAt(beforeCaret))
        return false;
    if (!hasSelection) {
        start = end = caret;
        QList<ScriptCommand> commands;
        QString error;
        if (!beforeCaret.trimmed().isEmpty() && !ScriptExecutor::TryParse(beforeCaret, commands, error, false))
            start = end = lineStart;
    }
    CloseInsertMenu();
    m_savedContextPolicy = m_txtScript->contextMenuPolicy();
    m_txtScript->setContextMenuPolicy(Qt::NoContextMenu);
    QMenu* menu = BuildInsertMenu(text, start, end);
    m_insertMenu = menu;
    connect(menu, &QMenu::aboutToHide, this, [this, menu] {
        if (m_insertMenu != menu)
            return;
        if (m_savedContextPolicy)
            m_txtScript->setContextMenuPolicy(*std::exchange(m_savedContextPolicy, std::nullopt));
        m_insertMenu.clear();
        menu->deleteLater();
    });
    const QRect caretRect = m_txtScript->cursorRect();
    menu->popup(m_txtScript->viewport()->mapToGlobal(caretRect.bottomLeft()));
    return true;
}

void ActionEditorWindow::CloseInsertMenu()
{
    if (QMenu* menu = m_insertMenu)
        menu->close();
}

QMenu* ActionEditorWindow::BuildInsertMenu(const QString& text, int start, int end)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ScriptInsertMenu"));
    menu->setToolTipsVisible(true);

    // The results the text before the caret already names.
    QList<Core::ActionResultReference> references;
    {
        QList<ScriptCommand> commands;
        QString error;
        if (ScriptExecutor::TryParse(text.left(start), commands, error, true)) {
            QHash<QString, ActionContentKind> kinds;
            for (int i = 0; i < commands.size(); ++i) {
                const ScriptCommand& command = commands[i];
                const std::optional<QString> input = command.InputName();
                const ActionContentKind inputKind =
                    input ? kinds.value(*input, ActionContentKind::None) : ActionContentKind::None;
                const ActionContentKind kind = ScriptExecutor::ContentAfter(command, inputKind);
                if (const std::optional<QString> result = command.ResultName()) {
                    kinds.insert(*result, kind);
                    references.append({*result, kind, i});
                }
            }
        }
    }

    // The rest of the script: its names stay unique and its kind of
    // commands decides what may join it.
    QString rest = text.left(start) + text.mid(end);
    rest.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QList<ActionStepChoice> restSteps;
    bool standaloneInRest = false;
    bool workflowInRest = false;
    for (const QString& line : rest.split(u'\n')) {
        QList<ScriptCommand> commands;
        QString error;
        if (line.trimmed().isEmpty() || !ScriptExecutor::TryParse(line, commands, error, false))
            continue;
        for (const ScriptCommand& command : commands) {
            if (command.UsesWorkflow())
                workflowInRest = true;
            else if (!IsStickerToggle(command.Method()))
                standaloneInRest = true;
            if (const std::optional<QString> result = command.ResultName()) {
                ActionStepChoice named;
                named.ResultName = *result;
                restSteps.append(named);
            }
        }
    }

    const auto insertAction = [this, menu, text, start, end](QAction* action, const QString& command) {
        connect(action, &QAction::triggered, this,
                [this, text, start, end, command] { InsertCommand(text, start, end, command); });
        Q_UNUSED(menu);
    };

    for (const Core::ActionStepOperation& operation : ActionStepCatalog::Modules()) {
        const bool single = operation.Options.size() == 1;
        QMenu* parent = single ? menu : menu->addMenu(operation.Name);
        parent->setToolTipsVisible(true);
        for (const Core::ActionStepOption& option : operation.Options) {
            const ActionStepChoice step = ActionStepCatalog::Create(operation, option, restSteps, 0, std::nullopt);
            const ScriptCommand command = ActionStepCatalog::Command(option);
            const QString caption = single ? operation.Name : option.Label;
            if (command.NeedsInput()) {
                const QList<Core::ActionResultReference> inputs = ActionStepCatalog::InputsFor(option, references);
                QMenu* sub = parent->addMenu(caption);
                sub->setToolTipsVisible(true);
                sub->menuAction()->setEnabled(!inputs.isEmpty() && !standaloneInRest);
                sub->menuAction()->setToolTip(standaloneInRest ? MixedTip
                                              : !inputs.isEmpty()
                                                  ? option.Description
                                                  : QStringLiteral("请先在前面获取兼容内容，并填写结果名。"));
                for (const Core::ActionResultReference& reference : inputs) {
                    ActionStepChoice withInput = step;
                    withInput.InputName = reference.Name;
                    QAction* entry = sub->addAction(reference.Label());
                    insertAction(entry, ActionStepCatalog::BuildCall(withInput));
                }
            } else {
                QAction* entry = parent->addAction(caption);
                entry->setToolTip(option.Description);
                if (standaloneInRest && command.UsesWorkflow()) {
                    entry->setEnabled(false);
                    entry->setToolTip(MixedTip);
                }
                insertAction(entry, ActionStepCatalog::BuildCall(step));
            }
        }
    }

    menu->addSeparator();
    QMenu* standalone = menu->addMenu(QStringLiteral("独立动作"));
    standalone->setToolTipsVisible(true);
    standalone->menuAction()->setToolTip(
        QStringLiteral("截图、录屏等预设指令；不能与内容模块混用。复用截图结果请使用上面的模块。"));
    standalone->menuAction()->setEnabled(!workflowInRest);
    for (const Core::ActionPresetGroup& group : Core::ActionsStore::Groups()) {
        QMenu* groupMenu = standalone->addMenu(group.Name);
        groupMenu->setToolTipsVisible(true);
        for (const Core::ActionPreset& preset : group.Presets) {
            QAction* entry = groupMenu->addAction(preset.Name);
            entry->setToolTip(QStringLiteral("插入独立预设指令"));
            insertAction(entry, preset.Script);
        }
    }
    return menu;
}

void ActionEditorWindow::InsertCommand(const QString& builtFor, int start, int end, const QString& command)
{
    const QString text = m_txtScript->toPlainText();
    CloseInsertMenu();
    if (text != builtFor || m_txtScript->isReadOnly())
        return;
    const QString before = text.left(start);
    const QString after = text.mid(end);
    const QString lastLine = before.mid(before.lastIndexOf(u'\n') + 1);
    const bool needsPrefix = !before.isEmpty() && !IsLineBreak(before.back()) && !lastLine.trimmed().isEmpty();
    const bool needsSuffix = !after.isEmpty() && !IsLineBreak(after.front());
    const QString inserted =
        (needsPrefix ? QStringLiteral("\n") : QString()) + command + (needsSuffix ? QStringLiteral("\n") : QString());
    m_txtScript->setFocus();
    QTextCursor cursor = m_txtScript->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    cursor.setPosition(start + static_cast<int>(inserted.size()));
    m_txtScript->setTextCursor(cursor);
}

} // namespace Ostrane::Windows
