#pragma once

#include "core/ai/AiReflowDecision.h"
#include "core/ai/AiReflowInputLine.h"
#include "core/ai/AiReflowOutcome.h"
#include "core/ai/StopDeadline.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

namespace Ostrane::Core {

class AiVisionService;
class JsonTree;

// Asks the configured AI model to restructure recognised lines into titles,
// paragraphs, lists, code, quotes and single lines, with the punctuation
// style of the text and, on request, proofreading edits; checks that the
// answer covers every line once and in order. Holds no state between runs.
class AiReflowService
{
public:
    struct Options
    {
        // Null: the process's shared client.
        AiVisionService* Vision = nullptr;
        // Empty: real timers.
        StopDeadline::Delay Wait;
    };

    AiReflowService();
    explicit AiReflowService(Options options);
    AiReflowService(const AiReflowService&) = delete;
    AiReflowService& operator=(const AiReflowService&) = delete;

    // The one service of the process, made on first use.
    static AiReflowService& Instance();

    // Whether the single-provider AI settings name an address and a usable key.
    static bool IsConfigured();

    // The decision for these lines at this polish level (0 none, 1 to 3).
    // Reads the AI settings, so it is called on the UI thread, and continues
    // there: the outcome arrives on the calling thread. A failed request is
    // not an outcome: it ends the task with the chat client's error, and
    // running out of the AI time-out ends it as cancelled.
    QCoro::Task<AiReflowOutcome> AnalyzeAsync(QList<AiReflowInputLine> lines, int polishLevel);

    // The steps, on their own.
    static QString BuildPrompt(const QList<AiReflowInputLine>& lines, int polishLevel);
    static AiReflowOutcome ParseAndValidate(const QString& answer, qsizetype lineCount);
    // The JSON object inside an answer with reasoning or a Markdown fence around it.
    static std::optional<QString> ExtractJson(const QString& answer);
    // Throws std::runtime_error with the message to show when it does not read.
    static AiReflowDecision ParseDecision(const QString& json);
    // The allowed word a style value names, ignoring case; none for anything else.
    static std::optional<QString> ReadStyleEnum(const JsonTree& styles, QStringView key,
                                                std::initializer_list<QStringView> allowed);

private:
    AiVisionService& Vision() const;

    Options m_options;
};

} // namespace Ostrane::Core
