#include "core/ai/AiReflowService.h"

#include "base/logging/AppLogger.h"
#include "base/util/JsonTree.h"
#include "core/ai/AiVisionRequest.h"
#include "core/ai/AiVisionService.h"
#include "core/settings/AppSettings.h"
#include "core/translation/TranslationService.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace Ostrane::Core {

namespace {

using namespace Qt::StringLiterals;

constexpr int kDefaultLimitSeconds = 60;
// Beyond a day the chat client's own, shorter limit has ended the request
// anyway; the cap keeps the timer's milliseconds in range.
constexpr int kLongestLimitSeconds = 24 * 60 * 60;
constexpr qsizetype kAnswerCapacity = 4096;

// clang-format off
constexpr QStringView kIntro = u"你是 OCR 文档结构分析引擎。把下面的 OCR 物理行重组为逻辑结构，只输出一个 JSON 对象。\n\n";
constexpr QStringView kInputHeader = u"【输入】每行格式：行号. 文本 | 可选几何证据(x,y,行高) 与置信度\n";
constexpr QStringView kOutputHeader = u"【输出 JSON 格式】\n";
constexpr QStringView kExampleAnswer = uR"({"blocks":[{"type":"title","level":1,"lines":[0]},{"type":"para","lines":[1,2]},{"type":"list","ordered":false,"depth":0,"lines":[3,4]},{"type":"code","lang":"csharp","lines":[5,6]},{"type":"quote","lines":[7]},{"type":"line","lines":[8]}],"styles":{"quote":"straight","paren":"english","punct":"chinese"}})";
constexpr QStringView kPolishHeader = u"【润色模式】额外输出 edits 数组（与 blocks 平级）：\n";
constexpr QStringView kExampleEdits = uR"({"edits":[{"block":0,"orig":"原文片段","fix":"修正词","why":"理由"}]})";
constexpr QStringView kPolishLevels[] = {
    u"- 仅登记 OCR 形近/近音错字（如“设记”→“设计”），不新增内容、不删改语序、不做风格改写；行首形近误识的列表标记字符删除（OCR 常把圆点 · 形近误识为 ） 或 。，如“）进入排版”→“进入排版”）；不确定就不登记\n",
    u"- 登记四类修正：①形近/近音错字（如“设记”→“设计”；行首误识的列表标记字符删除——OCR 常把圆点 · 形近误识为 ） 或 。，如“）进入排版”→“进入排版”）；②唯一性强的残缺补全——原文明显缺字且补全方式唯一（如“上海再”→“上海再见”），无法唯一补全的残缺（如“的老友”缺首字）不登记；③冗余重复字删除；④破折号还原——OCR 常把破折号「——」误识为「一一」，语义连接处（解释引出/话题转折，如“真渲染器一一标题按层级”→“真渲染器——标题按层级”）登记还原。不删改语序、不做风格改写；不确定就不登记\n",
    u"- 最激进模式：结合上下文积极推断，登记一切有语义证据的文字问题——①形近/近音/手写体误识错字（如“就包的”→“彩色的”、“生善活”→“生活”；行首误识的列表标记字符删除——OCR 常把圆点 · 形近误识为 ） 或 。，如“）进入排版”→“进入排版”）；②残缺补全（上下文可推断即补，不强求补全方式唯一）；③冗余重复删除；④语法搭配错误（的/地/得、量词、介词）；⑤明显语病（如“无满了”→“充满了”）。判断原则：结合前后文只要能给出明显更通顺的解释就登记，宁可多修不可漏修（修错的每处都会展示对照供人复核）；仅禁止整句风格改写与无中生有的内容，每处修正保持最小跨度\n",
};
constexpr QStringView kOrigRule = u"- orig 必须逐字来自对应块按行号顺序拼接的原文（硬性要求：保证修正可定位执行，凭空编造的 orig 会被丢弃）\n";
constexpr QStringView kRuleSection[] = {
    u"\n【规则】\n",
    u"1. type ∈ title（标题）/ para（段落）/ list（列表项）/ code（代码块）/ quote（引用块）/ line（独立行：对话、署名、页眉页脚、无法判断的行）\n",
    u"2. lines 为该块包含的行号数组；所有行号 0..N-1 必须恰好各出现一次\n",
    u"3. 块内行号必须连续递增，块之间必须按行号顺序排列（禁止重排内容）\n",
    u"4. 判定依据：标题=行高明显更大或独立成行的章节名/编号；列表=行首带 •/·/-/1./（一）等符号的连续行（· 中点是 OCR 最常见的圆点形态，标记后空格常丢失如「·项目」也算列表标记），**连同列表项因 OCR 断行掉落的无标记续行一起归入同一 list 块——整个列表区域（所有项+续行）只输出一个块，严禁按项拆成多个块、严禁把续行单独判成 para/line、严禁把带标记的连续行判成段落**；段落=连续正文行；代码=编程语言文本（花括号/分号/关键字/缩进结构，多行保持原分行）；引用=行首带 > 或引语式摘录\n",
    u"5. title 可选 level ∈ 1/2/3（1=文档主标题，2=章节，3=小节；按行高与编号语义分级，如\"一、\"大章 vs \"1.1\"小节）；未分级省略 level\n",
    u"6. list 可选 ordered（true=1. 编号式 / false=圆点式，按行首符号判断）与 depth ∈ 0/1/2（嵌套深度，按 x 缩进差与语义判断；嵌套子列表项可按缩进给更深的 depth）\n",
    u"7. code 可选 lang（语言标识如 csharp/python/json；不确定省略）\n",
    u"8. styles 判断全文符号风格：quote ∈ straight/curly/corner（引号）、paren ∈ english/chinese（括号）、punct ∈ chinese/english（标点）；不确定的字段填 null\n",
    u"9. 几何与置信度仅作辅助证据（行高、缩进、间距），语义优先；无几何的行同样参与判定\n",
    u"只输出 JSON，禁止输出任何其他文字。",
};
// clang-format on

// Invariant digits, no grouping, rounded to that many decimals.
QString Fixed(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

// A block's "type" word; none for any other word, letter case included.
std::optional<AiReflowBlockType> BlockTypeOf(const QString& word)
{
    static constexpr std::pair<QStringView, AiReflowBlockType> kWords[] = {
        {u"title", AiReflowBlockType::Title}, {u"para", AiReflowBlockType::Para}, {u"list", AiReflowBlockType::List},
        {u"line", AiReflowBlockType::Line},   {u"code", AiReflowBlockType::Code}, {u"quote", AiReflowBlockType::Quote},
    };
    for (const auto& [text, type] : kWords) {
        if (word == text)
            return type;
    }
    return std::nullopt;
}

[[noreturn]] void Refuse(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// A number written as an integer within the 32-bit range; none for any other value.
std::optional<qint32> Int32Member(const JsonTree& object, QStringView name)
{
    const JsonTree* value = object.Member(name);
    return value ? value->Int32() : std::nullopt;
}

AiReflowBlock ReadBlock(const JsonTree& element)
{
    if (!element.IsObject())
        Refuse(u"blocks 元素必须是对象"_s);
    const JsonTree* type = element.Member(u"type");
    if (!type || !type->IsString())
        Refuse(u"块缺少 type 字段"_s);
    const JsonTree* lines = element.Member(u"lines");
    if (!lines || !lines->IsArray())
        Refuse(u"块缺少 lines 数组"_s);
    const std::optional<AiReflowBlockType> kind = BlockTypeOf(type->Text());
    if (!kind)
        Refuse(u"非法块类型："_s + type->Text());

    AiReflowBlock block;
    block.Type = *kind;
    if (const std::optional<qint32> level = Int32Member(element, u"level"); level && *level >= 1 && *level <= 3)
        block.Level = *level;
    const JsonTree* ordered = element.Member(u"ordered");
    block.Ordered = ordered && ordered->IsBool() && ordered->BoolValue();
    if (const std::optional<qint32> depth = Int32Member(element, u"depth"))
        block.Depth = std::clamp(*depth, 0, 2);
    const JsonTree* lang = element.Member(u"lang");
    if (lang && lang->IsString() && !lang->Text().isEmpty() && lang->Text().size() <= 24)
        block.Lang = lang->Text();
    for (const JsonTree& line : lines->Elements()) {
        const std::optional<qint32> number = line.Int32();
        if (!number)
            Refuse(u"lines 数组元素必须是整数"_s);
        block.Lines.append(*number);
    }
    return block;
}

// A string member, empty when missing or null; another kind throws.
QString TextMember(const JsonTree& object, QStringView name)
{
    return object.StringMemberOrNull(name).value_or(u""_s);
}

// None when the edit is to be dropped; a value of a wrong kind throws.
std::optional<AiReflowEdit> ReadEdit(const JsonTree& element)
{
    if (!element.IsObject())
        return std::nullopt;
    const JsonTree* block = element.Member(u"block");
    if (!block)
        return std::nullopt;
    if (!block->IsNumber())
        throw JsonKindError("edit block is not a number");
    const std::optional<qint32> index = block->Int32();
    if (!index)
        return std::nullopt;
    AiReflowEdit edit;
    edit.Block = *index;
    edit.Orig = TextMember(element, u"orig");
    edit.Fix = TextMember(element, u"fix");
    if (edit.Orig.isEmpty() || edit.Fix.isEmpty())
        return std::nullopt;
    edit.Why = TextMember(element, u"why");
    return edit;
}

std::optional<AiReflowStyleDecision> ReadStyles(const JsonTree& root)
{
    const JsonTree* styles = root.Member(u"styles");
    if (!styles || !styles->IsObject())
        return std::nullopt;
    AiReflowStyleDecision decision;
    decision.QuoteStyle = AiReflowService::ReadStyleEnum(*styles, u"quote", {u"straight", u"curly", u"corner"});
    decision.ParenStyle = AiReflowService::ReadStyleEnum(*styles, u"paren", {u"english", u"chinese"});
    decision.PunctStyle = AiReflowService::ReadStyleEnum(*styles, u"punct", {u"chinese", u"english"});
    if (!decision.QuoteStyle && !decision.ParenStyle && !decision.PunctStyle)
        return std::nullopt;
    return decision;
}

} // namespace

AiReflowService::AiReflowService()
    : AiReflowService(Options())
{}

AiReflowService::AiReflowService(Options options)
    : m_options(std::move(options))
{
    if (!m_options.Wait)
        m_options.Wait = &TranslationService::WaitAsync;
}

AiReflowService& AiReflowService::Instance()
{
    static AiReflowService service;
    return service;
}

AiVisionService& AiReflowService::Vision() const
{
    return m_options.Vision ? *m_options.Vision : AiVisionService::Instance();
}

bool AiReflowService::IsConfigured()
{
    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    return !settings->AiBaseUrl.trimmed().isEmpty() && !settings->GetEffectiveApiKey().trimmed().isEmpty();
}

QCoro::Task<AiReflowOutcome> AiReflowService::AnalyzeAsync(QList<AiReflowInputLine> lines, int polishLevel)
{
    if (lines.isEmpty())
        co_return AiReflowOutcome::Fail(AiReflowOutcome::InvalidDecision, u"无输入行"_s);

    const std::shared_ptr<AppSettings> settings = AppSettings::Current();
    AiVisionRequest request;
    request.Protocol = ParseAiProtocol(settings->AiProtocol);
    request.BaseUrl = settings->AiBaseUrl;
    request.ApiKey = settings->GetEffectiveApiKey();
    request.Model = settings->AiModel;
    request.Prompt = BuildPrompt(lines, polishLevel);
    request.TimeoutSeconds = settings->AiTimeoutSeconds;
    const int limitSeconds = settings->AiTimeoutSeconds < 1
                                 ? kDefaultLimitSeconds
                                 : std::min(settings->AiTimeoutSeconds, kLongestLimitSeconds);

    // Filled on the chat client's thread; read here once the stream has ended.
    auto answer = std::make_shared<QString>();
    answer->reserve(kAnswerCapacity);
    std::stop_source limit;
    QElapsedTimer watch;
    watch.start();
    {
        const StopDeadline deadline(m_options.Wait, std::chrono::seconds(limitSeconds), limit);
        // Built before the co_await: GCC 12 destroys temporaries of the
        // awaited expression twice.
        const AiVisionService::TextCallback onContent = [answer](const QString& piece) { answer->append(piece); };
        QCoro::Task<void> analysis = Vision().AnalyzeTextStreamAsync(std::move(request), onContent, limit.get_token());
        co_await analysis;
    }
    AppLogger::Info(u"[AiReflow] AnalyzeAsync finished in "_s + QString::number(watch.elapsed()) + u"ms, response "_s +
                    QString::number(answer->size()) + u" chars"_s);
    if (answer->trimmed().isEmpty())
        co_return AiReflowOutcome::Fail(AiReflowOutcome::UnreadableAnswer, u"AI 返回空响应"_s);
    co_return ParseAndValidate(*answer, lines.size());
}

QString AiReflowService::BuildPrompt(const QList<AiReflowInputLine>& lines, int polishLevel)
{
    QString prompt;
    prompt.reserve(lines.size() * 64 + 2048);
    prompt += kIntro;
    prompt += kInputHeader;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const AiReflowInputLine& line = lines.at(i);
        prompt += QString::number(i) + u". "_s;
        prompt += line.Text.isEmpty() ? u" "_s : line.Text;
        if (line.HasGeometry) {
            prompt += u" | x="_s + Fixed(line.X, 0) + u",y="_s + Fixed(line.Y, 0) + u",h="_s + Fixed(line.Height, 1) +
                      u" conf="_s + Fixed(line.Confidence, 2);
        }
        prompt += u'\n';
    }
    prompt += kOutputHeader;
    prompt += kExampleAnswer;
    if (polishLevel > 0) {
        prompt += kPolishHeader;
        prompt += kExampleEdits;
        if (polishLevel <= static_cast<int>(std::size(kPolishLevels)))
            prompt += kPolishLevels[polishLevel - 1];
        prompt += kOrigRule;
    }
    for (const QStringView piece : kRuleSection)
        prompt += piece;
    return prompt;
}

std::optional<QString> AiReflowService::ExtractJson(const QString& answer)
{
    QString text = answer.trimmed();
    if (text.contains(u"<think>"_s, Qt::CaseInsensitive)) {
        static const QRegularExpression closed(uR"(<think>[\s\S]*?</think>)"_s,
                                               QRegularExpression::CaseInsensitiveOption);
        // A reasoning section the model never closed runs to the end.
        static const QRegularExpression unclosed(uR"(<think>[\s\S]*)"_s, QRegularExpression::CaseInsensitiveOption);
        text = text.remove(closed).trimmed();
        text = text.remove(unclosed).trimmed();
    }
    if (text.startsWith(u"```"_s)) {
        const qsizetype lineEnd = text.indexOf(u'\n');
        if (lineEnd >= 0) {
            text = text.mid(lineEnd + 1);
            const qsizetype fence = text.lastIndexOf(u"```"_s);
            if (fence >= 0)
                text.truncate(fence);
            text = text.trimmed();
        }
    }
    const qsizetype first = text.indexOf(u'{');
    const qsizetype last = text.lastIndexOf(u'}');
    if (first < 0 || last < first)
        return std::nullopt;
    return text.mid(first, last - first + 1);
}

AiReflowDecision AiReflowService::ParseDecision(const QString& json)
{
    const JsonTree root = JsonTree::Parse(json.toUtf8());
    const JsonTree* blocks = root.Member(u"blocks");
    if (!blocks || !blocks->IsArray())
        Refuse(u"缺少 blocks 数组"_s);
    AiReflowDecision decision;
    for (const JsonTree& element : blocks->Elements())
        decision.Blocks.append(ReadBlock(element));
    decision.Styles = ReadStyles(root);
    if (const JsonTree* edits = root.Member(u"edits"); edits && edits->IsArray()) {
        for (const JsonTree& element : edits->Elements()) {
            if (std::optional<AiReflowEdit> edit = ReadEdit(element))
                decision.Edits.append(std::move(*edit));
        }
    }
    return decision;
}

std::optional<QString> AiReflowService::ReadStyleEnum(const JsonTree& styles, QStringView key,
                                                      std::initializer_list<QStringView> allowed)
{
    const JsonTree* value = styles.Member(key);
    if (!value || !value->IsString() || value->Text().isEmpty() || value->Text() == u"null")
        return std::nullopt;
    for (const QStringView word : allowed) {
        if (value->Text().compare(word, Qt::CaseInsensitive) == 0)
            return word.toString();
    }
    return std::nullopt;
}

AiReflowOutcome AiReflowService::ParseAndValidate(const QString& answer, qsizetype lineCount)
{
    const std::optional<QString> json = ExtractJson(answer);
    if (!json)
        return AiReflowOutcome::Fail(AiReflowOutcome::UnreadableAnswer, u"AI 返回中未找到 JSON 对象"_s);
    AiReflowDecision decision;
    try {
        decision = ParseDecision(*json);
    } catch (const std::exception& error) {
        return AiReflowOutcome::Fail(AiReflowOutcome::UnreadableAnswer,
                                     u"AI 返回 JSON 解析失败："_s + QString::fromUtf8(error.what()));
    }
    if (decision.Blocks.isEmpty())
        return AiReflowOutcome::Fail(AiReflowOutcome::InvalidDecision, u"AI 决策不含任何排版块"_s);
    qint64 expected = 0;
    for (const AiReflowBlock& block : decision.Blocks) {
        if (block.Lines.isEmpty())
            return AiReflowOutcome::Fail(AiReflowOutcome::InvalidDecision, u"存在行号为空的排版块"_s);
        for (const qint32 line : block.Lines) {
            if (line != expected) {
                return AiReflowOutcome::Fail(AiReflowOutcome::InvalidDecision,
                                             u"行号校验失败：期望第 "_s + QString::number(expected) +
                                                 u" 行，实际引用第 "_s + QString::number(line) + u" 行（要求 0.."_s +
                                                 QString::number(lineCount - 1) + u" 全覆盖恰好一次且不重排）"_s);
            }
            ++expected;
        }
    }
    if (expected != lineCount) {
        return AiReflowOutcome::Fail(AiReflowOutcome::InvalidDecision,
                                     u"行号覆盖不完整：应覆盖 "_s + QString::number(lineCount) + u" 行，实际仅 "_s +
                                         QString::number(expected) + u" 行"_s);
    }
    return AiReflowOutcome::Success(std::move(decision));
}

} // namespace Ostrane::Core
