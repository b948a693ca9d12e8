#include "core/actions/ActionStepCatalog.h"

#include "core/scripting/ScriptExecutor.h"
#include "core/settings/AppSettings.h"

#include <stdexcept>

namespace Ostrane::Core {

using Scripting::ActionContentKind;
using Scripting::ScriptCommand;
using Scripting::ScriptExecutor;

namespace {

ActionStepOption Translate(const QString& label, const QString& mode, const QString& description)
{
    return {label, u"Tamrix.translate('"_qs + mode + u"');"_qs, description};
}

QList<ScriptCommand> ParseLoosely(const QString& script)
{
    QList<ScriptCommand> commands;
    QString error;
    if (!ScriptExecutor::TryParse(script, commands, error, false))
        commands.clear();
    return commands;
}

// The option's arguments lead the command's, compared without regard to case.
bool LeadingArgumentsMatch(const QStringList& option, const QStringList& command)
{
    if (option.size() > command.size())
        return false;
    for (qsizetype index = 0; index < option.size(); ++index) {
        if (option[index].compare(command[index], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool SameArguments(const QStringList& a, const QStringList& b)
{
    return a.size() == b.size() && LeadingArgumentsMatch(a, b);
}

std::shared_ptr<AppSettings> SettingsOrDefaults()
{
    try {
        if (std::shared_ptr<AppSettings> settings = AppSettings::Current())
            return settings;
    } catch (const std::exception&) {
    }
    return std::make_shared<AppSettings>();
}

ScriptCommand Workflow(const char16_t* method, QStringList arguments = {})
{
    // Workflow commands carry their canonical lower-case names.
    return ScriptCommand(QString::fromUtf16(method).toLower(), std::move(arguments));
}

} // namespace

QString ActionResultReference::Label() const
{
    return QString::number(Position + 1) + u". "_qs + Name + u" · "_qs +
           (Kind == ActionContentKind::Image ? u"图片"_qs : u"文字"_qs);
}

const QList<ActionStepOperation>& ActionStepCatalog::DirectOperations()
{
    static const QList<ActionStepOperation> operations{
        {u"截图"_qs,
         u"完成后"_qs,
         {
             {u"复制到剪贴板"_qs, u"Tamrix.screenShot('Copy');"_qs, u"框选屏幕区域，完成后可直接粘贴。"_qs},
             {u"贴在屏幕上"_qs, u"Tamrix.screenShot('Pin');"_qs, u"框选屏幕区域，将截图固定在屏幕上。"_qs},
             {u"保存到文件"_qs, u"Tamrix.screenShot('Save');"_qs, u"截图保存到设置中的截图目录。"_qs},
             {u"打开标注工具"_qs, u"Tamrix.screenShot();"_qs, u"框选后可以画线、写字，再自行选择保存或复制。"_qs},
         }},
        {u"识别文字"_qs,
         u"显示结果"_qs,
         {
             {u"打开文字窗口"_qs, u"Tamrix.screenShot('Ocr');"_qs, u"识别选区中的文字，打开窗口查看和编辑。"_qs},
             {u"显示简短提示"_qs, u"Tamrix.screenShot('OcrToast');"_qs, u"识别选区中的文字，以简短提示展示结果。"_qs},
         }},
        {u"AI 识图"_qs,
         u"提问方式"_qs,
         {
             {u"跟随当前设置"_qs, u"Tamrix.screenShot('Vision');"_qs, u"框选图片，使用设置中的识图方式。"_qs},
             {u"每次输入问题"_qs, u"Tamrix.screenShot('VisionPrompt');"_qs, u"框选图片后，输入你想问的问题。"_qs},
         }},
        {u"抠图"_qs,
         u"识别对象"_qs,
         {
             {u"跟随当前设置"_qs, u"Tamrix.screenShot('Matting');"_qs, u"框选图片，结果去向使用设置中的抠图选项。"_qs},
             {u"通用主体"_qs, u"Tamrix.screenShot('MattingGeneral');"_qs, u"去掉图片背景，保留主要物体。"_qs},
             {u"人像"_qs, u"Tamrix.screenShot('MattingPortrait');"_qs, u"去掉人像背景，保留人物。"_qs},
         }},
        {u"翻译"_qs,
         u"翻译内容"_qs,
         {
             Translate(u"截图，跟随当前设置"_qs, u"Screen"_qs, u"框选屏幕内容，翻译方式跟随当前设置。"_qs),
             Translate(u"截图，覆盖原图文字"_qs, u"ImageToImage"_qs, u"把选区中的文字翻译后贴回图片。"_qs),
             Translate(u"截图，打开文本结果"_qs, u"ImageToText"_qs, u"识别并翻译选区中的文字，展示文本结果。"_qs),
             Translate(u"截图，复制翻译结果"_qs, u"Silent"_qs, u"翻译选区内容，把译文放入剪贴板。"_qs),
             Translate(u"剪贴板中的文字"_qs, u"Clipboard"_qs, u"翻译刚复制的文字，打开结果窗口。"_qs),
             Translate(u"当前选中的贴图"_qs, u"Sticker"_qs, u"翻译当前获得焦点的贴图。"_qs),
         }},
        {u"录屏"_qs,
         u"开始方式"_qs,
         {
             {u"先确认录制选项"_qs, u"Tamrix.screenRecord();"_qs,
              u"框选区域，确认录制选项后开始。录制结束后本步骤结束。"_qs},
             {u"框选后立即录制"_qs, u"Tamrix.screenRecord('Quick');"_qs, u"框选区域，按当前录屏设置立即开始录制。"_qs},
         }},
        {u"贴图"_qs,
         u"操作"_qs,
         {
             {u"将剪贴板贴在屏幕上"_qs, u"Tamrix.pinFromClipboard();"_qs,
              u"把剪贴板里的图片或文字固定在屏幕上。单独使用时沿用快速贴图设置。"_qs},
             {u"恢复上次关闭的贴图"_qs, u"Tamrix.restoreLastSticker();"_qs, u"找回最近关闭的一张贴图。"_qs},
             {u"隐藏或显示所有贴图"_qs, u"Tamrix.toggleAllStickers();"_qs, u"统一切换现有贴图的显示状态。"_qs},
             {u"关闭所有贴图"_qs, u"Tamrix.destroyAllPin();"_qs, u"关闭当前所有贴图。"_qs},
         }},
    };
    return operations;
}

const QList<ActionStepOperation>& ActionStepCatalog::Modules()
{
    static const QList<ActionStepOperation> modules = [] {
        // The sticker module reuses the last direct operation's options under new labels.
        const QList<ActionStepOption>& pins = DirectOperations().last().Options;
        const auto relabel = [](ActionStepOption option, const QString& label) {
            option.Label = label;
            return option;
        };
        return QList<ActionStepOperation>{
            {u"获取内容"_qs,
             u"来源"_qs,
             {
                 {u"截图选区"_qs, u"Tamrix.captureImage();"_qs,
                  u"获取一张新截图，保存为独立结果，不自动复制或贴图。"_qs},
                 {u"剪贴板图片"_qs, u"Tamrix.readClipboard('Image');"_qs, u"读取此刻的剪贴板图片，保存为独立结果。"_qs},
                 {u"剪贴板文字"_qs, u"Tamrix.readClipboard('Text');"_qs, u"读取此刻的剪贴板文字，保存为独立结果。"_qs},
             }},
            {u"识别文字"_qs,
             QString(),
             {
                 {u"提取图片中的文字"_qs, u"Tamrix.recognizeResult();"_qs,
                  u"识别所选图片，原图与识别文字分别保留。"_qs},
             }},
            {u"翻译"_qs,
             u"结果"_qs,
             {
                 {u"译文文字"_qs, u"Tamrix.translateResult('Text');"_qs,
                  u"翻译所选图片或文字；图片先识别文字。输入与译文分别保留。"_qs},
                 {u"译文图片"_qs, u"Tamrix.translateResult('Image');"_qs,
                  u"翻译所选图片，保存带译文的新图片；需要图片翻译服务。"_qs},
             }},
            {u"抠图"_qs,
             u"识别对象"_qs,
             {
                 {u"跟随设置"_qs, u"Tamrix.mattingResult('Default');"_qs,
                  u"使用当前设置的模型抠图，原图与透明图片分别保留。"_qs},
                 {u"通用主体"_qs, u"Tamrix.mattingResult('General');"_qs,
                  u"去掉所选图片的背景，保存为新的透明图片。"_qs},
                 {u"人像"_qs, u"Tamrix.mattingResult('Portrait');"_qs,
                  u"保留所选图片中的人物，保存为新的透明图片。"_qs},
             }},
            {u"输出结果"_qs,
             u"去向"_qs,
             {
                 {u"复制到剪贴板"_qs, u"Tamrix.copyResult();"_qs,
                  u"复制所选结果。多次复制按顺序覆盖，剪贴板最终保留最后一次。"_qs},
                 {u"贴在屏幕上"_qs, u"Tamrix.pinResult();"_qs, u"将所选图片或文字贴在屏幕上，原结果仍可继续引用。"_qs},
                 {u"保存到文件"_qs, u"Tamrix.saveResult();"_qs, u"保存所选结果到截图目录：图片为 PNG，文字为 TXT。"_qs},
                 {u"打开文字窗口"_qs, u"Tamrix.showResult();"_qs,
                  u"弹窗显示所选文字或译文，不再次识别或翻译；后续模块继续执行。"_qs},
             }},
            {u"AI 识图"_qs,
             u"提问方式"_qs,
             {
                 {u"跟随当前设置"_qs, u"Tamrix.visionResult('Default');"_qs,
                  u"把所选图片送到 AI 窗口；后续模块可继续，AI 回复暂不能引用。"_qs},
                 {u"每次输入问题"_qs, u"Tamrix.visionResult('Prompt');"_qs,
                  u"对所选图片提问，不重新框选；AI 回复暂不能作为模块输入。"_qs},
             }},
            {u"贴图管理"_qs,
             u"操作"_qs,
             {
                 relabel(pins[1], u"恢复上次"_qs),
                 relabel(pins[2], u"显示／隐藏"_qs),
                 relabel(pins[3], u"关闭全部"_qs),
             }},
        };
    }();
    return modules;
}

ActionStepChoice ActionStepCatalog::Default()
{
    const ActionStepOperation& source = Modules().first();
    return {source, source.Options.first(), std::nullopt, u"原图"_qs};
}

ScriptCommand ActionStepCatalog::Command(const ActionStepOption& option)
{
    const QList<ScriptCommand> commands = ParseLoosely(option.Script);
    return commands.isEmpty() ? ScriptCommand() : commands.first();
}

QString ActionStepCatalog::BuildCall(const ActionStepChoice& step)
{
    const ScriptCommand command = Command(step.Option);
    QStringList arguments = command.Arguments();
    if (command.NeedsInput())
        arguments.append(step.InputName.value_or(QString()));
    if (command.ProducesResult() && step.ResultName)
        arguments.append(*step.ResultName);
    if (arguments.isEmpty())
        return step.Option.Script;
    const QString& script = step.Option.Script;
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(u'\'' + argument + u'\'');
    return script.left(script.indexOf(u'(')) + u'(' + quoted.join(u", "_qs) + u");"_qs;
}

QString ActionStepCatalog::BuildScript(const QList<ActionStepChoice>& steps)
{
    QStringList lines;
    for (const ActionStepChoice& step : steps)
        lines.append(BuildCall(step));
    return lines.join(u"\r\n"_qs);
}

QList<ActionResultReference> ActionStepCatalog::ResultsBefore(const QList<ActionStepChoice>& steps, int count)
{
    QList<ActionResultReference> references;
    for (int position = 0; position < count && position < steps.size(); ++position) {
        const ActionStepChoice& step = steps[position];
        const ScriptCommand command = Command(step.Option);
        if (!command.ProducesResult() || !step.ResultName)
            continue;
        ActionContentKind inputKind = ActionContentKind::None;
        for (auto it = references.crbegin(); it != references.crend(); ++it) {
            if (step.InputName && it->Name == *step.InputName) {
                inputKind = it->Kind;
                break;
            }
        }
        references.append({*step.ResultName, ScriptExecutor::ContentAfter(command, inputKind), position});
    }
    return references;
}

QList<ActionResultReference> ActionStepCatalog::InputsFor(const ActionStepOption& option,
                                                          const QList<ActionResultReference>& references)
{
    const ScriptCommand command = Command(option);
    QList<ActionResultReference> inputs;
    if (!command.NeedsInput())
        return inputs;
    for (const ActionResultReference& reference : references) {
        if (ScriptExecutor::AcceptsInput(command, reference.Kind))
            inputs.append(reference);
    }
    return inputs;
}

bool ActionStepCatalog::OptionAvailable(const ActionStepOption& option, const QList<ActionResultReference>& references)
{
    return !Command(option).NeedsInput() || !InputsFor(option, references).isEmpty();
}

ActionStepChoice ActionStepCatalog::Create(const ActionStepOperation& operation, const ActionStepOption& option,
                                           const QList<ActionStepChoice>& steps, int count,
                                           const std::optional<QString>& preferredInput)
{
    const QList<ActionResultReference> inputs = InputsFor(option, ResultsBefore(steps, count));
    ActionStepChoice step{operation, option, std::nullopt, std::nullopt};
    for (auto it = inputs.crbegin(); it != inputs.crend() && preferredInput; ++it) {
        if (it->Name == *preferredInput) {
            step.InputName = it->Name;
            break;
        }
    }
    if (!step.InputName && !inputs.isEmpty())
        step.InputName = inputs.last().Name;
    const ScriptCommand command = Command(option);
    if (command.ProducesResult())
        step.ResultName = UniqueResultName(ResultLabel(command), steps, nullptr);
    return step;
}

QString ActionStepCatalog::ResultLabel(const ScriptCommand& command)
{
    const QString& method = command.Method();
    const bool firstIsImage =
        !command.Arguments().isEmpty() && command.Arguments().first().compare(u"Image"_qs, Qt::CaseInsensitive) == 0;
    if (method == u"captureimage")
        return u"原图"_qs;
    if (method == u"readclipboard")
        return firstIsImage ? u"剪贴板图片"_qs : u"剪贴板文字"_qs;
    if (method == u"recognizeresult")
        return u"识别文字"_qs;
    if (method == u"translateresult")
        return firstIsImage ? u"译文图片"_qs : u"译文"_qs;
    return u"抠图结果"_qs;
}

QString ActionStepCatalog::UniqueResultName(const QString& base, const QList<ActionStepChoice>& steps,
                                            const QSet<QString>* reserved)
{
    const auto free = [&](const QString& name) {
        if (reserved && reserved->contains(name))
            return false;
        for (const ActionStepChoice& step : steps) {
            if (step.ResultName == name)
                return false;
        }
        return true;
    };
    if (free(base))
        return base;
    for (int number = 2;; ++number) {
        const QString name = base + QString::number(number);
        if (free(name))
            return name;
    }
}

bool ActionStepCatalog::TryRead(const QString& script, QList<ActionStepChoice>& steps)
{
    steps.clear();
    QList<ScriptCommand> commands;
    QString error;
    if (!ScriptExecutor::TryParse(script, commands, error, false))
        return false;
    if (std::none_of(commands.begin(), commands.end(), [](const ScriptCommand& c) { return c.UsesWorkflow(); })) {
        QList<ScriptCommand> converted;
        if (!ConvertLegacy(commands, converted))
            return false;
        commands = converted;
    }
    QSet<QString> reserved;
    for (const ScriptCommand& command : commands) {
        if (const std::optional<QString> name = command.ResultName())
            reserved.insert(*name);
    }
    std::optional<QString> latest;
    for (const ScriptCommand& command : commands) {
        const ActionStepOperation* module = nullptr;
        const ActionStepOption* match = nullptr;
        for (const ActionStepOperation& candidate : Modules()) {
            for (const ActionStepOption& option : candidate.Options) {
                const ScriptCommand optionCommand = Command(option);
                if (optionCommand.Method() == command.Method() &&
                    LeadingArgumentsMatch(optionCommand.Arguments(), command.Arguments())) {
                    module = &candidate;
                    match = &option;
                    break;
                }
            }
            if (match)
                break;
        }
        if (!match) {
            steps.clear();
            return false;
        }
        ActionStepChoice step{*module, *match, std::nullopt, std::nullopt};
        if (command.NeedsInput())
            step.InputName = command.InputName() ? command.InputName() : latest;
        if (command.ProducesResult()) {
            step.ResultName =
                command.ResultName() ? *command.ResultName() : UniqueResultName(ResultLabel(command), steps, &reserved);
            latest = step.ResultName;
        }
        steps.append(step);
    }
    return !steps.isEmpty();
}

bool ActionStepCatalog::ConvertLegacy(const QList<ScriptCommand>& commands, QList<ScriptCommand>& converted)
{
    converted.clear();
    bool content = false;
    const auto addSource = [&] {
        if (!content)
            converted.append(Workflow(u"captureImage"));
        content = true;
    };
    const std::shared_ptr<AppSettings> settings = SettingsOrDefaults();
    const QString mattingDestination = settings->MattingResultDestination;
    const bool translateToImage = settings->TranslateMode.compare(u"ImageToImage"_qs, Qt::CaseInsensitive) == 0;

    const auto addMatting = [&](const QString& option) {
        addSource();
        const QString model = option.contains(u"portrait"_qs)  ? u"Portrait"_qs
                              : option.contains(u"general"_qs) ? u"General"_qs
                                                               : u"Default"_qs;
        converted.append(Workflow(u"mattingResult", {model}));
        if (mattingDestination.compare(u"Sticker"_qs, Qt::CaseInsensitive) != 0)
            converted.append(Workflow(u"copyResult"));
        if (mattingDestination.compare(u"Clipboard"_qs, Qt::CaseInsensitive) != 0)
            converted.append(Workflow(u"pinResult"));
    };
    const auto addTranslation = [&](bool toImage, const char16_t* output) {
        addSource();
        converted.append(Workflow(u"translateResult", {toImage ? u"Image"_qs : u"Text"_qs}));
        converted.append(Workflow(output));
    };

    for (const ScriptCommand& command : commands) {
        const QString& method = command.Method();
        const QString option = command.Arguments().isEmpty() ? QString() : command.Arguments().first().toLower();
        if (method == u"screenshot" && (option == u"copy" || option == u"pin" || option == u"save")) {
            if (content)
                return false;
            addSource();
            converted.append(Workflow(option == u"copy"  ? u"copyResult"
                                      : option == u"pin" ? u"pinResult"
                                                         : u"saveResult"));
        } else if (method == u"screenshot" && (option == u"ocr" || option == u"ocrtoast")) {
            addSource();
            converted.append(Workflow(u"recognizeResult"));
            converted.append(Workflow(option == u"ocr" ? u"showResult" : u"copyResult"));
        } else if (method == u"screenshot" && (option == u"vision" || option == u"visionprompt")) {
            addSource();
            converted.append(Workflow(u"visionResult", {option == u"vision" ? u"Default"_qs : u"Prompt"_qs}));
        } else if ((method == u"screenshot" && option == u"translate") ||
                   (method == u"translate" && option == u"screen")) {
            addTranslation(translateToImage, translateToImage ? u"pinResult" : u"showResult");
        } else if (method == u"translate" && option == u"clipboard") {
            if (!content)
                converted.append(Workflow(u"readClipboard", {u"Text"_qs}));
            content = true;
            converted.append(Workflow(u"translateResult", {u"Text"_qs}));
            converted.append(Workflow(u"showResult"));
        } else if (method == u"translate" && option == u"imagetoimage") {
            addTranslation(true, u"pinResult");
        } else if (method == u"translate" && option == u"imagetotext") {
            addTranslation(false, u"showResult");
        } else if (method == u"translate" && option == u"silent") {
            addTranslation(false, u"copyResult");
        } else if (method == u"screenshot" &&
                   (option == u"matting" || option == u"mattinggeneral" || option == u"mattingportrait")) {
            addMatting(option);
        } else if (method == u"matting" && (option.isEmpty() || option == u"general" || option == u"portrait" ||
                                            option == u"mattinggeneral" || option == u"mattingportrait")) {
            addMatting(option);
        } else if (method == u"pinfromclipboard") {
            if (!content)
                return false;
            converted.append(Workflow(u"pinResult"));
        } else if (method == u"screenrecord" || method == u"destroyallpin" || method == u"toggleallstickers" ||
                   method == u"restorelaststicker") {
            converted.append(command);
        } else {
            return false;
        }
    }
    if (std::none_of(converted.begin(), converted.end(), [](const ScriptCommand& c) { return c.UsesWorkflow(); }))
        return true;
    QString error;
    return ScriptExecutor::ValidateWorkflow(converted, error);
}

QString ActionStepCatalog::Describe(const ActionStepChoice& step)
{
    QString text = step.Operation.Name + u" · "_qs + step.Option.Label;
    if (step.InputName)
        text += u"（"_qs + *step.InputName + u"）"_qs;
    if (step.ResultName)
        text += u" ⇒ "_qs + *step.ResultName;
    return text;
}

QString ActionStepCatalog::Summary(const QString& script)
{
    QList<ActionStepChoice> steps;
    if (TryRead(script, steps)) {
        QStringList texts;
        for (const ActionStepChoice& step : steps)
            texts.append(Describe(step));
        return texts.join(u" → "_qs);
    }
    QList<ScriptCommand> commands;
    QString error;
    if (ScriptExecutor::TryParse(script, commands, error, false) && !commands.isEmpty()) {
        QStringList texts;
        for (const ScriptCommand& command : commands) {
            for (const ActionStepOperation& operation : DirectOperations()) {
                for (const ActionStepOption& option : operation.Options) {
                    const ScriptCommand optionCommand = Command(option);
                    if (optionCommand.Method() == command.Method() &&
                        SameArguments(optionCommand.Arguments(), command.Arguments()))
                        texts.append(operation.Name + u" · "_qs + option.Label);
                }
            }
        }
        if (texts.size() == commands.size())
            return texts.join(u" → "_qs);
    }
    return u"高级指令"_qs;
}

QString ActionStepCatalog::ExecutionScript(const ActionDefinition& action)
{
    if (action.IsBuiltin || ParseLoosely(action.Script).size() <= 1)
        return action.Script;
    QList<ActionStepChoice> steps;
    if (!TryRead(action.Script, steps))
        return action.Script;
    return BuildScript(steps);
}

} // namespace Ostrane::Core
