#pragma once

#include "core/ai/AiSearchResult.h"
#include "core/ai/StopDeadline.h"

#include <QCoroTask>

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <memory>
#include <stop_token>

namespace Ostrane::Core {

namespace Net {
class HttpClient;
struct HttpRequest;
} // namespace Net

// The web search behind grounded AI answers: a SearXNG instance when one is
// configured, then DuckDuckGo's HTML page, then Bing's; the first that finds
// pages wins. It also finds a picture for each page and writes the pages as
// numbered sources for the prompt. Coroutines resume on the caller's thread;
// parsing runs on the pool.
class AiWebSearchService
{
public:
    static constexpr std::chrono::seconds RequestTimeout{20};
    static constexpr std::chrono::seconds PageTimeout{4};
    static constexpr qint64 MaxPageBytes = 307200;
    // A longer search reply is unreadable: the next backend is asked.
    static constexpr qint64 MaxReplyBytes = 8 * 1024 * 1024;
    static constexpr int MaxParallelThumbnails = 4;
    static constexpr int MaxSnippetChars = 200;

    // Scheme and host of the fixed endpoints.
    struct Hosts
    {
        QString DuckDuckGo = QStringLiteral("https://html.duckduckgo.com");
        QString Bing = QStringLiteral("https://www.bing.com");
        QString Favicon = QStringLiteral("https://www.google.com");
    };

    struct Options
    {
        Hosts Endpoints;
        // Trusted besides the system's authorities.
        QList<QSslCertificate> ExtraAuthorities;
        // Empty: real timers.
        StopDeadline::Delay Wait;
    };

    AiWebSearchService();
    explicit AiWebSearchService(Options options);
    ~AiWebSearchService();
    AiWebSearchService(const AiWebSearchService&) = delete;
    AiWebSearchService& operator=(const AiWebSearchService&) = delete;

    // The one service of the process, made on first use.
    static AiWebSearchService& Instance();

    // At most maxResults pages of the first backend that finds any; empty
    // when none does. Fails only with OperationCanceledError: the caller's
    // stop, or a backend that did not answer within RequestTimeout.
    QCoro::Task<QList<AiSearchResult>> SearchAsync(QString searxAddress, QString query, int maxResults,
                                                   std::stop_token token);
    // The results with their picture addresses: the page's preview image,
    // else the site's icon. Never fails; results not reached before a stop
    // keep their old address.
    QCoro::Task<QList<AiSearchResult>> EnrichWithThumbnailsAsync(QList<AiSearchResult> results, std::stop_token token);
    // The numbered sources block of a grounded prompt.
    static QString BuildSearchContextPrompt(const QList<AiSearchResult>& results);

    // Steps, public for their tests.
    static QList<AiSearchResult> ParseSearxJson(const QString& json, int max);
    static QList<AiSearchResult> ParseDuckDuckGoHtml(const QString& html, int max);
    static QString DecodeDdgUrl(const QString& link);
    static QList<AiSearchResult> ParseBingHtml(const QString& html, int max);
    // Bing's target; not checked for a web scheme when it was encoded.
    static QString DecodeBingUrl(const QString& link);
    static QString CleanText(const QString& text);
    static QString GetDomain(const QString& url);
    // Every character but ASCII letters, digits and "-_.~" as %XX of its UTF-8.
    static QString EscapeQuery(const QString& text);
    // The picture address of one page; the site's icon on any failure.
    QCoro::Task<QString> FetchThumbnailAsync(QString pageUrl, std::stop_token token);
    QString FaviconUrl(const QString& host) const;

private:
    QCoro::Task<QList<AiSearchResult>> SearchSearxJsonAsync(QString base, QString query, int max,
                                                            std::stop_token token);
    QCoro::Task<QList<AiSearchResult>> SearchDuckDuckGoHtmlAsync(QString query, int max, std::stop_token token);
    QCoro::Task<QList<AiSearchResult>> SearchBingHtmlAsync(QString query, int max, std::stop_token token);
    // The reply's text; HttpRequestError for a failed exchange or a status
    // outside 2xx, OperationCanceledError for a stop or the time-out.
    QCoro::Task<QString> GetTextAsync(QString address, std::stop_token token);
    Net::HttpRequest BrowserRequest(const QString& address) const;

    Options m_options;
    std::unique_ptr<Net::HttpClient> m_client;
};

} // namespace Ostrane::Core
