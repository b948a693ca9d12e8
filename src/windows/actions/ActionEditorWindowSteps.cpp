#include "windows/actions/ActionEditorWindow.h"

#include "base/util/FlagGuard.h"
#include "controls/ListReorderBehavior.h"
#include "controls/StyledPath.h"
#include "core/scripting/ScriptExecutor.h"
#include "core/toolbar/ToolbarRegistry.h"
#include "windows/actions/ActionEditorWidgets.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>

namespace Ostrane::Windows {

using namespace ActionEditorWidgets;
using Controls::StyleClasses;
using Controls::StyledButton;
using Controls::StyledPath;
using Controls::TextBlock;
using Core::ActionStepCatalog;
using Core::ActionStepChoice;
using Core::FlagGuard;

namespace {

const QString ExpandedChevron = QStringLiteral("M0,2 L4,6 L8,2");
const QString CollapsedChevron = QStringLiteral("M2,0 L6,4 L2,8");
const QString TrashIcon =
    QStringLiteral("M 4 7 H 20 M 10 7 V 4 H 14 V 7 M 6.5 7 L 7.7 20 H 16.3 L 17.5 7 M 10 11 V 16 M 14 11 V 16");
const QString CopyIcon = QStringLiteral("M 4 11.5 A 1.5 1.5 0 0 1 5.5 10 H 12.5 A 1.5 1.5 0 0 1 14 11.5 V 18.5 A 1.5 "
                                        "1.5 0 0 1 12.5 20 H 5.5 A 1.5 1.5 0 0 1 4 18.5 Z M 10 7.5 A 1.5 1.5 0 0 1 "
                                        "11.5 6 H 18.5 A 1.5 1.5 0 0 1 20 7.5 V 14.5 A 1.5 1.5 0 0 1 18.5 16 H 16");
const QString PictureIcon = QStringLiteral("M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 "
                                           "2-.9 2-2zM8.5 13.5l2.5 3.01L14.5 12l4.5 6H5l3.5-4.5z");
constexpr int DragEdge = 6;
constexpr int OptionRole = Qt::UserRole + 2;

struct Example
{
    const char* Tag;
    QString Name;
    QString Script;
};

const QList<Example>& Examples()
{
    static const QList<Example> examples{
        {"copy-pin", QStringLiteral("截图复制并贴图"),
         QStringLiteral("Tamrix.captureImage('原图');\nTamrix.copyResult('原图');\nTamrix.pinResult('原图');")},
        {"hide-shot", QStringLiteral("切换贴图显示后截图"),
         QStringLiteral("Tamrix.toggleAllStickers();\nTamrix.captureImage('原图');\nTamrix.copyResult('原图');")},
        {"translate", QStringLiteral("截图翻译并复制译文"),
         QStringLiteral("Tamrix.captureImage('原图');\nTamrix.translateResult('Text', '原图', "
                        "'译文');\nTamrix.copyResult('译文');")},
        {"ocr-translate", QStringLiteral("识别后翻译并复制"),
         QStringLiteral(
             "Tamrix.captureImage('原图');\nTamrix.recognizeResult('原图', "
             "'识别文字');\nTamrix.translateResult('Text', '识别文字', '译文');\nTamrix.copyResult('译文');")},
        {"matting", QStringLiteral("截图抠图并贴图"),
         QStringLiteral("Tamrix.captureImage('原图');\nTamrix.mattingResult('Default', '原图', "
                        "'抠图结果');\nTamrix.pinResult('抠图结果');")},
        {"branch", QStringLiteral("截图、翻译与 OCR 分别输出"), ActionEditorWindow::HelpExampleScript()},
    };
    return examples;
}

QString IconButtonId(const ActionStepChoice& step)
{
    const QString& name = step.Operation.Name;
    if (name == QStringLiteral("抠图"))
        return QStringLiteral("matting");
    if (name == QStringLiteral("贴图") || name == QStringLiteral("贴图管理"))
        return QStringLiteral("sticker");
    if (name == QStringLiteral("翻译"))
        return QStringLiteral("translate");
    if (name == QStringLiteral("识别文字"))
        return QStringLiteral("ocr");
    if (name == QStringLiteral("AI 识图"))
        return QStringLiteral("aivision");
    if (name == QStringLiteral("输出结果")) {
        const QString method = ActionStepCatalog::Command(step.Option).Method();
        if (method == QStringLiteral("pinresult"))
            return QStringLiteral("sticker");
        if (method == QStringLiteral("saveresult"))
            return QStringLiteral("saveas");
        if (method == QStringLiteral("showresult"))
            return QStringLiteral("ocr");
    }
    return {};
}

StyledPath* StrokeIcon(const QString& geometry, double box, double size)
{
    auto* path = new StyledPath;
    StyleClasses::Set(path, QStringLiteral("actionModuleStroke"));
    path->SetData(geometry);
    path->SetStrokeResource(QStringLiteral("OztIconBrush"));
    path->SetStrokeThickness(1.4);
    path->SetLineCap(Qt::RoundCap);
    path->SetBoxSize(box, box);
    path->SetStretch(StyledPath::Stretch::Uniform);
    path->setFixedSize(qRound(size), qRound(size));
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    return path;
}

StyledPath* ModuleIcon(const ActionStepChoice& step)
{
    const QString id = IconButtonId(step);
    if (const Core::ToolbarButtonInfo* button = id.isEmpty() ? nullptr : Core::ToolbarRegistry::Find(id)) {
        const double size = 14 * button->IconScale;
        if (!button->FilledIcon)
            return StrokeIcon(button->Icon, 24, size);
        auto* path = new StyledPath;
        StyleClasses::Set(path, QStringLiteral("oztIcon"));
        path->SetData(button->Icon);
        path->SetFillResource(QStringLiteral("OztIconBrush"));
        path->SetBoxSize(24, 24);
        path->SetStretch(StyledPath::Stretch::Uniform);
        path->setFixedSize(qRound(size), qRound(size));
        path->setAttribute(Qt::WA_TransparentForMouseEvents);
        return path;
    }
    if (step.Operation.Name == QStringLiteral("输出结果"))
        return StrokeIcon(CopyIcon, 24, 14);
    auto* path = new StyledPath;
    StyleClasses::Set(path, QStringLiteral("oztIcon"));
    path->SetData(PictureIcon);
    path->SetFillResource(QStringLiteral("OztIconBrush"));
    path->SetBoxSize(24, 24);
    path->SetStretch(StyledPath::Stretch::Uniform);
    path->setFixedSize(14, 14);
    path->setAttribute(Qt::WA_TransparentForMouseEvents);
    return path;
}

StyledButton* IconButton(const QString& name, StyledPath* icon, const QString& tip)
{
    auto* button = new StyledButton;
    button->setObjectName(name);
    StyleClasses::Set(button, QStringLiteral("oztIconBtn"));
    StyleClasses::Set(button, QStringLiteral("actionModuleButton"));
    button->SetContent(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(26, 26);
    return button;
}

// Removes a widget that may be running one of its own handlers.
void Retire(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace

QWidget* ActionEditorWindow::BuildStepPanel()
{
    m_stepPanel = new QWidget;
    m_stepPanel->setObjectName(QStringLiteral("StepEditorPanel"));
    auto* layout = new QVBoxLayout(m_stepPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(AiEditorFields::Hint(QStringLiteral("拖动调整顺序，点击模块展开或收起参数。")));
    m_stepList = new QWidget;
    m_stepList->setObjectName(QStringLiteral("StepListPanel"));
    m_stepRows = new QVBoxLayout(m_stepList);
    m_stepRows->setContentsMargins(0, 0, 0, 0);
    m_stepRows->setSpacing(6);
    layout->addWidget(m_stepList);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_btnAddStep = AiEditorFields::Button(QStringLiteral("BtnAddStep"), QStringLiteral("添加模块"));
    connect(m_btnAddStep, &QAbstractButton::clicked, this,
            [this] { AddStepMenu()->popup(m_btnAddStep->mapToGlobal(QPoint(0, m_btnAddStep->height()))); });
    buttons->addWidget(m_btnAddStep);
    StyledButton* examples =
        AiEditorFields::Button(QStringLiteral("BtnExamples"), QStringLiteral("使用示例"), QStringLiteral("secondary"));
    // Built when first opened: a menu never shown is a window that every
    // offscreen drawing of the dialog would lay out all the same.
    connect(examples, &QAbstractButton::clicked, this, [this, examples, exampleMenu = QPointer<QMenu>()]() mutable {
        if (!exampleMenu)
            exampleMenu = BuildExampleMenu();
        exampleMenu->popup(examples->mapToGlobal(QPoint(0, examples->height())));
    });
    buttons->addWidget(examples);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_txtStepError = NamedHint(QStringLiteral("TxtStepError"));
    m_txtStepError->setVisible(false);
    layout->addWidget(m_txtStepError);
    return m_stepPanel;
}

QString ActionEditorWindow::ModuleSummary(const ActionStepChoice& step) const
{
    QString summary = step.Option.Label;
    if (step.InputName)
        summary += QStringLiteral(" · 输入 ") + *step.InputName;
    if (step.ResultName)
        summary += QStringLiteral(" → ") + *step.ResultName;
    return summary;
}

void ActionEditorWindow::RenderSteps(bool rebuild)
{
    const FlagGuard guard(m_syncingSteps);
    if (rebuild) {
        for (QWidget* row : std::as_const(m_rows))
            Retire(row);
        m_rows.clear();
    }
    // The empty-list hint is not a row.
    for (QWidget* hint :
         m_stepList->findChildren<QWidget*>(QStringLiteral("StepListEmptyHint"), Qt::FindDirectChildrenOnly))
        Retire(hint);
    m_headers.clear();
    m_inputPickers.clear();
    m_oldResultNames.clear();
    for (int i = 0; i < m_steps.size(); ++i) {
        m_oldResultNames.append(m_steps[i].ResultName.value_or(QString()));
        RenderRow(i);
    }
    if (m_steps.isEmpty()) {
        TextBlock* empty = AiEditorFields::Hint(QStringLiteral("还没有模块，点击「添加模块」开始。"));
        empty->setObjectName(QStringLiteral("StepListEmptyHint"));
        m_stepRows->addWidget(empty);
    }
    StyleClasses::RestyleDescendants(m_stepList);
    RebuildAddMenu();
    FitForm();
}

void ActionEditorWindow::RenderRow(int index)
{
    QWidget* row = index < m_rows.size() ? m_rows[index] : nullptr;
    if (!row) {
        auto* border = new Controls::ContinuousBorder;
        StyleClasses::Set(border, QStringLiteral("actionModuleRow"));
        border->SetBackgroundResource(QStringLiteral("OztSubtleBrush"));
        border->SetBorderBrushResource(QStringLiteral("OztSoftBorderBrush"));
        border->SetBorderThickness(1);
        border->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("ModuleContent"));
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        border->SetChild(content);
        row = border;
        m_rows.append(row);
        m_stepRows->addWidget(row);
    }
    row->setObjectName(QStringLiteral("ModuleRow%1").arg(index));
    m_headers.removeIf([index](const ModuleHeader& header) { return header.Index == index; });
    m_inputPickers.removeIf([index](const auto& picker) { return picker.second == index; });
    QWidget* content = row->findChild<QWidget*>(QStringLiteral("ModuleContent"));
    for (QWidget* old : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        Retire(old);
    auto* stack = static_cast<QVBoxLayout*>(content->layout());
    stack->addWidget(BuildModuleHeader(index, row));
    if (index == m_expandedIndex)
        stack->addWidget(BuildModuleParameters(index));
    StyleClasses::Set(row, QStringLiteral("expanded"), index == m_expandedIndex);
    auto* border = static_cast<Controls::ContinuousBorder*>(row);
    border->SetBorderBrushResource(index == m_expandedIndex ? QStringLiteral("OztAccentBrush")
                                                            : QStringLiteral("OztSoftBorderBrush"));
}

QWidget* ActionEditorWindow::BuildModuleHeader(int index, QWidget* row)
{
    const ActionStepChoice& step = m_steps[index];
    const bool expanded = index == m_expandedIndex;
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("ModuleHeaderRow"));
    header->setFixedHeight(30);
    auto* grid = new QHBoxLayout(header);
    grid->setContentsMargins(0, 0, 4, 0);
    grid->setSpacing(2);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("ModuleHeader"));
    area->setProperty("moduleHeader", index);
    area->setProperty("moduleRow", QVariant::fromValue(static_cast<QObject*>(row)));
    area->setCursor(Qt::PointingHandCursor);
    auto* cells = new QHBoxLayout(area);
    cells->setContentsMargins(8, 0, 0, 0);
    cells->setSpacing(0);
    StyledPath* icon = ModuleIcon(step);
    cells->addWidget(icon);
    cells->addSpacing(8);
    auto* title = new TextBlock(step.Operation.Name);
    title->setObjectName(QStringLiteral("ModuleTitle"));
    title->setTextFormat(Qt::PlainText);
    StyleClasses::Set(title, QStringLiteral("fieldLabel"));
    title->SetFontSize(13.5);
    title->SetFontWeight(600);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    cells->addWidget(title);
    cells->addSpacing(8);
    auto* summary = new TextBlock(ModuleSummary(step));
    summary->setObjectName(QStringLiteral("ModuleSummary"));
    summary->setTextFormat(Qt::PlainText);
    StyleClasses::Set(summary, QStringLiteral("fieldHint"));
    summary->SetFontSize(12);
    summary->SetForegroundResource(QStringLiteral("OztTextMutedBrush"));
    summary->SetCharacterEllipsis(true);
    summary->setAttribute(Qt::WA_TransparentForMouseEvents);
    cells->addWidget(summary, 1);
    area->setToolTip(ModuleSummary(step) + u'\n' + step.Option.Description);
    area->installEventFilter(this);
    m_headers.append({title, summary, index});
    grid->addWidget(area, 1);

    const QString toggleTip = expanded ? QStringLiteral("收起参数") : QStringLiteral("展开参数");
    StyledButton* toggle = IconButton(QStringLiteral("BtnToggleModule"),
                                      StrokeIcon(expanded ? ExpandedChevron : CollapsedChevron, 8, 14), toggleTip);
    connect(toggle, &QAbstractButton::clicked, this, [this, index] { ToggleModule(index); });
    grid->addWidget(toggle);
    StyledButton* remove =
        IconButton(QStringLiteral("BtnDeleteModule"), StrokeIcon(TrashIcon, 24, 14), QStringLiteral("删除模块"));
    connect(remove, &QAbstractButton::clicked, this, [this, index] { DeleteModule(index); });
    grid->addWidget(remove);

    header->setContextMenuPolicy(Qt::CustomContextMenu);
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto showMenu = [this, index, header, toggleTip](const QPoint&) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("ModuleContextMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(menu->addAction(toggleTip), &QAction::triggered, this, [this, index] { ToggleModule(index); });
        QAction* up = menu->addAction(QStringLiteral("上移"));
        up->setEnabled(index - 1 >= 0);
        connect(up, &QAction::triggered, this, [this, index] { MoveModule(index, index - 1); });
        QAction* down = menu->addAction(QStringLiteral("下移"));
        down->setEnabled(index + 1 < m_steps.size());
        connect(down, &QAction::triggered, this, [this, index] { MoveModule(index, index + 2); });
        menu->popup(QCursor::pos());
        Q_UNUSED(header);
    };
    connect(header, &QWidget::customContextMenuRequested, this, showMenu);
    connect(area, &QWidget::customContextMenuRequested, this, showMenu);
    return header;
}

QWidget* ActionEditorWindow::BuildModuleParameters(int index)
{
    const ActionStepChoice& step = m_steps[index];
    const Core::Scripting::ScriptCommand command = ActionStepCatalog::Command(step.Option);
    const QList<Core::ActionResultReference> before = ActionStepCatalog::ResultsBefore(m_steps, index);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ModuleParameters"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* control) {
        TextBlock* caption = AiEditorFields::Label(label);
        grid->addWidget(caption, row, 0, Qt::AlignVCenter);
        grid->addWidget(control, row, 1);
        ++row;
    };

    QComboBox* modules = ActionEditorWidgets::ComboBox(QStringLiteral("CmbModule"));
    modules->setMaxVisibleItems(14);
    QList<Core::ActionStepOperation> operations = ActionStepCatalog::Modules();
    if (!operations.contains(step.Operation))
        operations.append(step.Operation);
    auto* model = qobject_cast<QStandardItemModel*>(modules->model());
    for (int o = 0; o < operations.size(); ++o) {
        for (int p = 0; p < operations[o].Options.size(); ++p) {
            const Core::ActionStepOption& option = operations[o].Options[p];
            auto* item = new QStandardItem(operations[o].Name + QStringLiteral(" · ") + option.Label);
            item->setData(QVariant::fromValue(QPoint(o, p)), OptionRole);
            item->setEnabled(ActionStepCatalog::OptionAvailable(option, before));
            model->appendRow(item);
            if (operations[o] == step.Operation && option == step.Option)
                modules->setCurrentIndex(model->rowCount() - 1);
        }
    }
    connect(modules, &QComboBox::activated, this, [this, index, modules, operations](int chosen) {
        const QPoint at = modules->itemData(chosen, OptionRole).toPoint();
        if (m_syncingSteps || index >= m_steps.size())
            return;
        const Core::ActionStepOperation& operation = operations[at.x()];
        const Core::ActionStepOption& option = operation.Options[at.y()];
        if (operation == m_steps[index].Operation && option == m_steps[index].Option)
            return;
        ReplaceOption(index, operation, option);
    });
    addRow(QStringLiteral("模块"), modules);

    if (command.NeedsInput()) {
        QComboBox* picker = ActionEditorWidgets::ComboBox(QStringLiteral("CmbInput"));
        picker->setPlaceholderText(QStringLiteral("选择此前模块的结果"));
        FillInputPicker(picker, index);
        m_inputPickers.append({picker, index});
        connect(picker, &QComboBox::activated, this, [this, index, picker](int chosen) {
            if (m_syncingSteps || index >= m_steps.size())
                return;
            m_steps[index].InputName = picker->itemData(chosen).toString();
            RenderSteps(true);
            RewriteScript();
        });
        addRow(QStringLiteral("输入"), picker);
    }
    if (command.ProducesResult()) {
        QLineEdit* name = AiEditorFields::TextBox(
            QStringLiteral("TxtResultName"), QStringLiteral("结果名称，供后面的模块引用"), QStringLiteral("结果名"));
        name->setText(step.ResultName.value_or(QString()));
        connect(name, &QLineEdit::textChanged, this,
                [this, index](const QString& text) { OnResultNameEdited(index, text); });
        addRow(QStringLiteral("结果名"), name);
    }
    TextBlock* description = AiEditorFields::Hint(step.Option.Description);
    grid->addWidget(description, row, 0, 1, 2);
    return panel;
}

void ActionEditorWindow::FillInputPicker(QComboBox* picker, int index)
{
    picker->clear();
    const ActionStepChoice& step = m_steps[index];
    const QList<Core::ActionResultReference> inputs =
        ActionStepCatalog::InputsFor(step.Option, ActionStepCatalog::ResultsBefore(m_steps, index));
    int selected = -1;
    for (const Core::ActionResultReference& reference : inputs) {
        picker->addItem(reference.Label(), reference.Name);
        if (step.InputName && reference.Name == *step.InputName)
            selected = picker->count() - 1;
    }
    if (selected < 0 && step.InputName) {
        picker->addItem(*step.InputName + QStringLiteral(" · 引用不可用"), *step.InputName);
        if (auto* model = qobject_cast<QStandardItemModel*>(picker->model()))
            model->item(picker->count() - 1)->setEnabled(false);
        selected = picker->count() - 1;
    }
    picker->setCurrentIndex(selected);
}

void ActionEditorWindow::OnResultNameEdited(int index, const QString& text)
{
    if (m_syncingSteps || index >= m_steps.size())
        return;
    m_steps[index].ResultName = text;
    const QString old = index < m_oldResultNames.size() ? m_oldResultNames[index] : QString();
    if (!old.isEmpty() && Core::Scripting::ScriptExecutor::IsResultName(text)) {
        bool taken = false;
        for (int j = 0; j < m_steps.size(); ++j)
            taken = taken || (j != index && m_steps[j].ResultName == text);
        if (!taken) {
            for (int j = index + 1; j < m_steps.size(); ++j) {
                if (m_steps[j].InputName == old)
                    m_steps[j].InputName = text;
            }
            m_oldResultNames[index] = text;
        }
    }
    {
        const FlagGuard guard(m_syncingSteps);
        for (const auto& [picker, stepIndex] : std::as_const(m_inputPickers)) {
            if (picker && stepIndex < m_steps.size())
                FillInputPicker(picker, stepIndex);
        }
    }
    RewriteScript();
}

void ActionEditorWindow::ReplaceOption(int index, const Core::ActionStepOperation& operation,
                                       const Core::ActionStepOption& option)
{
    const ActionStepChoice old = m_steps[index];
    ActionStepChoice replaced = ActionStepCatalog::Create(operation, option, m_steps, index, old.InputName);
    if (old.ResultName && replaced.ResultName)
        replaced.ResultName = old.ResultName;
    m_steps[index] = replaced;
    RenderSteps(true);
    RewriteScript();
}

QMenu* ActionEditorWindow::BuildExampleMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ExampleMenu"));
    for (const Example& example : Examples()) {
        QAction* entry = menu->addAction(example.Name);
        entry->setData(QString::fromLatin1(example.Tag));
        connect(entry, &QAction::triggered, this, [this, tag = QString::fromLatin1(example.Tag)] { LoadExample(tag); });
    }
    return menu;
}

QMenu* ActionEditorWindow::AddStepMenu()
{
    if (!m_addMenu) {
        m_addMenu = new QMenu(this);
        m_addMenu->setObjectName(QStringLiteral("AddStepMenu"));
        RebuildAddMenu();
    }
    return m_addMenu;
}

void ActionEditorWindow::RebuildAddMenu()
{
    if (!m_addMenu)
        return; // filled when first opened
    m_addMenu->clear();
    const QList<Core::ActionResultReference> results = ActionStepCatalog::ResultsBefore(m_steps, m_steps.size());
    for (const Core::ActionStepOperation& operation : ActionStepCatalog::Modules()) {
        for (const Core::ActionStepOption& option : operation.Options) {
            if (!ActionStepCatalog::OptionAvailable(option, results))
                continue;
            QAction* entry = m_addMenu->addAction(operation.Name);
            connect(entry, &QAction::triggered, this, [this, operation, option] {
                m_steps.append(ActionStepCatalog::Create(operation, option, m_steps, m_steps.size(), std::nullopt));
                m_expandedIndex = m_steps.size() - 1;
                RenderSteps(true);
                RewriteScript();
            });
            break;
        }
    }
}

void ActionEditorWindow::RewriteScript()
{
    for (const ModuleHeader& header : std::as_const(m_headers)) {
        if (header.Index >= m_steps.size())
            continue;
        header.Title->setText(m_steps[header.Index].Operation.Name);
        const QString summary = ModuleSummary(m_steps[header.Index]);
        header.Summary->setText(summary);
        header.Summary->setToolTip(summary);
    }
    m_txtScript->setPlainText(ActionStepCatalog::BuildScript(m_steps));
    QList<Core::Scripting::ScriptCommand> commands;
    QString error;
    Core::Scripting::ScriptExecutor::TryParse(m_txtScript->toPlainText(), commands, error, true);
    SetStepError(error);
}

void ActionEditorWindow::ToggleModule(int index)
{
    const int collapsed = m_expandedIndex;
    m_expandedIndex = m_expandedIndex == index ? -1 : index;
    if (m_rows.size() != m_steps.size() || index < 0 || index >= m_steps.size()) {
        RenderSteps(true);
        return;
    }
    // Only the rows that open or close change.
    const FlagGuard guard(m_syncingSteps);
    for (const int changed : {collapsed, m_expandedIndex}) {
        if (changed >= 0 && changed < m_rows.size())
            RenderRow(changed);
    }
    StyleClasses::RestyleDescendants(m_stepList);
    FitForm();
}

void ActionEditorWindow::DeleteModule(int index)
{
    if (index < 0 || index >= m_steps.size())
        return;
    m_steps.removeAt(index);
    if (m_expandedIndex == index)
        m_expandedIndex = -1;
    else if (m_expandedIndex > index)
        --m_expandedIndex;
    RenderSteps(true);
    RewriteScript();
}

void ActionEditorWindow::MoveModule(int from, int to)
{
    if (from < 0 || from >= m_steps.size())
        return;
    if (from < to)
        --to;
    if (to == from || to < 0 || to >= m_steps.size())
        return;
    int expanded = m_expandedIndex;
    if (expanded == from) {
        expanded = to;
    } else if (expanded >= 0) {
        if (expanded > from)
            --expanded;
        if (expanded >= to)
            ++expanded;
    }
    m_steps.move(from, to);
    m_expandedIndex = expanded;
    if (from < m_rows.size() && to < m_rows.size()) {
        m_rows.move(from, to);
        for (QWidget* row : std::as_const(m_rows))
            m_stepRows->removeWidget(row);
        for (QWidget* row : std::as_const(m_rows))
            m_stepRows->addWidget(row);
    }
    RenderSteps(false);
    RewriteScript();
}

void ActionEditorWindow::LoadExample(const QString& tag)
{
    const Example* chosen = &Examples().front();
    for (const Example& example : Examples()) {
        if (tag == QLatin1String(example.Tag))
            chosen = &example;
    }
    m_txtName->setText(chosen->Name);
    QList<ActionStepChoice> steps;
    ActionStepCatalog::TryRead(chosen->Script, steps);
    m_steps = steps;
    m_expandedIndex = -1;
    RenderSteps(true);
    RewriteScript();
}

bool ActionEditorWindow::OnModuleHeaderEvent(QWidget* area, QEvent* event)
{
    auto* row = qobject_cast<QWidget*>(area->property("moduleRow").value<QObject*>());
    const int index = area->property("moduleHeader").toInt();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton || !row)
            return false;
        m_reorder->Begin(row, press, m_stepList);
        m_dragRow = row;
        return true;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!m_reorder->IsActive() || !m_reorder->Update(move))
            return m_reorder->IsActive();
        if (!m_dragVisualsOn) {
            m_dragVisualsOn = true;
            m_savedHeight = height();
            setFixedHeight(height());
            StyleClasses::Set(m_dragRow, QStringLiteral("dragging"));
            if (m_dragRow) {
                auto* effect = new QGraphicsOpacityEffect(m_dragRow);
                effect->setOpacity(0.45);
                m_dragRow->setGraphicsEffect(effect);
                if (QWidget* panel = m_dragRow->findChild<QWidget*>(QStringLiteral("ModuleParameters"))) {
                    panel->hide();
                    m_hiddenPanel = panel;
                }
            }
        }
        UpdateDropPosition(m_stepList->mapFromGlobal(move->globalPosition().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() != Qt::LeftButton || !m_reorder->IsActive())
            return false;
        const bool dragging = m_reorder->IsDragging();
        if (dragging)
            UpdateDropPosition(m_stepList->mapFromGlobal(release->globalPosition().toPoint()));
        const int target = m_dropTarget;
        m_reorder->Reset();
        ClearDragVisuals();
        if (!dragging)
            ToggleModule(index);
        else if (target >= 0)
            MoveModule(index, target);
        return true;
    }
    default:
        return false;
    }
}

void ActionEditorWindow::UpdateDropPosition(const QPoint& point)
{
    m_dropTarget = -1;
    const QPoint inViewport = m_stepList->mapTo(m_formScroll->viewport(), point);
    const bool outside = !m_formScroll->viewport()->rect().contains(inViewport) || point.x() < 0 ||
                         point.x() > m_stepList->width() || point.y() < -DragEdge ||
                         point.y() > m_stepList->height() + DragEdge;
    if (outside) {
        if (m_placeholder)
            Controls::ListReorderBehavior::RemovePlaceholder(m_placeholder);
        return;
    }
    if (!m_placeholder) {
        auto* placeholder = new Controls::ContinuousBorder(m_stepList);
        placeholder->setObjectName(QStringLiteral("ModuleDropPlaceholder"));
        StyleClasses::Set(placeholder, QStringLiteral("actionModuleDropPlaceholder"));
        placeholder->SetBackgroundResource(QStringLiteral("OztAccentBrush"));
        placeholder->SetCornerRadiusResource(QStringLiteral("OztRadiusControl"));
        placeholder->setFixedHeight(32);
        placeholder->hide();
        m_placeholder = placeholder;
    }
    const int index = Controls::ListReorderBehavior::GetInsertionIndex(m_stepList, QPointF(point), m_placeholder);
    Controls::ListReorderBehavior::MovePlaceholder(m_stepList, m_placeholder, index);
    m_dropTarget = index;
}

void ActionEditorWindow::ClearDragVisuals()
{
    if (m_dragRow) {
        StyleClasses::Set(m_dragRow, QStringLiteral("dragging"), false);
        m_dragRow->setGraphicsEffect(nullptr);
    }
    if (m_hiddenPanel)
        m_hiddenPanel->show();
    m_hiddenPanel.clear();
    m_dragRow.clear();
    if (m_placeholder)
        Controls::ListReorderBehavior::RemovePlaceholder(m_placeholder);
    m_dropTarget = -1;
    m_dragVisualsOn = false;
    if (const std::optional<int> saved = std::exchange(m_savedHeight, std::nullopt)) {
        setFixedHeight(*saved);
        FitForm();
    }
}

} // namespace Ostrane::Windows
