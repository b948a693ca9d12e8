// A question grounded in a web search: the model plans a query about the
// picture, the web is searched with it, and the question is asked inside a
// prompt that allows only the pages found; the plain answer otherwise.

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "core/ai/AiSearchQuery.h"
#include "core/ai/AiWebSearchService.h"
#include "core/settings/AppSettings.h"
#include "windows/ai/AiVisionResultWindow.h"

#include <QStringList>

namespace Ostrane::Windows {

using Core::AiSearchResult;
using Core::AppLogger;

namespace {

constexpr int MaxSearchResults = 5;

} // namespace

Core::AiWebSearchService& AiVisionResultWindow::WebSearch()
{
    Core::AiWebSearchService* injected = GetEnvironment().WebSearch;
    return injected != nullptr ? *injected : Core::AiWebSearchService::Instance();
}

void AiVisionResultWindow::SetSearchStatus(const std::stop_source& cancellation, const QString& text)
{
    if (IsCurrentAnalysis(cancellation) && !cancellation.stop_requested())
        SetStatus(text);
}

QString AiVisionResultWindow::BuildGroundedPrompt(const QString& question, const QString& context, bool hasImage)
{
    const QStringList parts = {
        QStringLiteral("用户的问题/需求："),
        question,
        QString(),
        QStringLiteral("以下是联网检索到的相关网页内容（唯一的事实来源）："),
        context,
        QString(),
        QStringLiteral("回答规则（必须严格遵守）："),
        QStringLiteral("- 你必须只根据上面提供的网页内容来回答用户的问题") +
            (hasImage ? QStringLiteral("；同时结合图片内容组织表达。") : QStringLiteral("。")),
        QStringLiteral("- 如果网页内容中没有提及用户想知道的信息，请明确回答“未找到相关信息”，不要臆测。"),
        QStringLiteral("- 引用网页内容时，只在对应句末用 [1] [2] 等编号标注来源，禁止在正文中粘贴或显示 "
                       "URL，禁止使用 [[n]](url) 这种链接写法。"),
        QStringLiteral("- 不要编造来源、不要引用未提供的网页") +
            (hasImage ? QStringLiteral("；与图片主题无关的内容不要展开。") : QStringLiteral("。")),
        QStringLiteral("- 输出要简洁清晰：优先用短句与分点，避免长段落、空话与重复；不要在回答末尾自行输出「参考来源」"
                       "列表，界面会自动展示。"),
    };
    return parts.join(u'\n');
}

QCoro::Task<void> AiVisionResultWindow::RunSearchThenAnswerAsync(
    Core::AiVisionRequest request, QString question, QString model, Core::AiProtocolType protocol,
    Core::AiApiConfig provider, std::shared_ptr<AiStopwatch> stopwatch, QPointer<QWidget> statusRow,
    QPointer<Controls::SelectableMarkdownTextBlock> answerView, std::stop_source cancellation)
{
    // The awaits below never block this thread; the window may close meanwhile.
    const QPointer<AiVisionResultWindow> self(this);
    const std::stop_token token = cancellation.get_token();
    if (token.stop_requested()) {
        HandleCancelled(statusRow, stopwatch, cancellation);
        co_return;
    }
    QString endpoint;
    int timeoutSeconds = 60;
    if (const std::shared_ptr<Core::AppSettings> settings = Core::AppSettings::Current()) {
        endpoint = settings->AiSearchEndpoint;
        timeoutSeconds = settings->AiTimeoutSeconds;
    }
    Core::AiWebSearchService& search = WebSearch();

    std::exception_ptr failure;
    try {
        SetSearchStatus(cancellation, QStringLiteral("正在规划检索策略..."));
        QCoro::Task<QString> planning = Core::AiSearchQuery::GenerateSearchQueryAsync(
            request.ImageBase64, QString(), protocol, model, provider, timeoutSeconds, token);
        const QString query = co_await planning;
        if (!self)
            co_return;
        if (token.stop_requested()) {
            self->HandleCancelled(statusRow, stopwatch, cancellation);
            co_return;
        }
        self->SetSearchStatus(cancellation, QStringLiteral("正在联网检索相关网页..."));
        QCoro::Task<QList<AiSearchResult>> searching = search.SearchAsync(endpoint, query, MaxSearchResults, token);
        const QList<AiSearchResult> results = co_await searching;
        if (!self)
            co_return;
        if (token.stop_requested()) {
            self->HandleCancelled(statusRow, stopwatch, cancellation);
            co_return;
        }
        AppLogger::Info(QStringLiteral("[AiVisionWindow] Search results: ") + QString::number(results.size()));
        if (results.isEmpty()) {
            self->SetSearchStatus(cancellation, QStringLiteral("未检索到相关网页，仅依据图片分析"));
            self->RunStreamingAnswerAsync(std::move(request), std::move(question), std::move(stopwatch), statusRow,
                                          answerView, std::move(cancellation), {});
            co_return;
        }
        Core::AiVisionRequest grounded;
        grounded.Protocol = request.Protocol;
        grounded.BaseUrl = provider.BaseUrl;
        grounded.ApiKey = provider.GetEffectiveApiKey();
        grounded.Model = model;
        grounded.Prompt = BuildGroundedPrompt(question, Core::AiWebSearchService::BuildSearchContextPrompt(results),
                                              !request.ImageBase64.trimmed().isEmpty());
        grounded.ImageBase64 = request.ImageBase64;
        grounded.MimeType = request.MimeType;
        grounded.TimeoutSeconds = timeoutSeconds;
        auto appendSources = [self, results, token] {
            if (self) [[maybe_unused]]
                QCoro::Task<void> appending = self->AppendSourcesSectionAsync(results, token);
        };
        self->RunStreamingAnswerAsync(std::move(grounded), std::move(question), std::move(stopwatch), statusRow,
                                      answerView, std::move(cancellation), std::move(appendSources));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (token.stop_requested()) {
        self->HandleCancelled(statusRow, stopwatch, cancellation);
        co_return;
    }
    // Also the search client's own time-out: it ends as a cancellation the
    // question did not ask for.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        AppLogger::Error(QStringLiteral("[AiVisionWindow] Search flow failed: ") + Core::ExceptionTypeName(error),
                         error);
    } catch (...) {
        AppLogger::Error(QStringLiteral("[AiVisionWindow] Search flow failed: unknown"));
    }
    self->SetSearchStatus(cancellation, QStringLiteral("联网流程失败，回退普通分析"));
    self->RunStreamingAnswerAsync(std::move(request), std::move(question), std::move(stopwatch), statusRow, answerView,
                                  std::move(cancellation), {});
}

} // namespace Ostrane::Windows
