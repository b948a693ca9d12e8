#pragma once

#include "core/ai/AiApiConfig.h"
#include "core/ai/AiProtocolType.h"

#include <QCoroTask>

#include <QString>

#include <stop_token>

namespace Ostrane::Core {

class AppSettings;
class AiVisionService;

// The web-search query of a grounded question: the model is asked for a
// few keywords about the picture or the selected text, and its answer is
// cleaned into one line of at most MaxChars characters.
class AiSearchQuery
{
public:
    static constexpr int MaxChars = 80;
    // The longest part of a text question that reaches a query.
    static constexpr int MaxTextChars = 300;

    // The text trimmed and cut to MaxTextChars.
    static QString TrimForQuery(const QString& text);
    // The request to the model; textMode for a question about text.
    static QString BuildPrompt(bool textMode, const QString& text);
    // The model's answer without think sections, punctuation and line breaks.
    static QString Clean(const QString& answer);
    // What is searched when the model gave nothing usable.
    static QString Fallback(bool textMode, const QString& text);

    // Asks the model and returns the cleaned query, or the fallback when the
    // model failed. A cancelled token ends it with OperationCanceledError.
    // Any thread but the service's.
    static QCoro::Task<QString> GenerateSearchQueryAsync(QString imageBase64, QString text, AiProtocolType protocol,
                                                         QString model, AiApiConfig provider, int timeoutSeconds,
                                                         std::stop_token token, AiVisionService* service = nullptr);
};

} // namespace Ostrane::Core
