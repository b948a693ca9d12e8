#include "core/ai/AiWebSearchService.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "core/ai/AiThumbnailFetch.h"
#include "core/net/HttpClient.h"
#include "core/net/HttpRequestError.h"
#include "core/textsticker/HtmlEntities.h"
#include "core/translation/TranslationService.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent>

#include <stdexcept>
#include <vector>

namespace Ostrane::Core {

namespace {

const QByteArray UserAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36");
const QByteArray AcceptLanguage = QByteArrayLiteral("zh-CN,zh;q=0.9,en;q=0.8");
const QString CrLf = QStringLiteral("\r\n");

constexpr QRegularExpression::PatternOptions HtmlPattern =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// A SearXNG reply that is not the JSON the parser reads.
class SearxFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

bool StartsWithWebScheme(const QString& text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// A string or null member; anything else is a format error.
QString SearxString(const QJsonObject& object, const QString& name)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw SearxFormatError("a result field is not a string");
    return value.toString();
}

// Runs a parser on the pool; the HTML patterns are no work for the UI thread.
QCoro::Task<QList<AiSearchResult>> ParseOnPool(QList<AiSearchResult> (*parse)(const QString&, int), QString text,
                                               int max)
{
    QFuture<QList<AiSearchResult>> parsing = QtConcurrent::run(parse, std::move(text), max);
    const QList<AiSearchResult> results = co_await parsing;
    co_return results;
}

void LogParseFailure(const QString& parser, const std::exception& error)
{
    AppLogger::Warn(QStringLiteral("[AiSearch] ") + parser + QStringLiteral(" failed: ") + ExceptionTypeName(error));
}

} // namespace

AiWebSearchService::AiWebSearchService()
    : AiWebSearchService(Options())
{}

AiWebSearchService::AiWebSearchService(Options options)
    : m_options(std::move(options))
    , m_client(std::make_unique<Net::HttpClient>(m_options.ExtraAuthorities))
{
    if (!m_options.Wait)
        m_options.Wait = &TranslationService::WaitAsync;
}

AiWebSearchService::~AiWebSearchService() = default;

AiWebSearchService& AiWebSearchService::Instance()
{
    static AiWebSearchService service;
    // A request still starting at exit would reach a TLS library whose exit
    // handlers have already run.
    static const bool stopsWithApplication = [] {
        qAddPostRoutine([] { service.m_client->Stop(); });
        return true;
    }();
    (void)stopsWithApplication;
    return service;
}

// ---- search

QCoro::Task<QList<AiSearchResult>> AiWebSearchService::SearchAsync(QString searxAddress, QString query, int maxResults,
                                                                   std::stop_token token)
{
    if (query.trimmed().isEmpty())
        co_return QList<AiSearchResult>();

    if (!searxAddress.trimmed().isEmpty()) {
        QString base = searxAddress.trimmed();
        while (base.endsWith(u'/'))
            base.chop(1);
        try {
            QCoro::Task<QList<AiSearchResult>> searching = SearchSearxJsonAsync(base, query, maxResults, token);
            const QList<AiSearchResult> results = co_await searching;
            if (!results.isEmpty()) {
                AppLogger::Info(QStringLiteral("[AiSearch] SearXNG success via '") + searxAddress +
                                QStringLiteral("', results=") + QString::number(results.size()));
                co_return results;
            }
        } catch (const OperationCanceledError&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("[AiSearch] SearXNG '") + searxAddress + QStringLiteral("' failed: ") +
                            ExceptionTypeName(error));
        }
    }

    try {
        QCoro::Task<QList<AiSearchResult>> searching = SearchDuckDuckGoHtmlAsync(query, maxResults, token);
        const QList<AiSearchResult> results = co_await searching;
        if (!results.isEmpty()) {
            AppLogger::Info(QStringLiteral("[AiSearch] DuckDuckGo success, results=") +
                            QString::number(results.size()));
            co_return results;
        }
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiSearch] DuckDuckGo failed: ") + ExceptionTypeName(error));
    }

    try {
        QCoro::Task<QList<AiSearchResult>> searching = SearchBingHtmlAsync(query, maxResults, token);
        const QList<AiSearchResult> results = co_await searching;
        if (!results.isEmpty()) {
            AppLogger::Info(QStringLiteral("[AiSearch] Bing success, results=") + QString::number(results.size()));
            co_return results;
        }
    } catch (const OperationCanceledError&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::Warn(QStringLiteral("[AiSearch] Bing failed: ") + ExceptionTypeName(error));
    }

    AppLogger::Warn(QStringLiteral("[AiSearch] All search backends returned no results for query chars=") +
                    QString::number(query.size()));
    co_return QList<AiSearchResult>();
}

QCoro::Task<QList<AiSearchResult>> AiWebSearchService::SearchSearxJsonAsync(QString base, QString query, int max,
                                                                            std::stop_token token)
{
    const QString address = base + QStringLiteral("/search?q=") + EscapeQuery(query) +
                            QStringLiteral("&format=json&language=zh-CN&safesearch=1&categories=general");
    QCoro::Task<QString> reading = GetTextAsync(address, token);
    QString json = co_await reading;
    QCoro::Task<QList<AiSearchResult>> parsing = ParseOnPool(&ParseSearxJson, std::move(json), max);
    const QList<AiSearchResult> results = co_await parsing;
    co_return results;
}

QCoro::Task<QList<AiSearchResult>> AiWebSearchService::SearchDuckDuckGoHtmlAsync(QString query, int max,
                                                                                 std::stop_token token)
{
    const QString address = m_options.Endpoints.DuckDuckGo + QStringLiteral("/html/?q=") + EscapeQuery(query);
    QCoro::Task<QString> reading = GetTextAsync(address, token);
    QString html = co_await reading;
    QCoro::Task<QList<AiSearchResult>> parsing = ParseOnPool(&ParseDuckDuckGoHtml, std::move(html), max);
    const QList<AiSearchResult> results = co_await parsing;
    co_return results;
}

QCoro::Task<QList<AiSearchResult>> AiWebSearchService::SearchBingHtmlAsync(QString query, int max,
                                                                           std::stop_token token)
{
    const QString address = m_options.Endpoints.Bing + QStringLiteral("/search?q=") + EscapeQuery(query);
    QCoro::Task<QString> reading = GetTextAsync(address, token);
    QString html = co_await reading;
    QCoro::Task<QList<AiSearchResult>> parsing = ParseOnPool(&ParseBingHtml, std::move(html), max);
    const QList<AiSearchResult> results = co_await parsing;
    co_return results;
}

Net::HttpRequest AiWebSearchService::BrowserRequest(const QString& address) const
{
    Net::HttpRequest request;
    request.Url = QUrl(address);
    request.Headers = {{QByteArrayLiteral("User-Agent"), UserAgent},
                       {QByteArrayLiteral("Accept-Language"), AcceptLanguage}};
    request.Timeout = RequestTimeout;
    return request;
}

QCoro::Task<QString> AiWebSearchService::GetTextAsync(QString address, std::stop_token token)
{
    if (token.stop_requested())
        throw OperationCanceledError();
    Net::HttpRequest request = BrowserRequest(address);
    request.MaxBodyBytes = MaxReplyBytes;
    // The caller's stop and the request's limit end the exchange alike.
    std::stop_source linked;
    const std::stop_callback forward(token, [linked]() mutable { linked.request_stop(); });
    const StopDeadline limit(m_options.Wait, RequestTimeout, linked);
    QFuture<Net::HttpResponse> sending = m_client->SendAsync(std::move(request), linked.get_token());
    const Net::HttpResponse response = co_await sending;
    switch (response.Outcome) {
    case Net::HttpOutcome::Completed:
        break;
    case Net::HttpOutcome::Canceled:
    case Net::HttpOutcome::TimedOut:
        throw OperationCanceledError();
    case Net::HttpOutcome::BodyTooLarge:
    case Net::HttpOutcome::NetworkError:
        throw Net::HttpRequestError(response.ErrorText.isEmpty() ? Net::ToString(response.Outcome)
                                                                 : response.ErrorText);
    }
    if (!Net::IsSuccessStatus(response.Status))
        throw Net::HttpRequestError(QStringLiteral("HTTP ") + QString::number(response.Status), response.Status);
    co_return QString::fromUtf8(response.Body);
}

// ---- parsers

QList<AiSearchResult> AiWebSearchService::ParseSearxJson(const QString& json, int max)
{
    QList<AiSearchResult> results;
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw SearxFormatError("the reply is not JSON");
        if (!document.isObject())
            throw SearxFormatError("the reply is not an object");
        const QJsonValue list = document.object().value(QStringLiteral("results"));
        if (!list.isArray())
            return results;
        for (const QJsonValue& element : list.toArray()) {
            if (results.size() >= max)
                break;
            if (!element.isObject())
                throw SearxFormatError("a result is not an object");
            const QJsonObject object = element.toObject();
            AiSearchResult result;
            result.Url = SearxString(object, QStringLiteral("url"));
            result.Title = SearxString(object, QStringLiteral("title"));
            result.Snippet = SearxString(object, QStringLiteral("content"));
            result.Source = SearxString(object, QStringLiteral("engine"));
            if (result.Url.trimmed().isEmpty())
                continue;
            results.append(result);
        }
    } catch (const std::exception& error) {
        LogParseFailure(QStringLiteral("ParseSearxJson"), error);
    }
    return results;
}

QList<AiSearchResult> AiWebSearchService::ParseDuckDuckGoHtml(const QString& html, int max)
{
    QList<AiSearchResult> results;
    try {
        static const QRegularExpression linkPattern(
            QStringLiteral(R"re(<a rel="nofollow" class="result__a" href="([^"]+)"[^>]*>(.*?)</a>)re"), HtmlPattern);
        static const QRegularExpression snippetPattern(
            QStringLiteral(R"re(<a class="result__snippet"[^>]*>(.*?)</a>)re"), HtmlPattern);
        QList<QRegularExpressionMatch> links;
        for (const QRegularExpressionMatch& match : linkPattern.globalMatch(html))
            links.append(match);
        QList<QRegularExpressionMatch> snippets;
        for (const QRegularExpressionMatch& match : snippetPattern.globalMatch(html))
            snippets.append(match);
        for (qsizetype i = 0; i < links.size() && results.size() < max; ++i) {
            AiSearchResult result;
            result.Title = CleanText(links.at(i).captured(2));
            result.Snippet = i < snippets.size() ? CleanText(snippets.at(i).captured(1)) : QString();
            result.Url = DecodeDdgUrl(links.at(i).captured(1));
            if (result.Url.trimmed().isEmpty())
                continue;
            result.Source = QStringLiteral("duckduckgo");
            results.append(result);
        }
    } catch (const std::exception& error) {
        LogParseFailure(QStringLiteral("ParseDuckDuckGoHtml"), error);
    }
    return results;
}

QString AiWebSearchService::DecodeDdgUrl(const QString& link)
{
    const QString key = QStringLiteral("uddg=");
    const qsizetype at = link.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype end = link.indexOf(u'&', start);
    const QString encoded = link.mid(start, end < 0 ? -1 : end - start);
    const QString target = QUrl::fromPercentEncoding(encoded.toUtf8());
    return StartsWithWebScheme(target) ? target : QString();
}

QList<AiSearchResult> AiWebSearchService::ParseBingHtml(const QString& html, int max)
{
    QList<AiSearchResult> results;
    try {
        static const QRegularExpression blockPattern(QStringLiteral(R"re(<li class="b_algo"[^>]*>(.*?)</li>)re"),
                                                     HtmlPattern);
        static const QRegularExpression headingPattern(
            QStringLiteral(R"re(<h2[^>]*><a[^>]+href="([^"]+)"[^>]*>(.*?)</a></h2>)re"), HtmlPattern);
        static const QRegularExpression paragraphPattern(QStringLiteral(R"re(<p[^>]*>(.*?)</p>)re"), HtmlPattern);
        for (const QRegularExpressionMatch& block : blockPattern.globalMatch(html)) {
            if (results.size() >= max)
                break;
            const QString inner = block.captured(1);
            const QRegularExpressionMatch heading = headingPattern.match(inner);
            if (!heading.hasMatch())
                continue;
            const QRegularExpressionMatch paragraph = paragraphPattern.match(inner);
            AiSearchResult result;
            result.Title = CleanText(heading.captured(2));
            result.Snippet = paragraph.hasMatch() ? CleanText(paragraph.captured(1)) : QString();
            result.Url = DecodeBingUrl(heading.captured(1));
            if (result.Url.trimmed().isEmpty())
                continue;
            result.Source = QStringLiteral("bing");
            results.append(result);
        }
    } catch (const std::exception& error) {
        LogParseFailure(QStringLiteral("ParseBingHtml"), error);
    }
    return results;
}

QString AiWebSearchService::DecodeBingUrl(const QString& link)
{
    const QString key = QStringLiteral("u=a1");
    const qsizetype at = link.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return StartsWithWebScheme(link) ? link : QString();
    const qsizetype start = at + key.size();
    const qsizetype end = link.indexOf(u'&', start);
    QString encoded = link.mid(start, end < 0 ? -1 : end - start);
    encoded.replace(u'-', u'+').replace(u'_', u'/');
    switch (encoded.size() % 4) {
    case 1:
        return {};
    case 2:
        encoded += QStringLiteral("==");
        break;
    case 3:
        encoded += u'=';
        break;
    default:
        break;
    }
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return {};
    return QString::fromUtf8(decoded.decoded);
}

QString AiWebSearchService::CleanText(const QString& text)
{
    if (text.isEmpty())
        return text;
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"), HtmlPattern);
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"),
                                           HtmlPattern | QRegularExpression::UseUnicodePropertiesOption);
    QString clean = TextSticker::HtmlEntities::DecodeHtmlEntities(text);
    clean.replace(tags, QStringLiteral(" "));
    clean.replace(spaces, QStringLiteral(" "));
    return clean.trimmed();
}

QString AiWebSearchService::BuildSearchContextPrompt(const QList<AiSearchResult>& results)
{
    QString prompt =
        QStringLiteral("以下是从搜索引擎检索到的相关网页结果（用于辅助回答，引用时请在对应句末标注来源编号 "
                       "[1][2] 等）：") +
        CrLf;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const AiSearchResult& result = results.at(i);
        const QString snippet = result.Snippet.size() > MaxSnippetChars
                                    ? result.Snippet.left(MaxSnippetChars) + QStringLiteral("...")
                                    : result.Snippet;
        prompt += u'[' + QString::number(i + 1) + QStringLiteral("] ") + result.Title + CrLf;
        prompt += QStringLiteral("URL: ") + result.Url + CrLf;
        prompt += QStringLiteral("摘要: ") + snippet + CrLf;
    }
    return prompt;
}

QString AiWebSearchService::EscapeQuery(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString AiWebSearchService::GetDomain(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return {};
    return parsed.host();
}

// ---- thumbnails

QString AiWebSearchService::FaviconUrl(const QString& host) const
{
    if (host.isEmpty())
        return {};
    return m_options.Endpoints.Favicon + QStringLiteral("/s2/favicons?domain=") + EscapeQuery(host) +
           QStringLiteral("&sz=64");
}

QCoro::Task<QList<AiSearchResult>> AiWebSearchService::EnrichWithThumbnailsAsync(QList<AiSearchResult> results,
                                                                                 std::stop_token token)
{
    if (results.isEmpty())
        co_return results;
    // All workers resume on this thread, so the shared list needs no lock.
    struct Work
    {
        QList<AiSearchResult> Results;
        qsizetype Next = 0;
    };
    auto work = std::make_shared<Work>();
    work->Results = std::move(results);
    const auto worker = [](AiWebSearchService* self, std::shared_ptr<Work> shared,
                           std::stop_token stop) -> QCoro::Task<void> {
        while (shared->Next < shared->Results.size() && !stop.stop_requested()) {
            const qsizetype index = shared->Next++;
            QCoro::Task<QString> fetching = self->FetchThumbnailAsync(shared->Results.at(index).Url, stop);
            const QString thumbnail = co_await fetching;
            shared->Results[index].ThumbnailUrl = thumbnail;
        }
    };
    std::vector<QCoro::Task<void>> workers;
    for (int i = 0; i < MaxParallelThumbnails; ++i)
        workers.push_back(worker(this, work, token));
    for (QCoro::Task<void>& running : workers) {
        try {
            co_await running;
        } catch (...) {
            // A lookup that failed keeps its old address.
        }
    }
    QList<AiSearchResult> enriched = work->Results;
    co_return enriched;
}

QCoro::Task<QString> AiWebSearchService::FetchThumbnailAsync(QString pageUrl, std::stop_token token)
{
    const QString host = GetDomain(pageUrl);
    const QString fallback = FaviconUrl(host);
    // Addresses from search results and pages are asked without a click:
    // only public web hosts.
    if (pageUrl.trimmed().isEmpty() || !pageUrl.startsWith(QStringLiteral("http"), Qt::CaseInsensitive) ||
        !AiThumbnailFetch::IsAllowedAddress(QUrl(pageUrl.trimmed(), QUrl::StrictMode)) || token.stop_requested())
        co_return fallback;
    try {
        // The page's own limit is the deadline below, on the service's clock.
        const Net::HttpRequest request = BrowserRequest(pageUrl.trimmed());
        std::stop_source linked;
        const std::stop_callback forward(token, [linked]() mutable { linked.request_stop(); });
        const StopDeadline limit(m_options.Wait, PageTimeout, linked);
        QFuture<std::shared_ptr<Net::HttpStream>> opening = m_client->OpenStreamAsync(request, linked.get_token());
        const std::shared_ptr<Net::HttpStream> stream = co_await opening;
        if (!Net::IsSuccessStatus(stream->Status()))
            co_return fallback;
        QByteArray body;
        while (body.size() < MaxPageBytes) {
            QFuture<std::optional<QByteArray>> reading = stream->ReadAsync();
            const std::optional<QByteArray> piece = co_await reading;
            if (!piece)
                break;
            body += *piece;
        }
        if (linked.stop_requested())
            co_return fallback;
        const QString page = QString::fromUtf8(body.left(MaxPageBytes));
        static const QList<QRegularExpression> patterns = {
            QRegularExpression(
                QStringLiteral(R"re(<meta[^>]+property=["']og:image["'][^>]+content=["']([^"']+)["'])re"), HtmlPattern),
            QRegularExpression(
                QStringLiteral(R"re(<meta[^>]+content=["']([^"']+)["'][^>]+property=["']og:image["'])re"), HtmlPattern),
            QRegularExpression(QStringLiteral(R"re(<link[^>]+rel=["']image_src["'][^>]+href=["']([^"']+)["'])re"),
                               HtmlPattern),
        };
        QString found;
        for (const QRegularExpression& pattern : patterns) {
            const QRegularExpressionMatch match = pattern.match(page);
            if (match.hasMatch()) {
                found = match.captured(1).trimmed();
                break;
            }
        }
        if (found.isEmpty())
            co_return fallback;
        if (found.startsWith(QStringLiteral("//")))
            co_return QStringLiteral("https:") + found;
        if (found.startsWith(u'/') && !host.isEmpty())
            co_return QStringLiteral("https://") + host + found;
        co_return found;
    } catch (...) {
        co_return fallback;
    }
}

} // namespace Ostrane::Core
