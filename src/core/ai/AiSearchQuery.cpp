#include "core/ai/AiSearchQuery.h"

#include "base/logging/AppLogger.h"
#include "base/util/ExceptionText.h"
#include "base/util/OperationCanceledError.h"
#include "core/ai/AiVisionRequest.h"
#include "core/ai/AiVisionService.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace Ostrane::Core {

namespace {

const QString ImageFallback = QStringLiteral("图片");
const QString LastFallback = QStringLiteral("相关内容");

// Written by the service's thread, read once the stream has ended.
struct Collector
{
    QMutex Lock;
    QString Text;
};

} // namespace

QString AiSearchQuery::TrimForQuery(const QString& text)
{
    return text.trimmed().left(MaxTextChars);
}

QString AiSearchQuery::BuildPrompt(bool textMode, const QString& text)
{
    if (textMode) {
        const QStringList lines = {
            QStringLiteral("你是搜索引擎查询词生成器。下面是用户选中的一段文字，你的唯一任务是“规划搜索策略”。"),
            QStringLiteral("【禁止】解释这段文字、回答任何问题、输出任何分析或正文。"),
            QStringLiteral("只输出 1 条用于网络搜索的中文关键词查询，用来检索与该文字主题（产品或品牌）相关的网页。"),
            QStringLiteral("要求：只输出查询词本身，不要任何解释、引号或标点结尾；3-8 个关键词，用空格分隔；"),
            QStringLiteral(
                "从中提取品牌名、产品名、标语、专有名词等可检索信息，并把品牌名与产品类型/中文语境组合起来（例如“IN "
                "LIGHT 松茸 超级食物 罐装”），避免只搜单个英文单词或通用词（如 "
                "light）；避免“这、是、一种、显示”等口语化填充词。"),
            QString(),
            QStringLiteral("用户选中的文字："),
        };
        return lines.join(u'\n') + u'\n' + TrimForQuery(text);
    }
    const QStringList lines = {
        QStringLiteral("你是搜索引擎查询词生成器。现在给你一张图片，你的唯一任务是“规划搜索策略”。"),
        QStringLiteral("【禁止】分析图片内容、禁止回答任何问题、禁止输出任何解释或正文。"),
        QStringLiteral("只输出 1 条用于网络搜索的中文关键词查询，用来检索与该图片主题（产品或品牌）相关的网页。"),
        QStringLiteral("要求：只输出查询词本身，不要任何解释、引号或标点结尾；3-8 个关键词，用空格分隔；"),
        QStringLiteral("从图片中提取品牌名、产品名、标语、专有名词等可检索信息，并把品牌名与产品类型/中文语境组合起来（"
                       "例如“IN LIGHT 松茸 超级食物 罐装”），避免只搜单个英文单词或通用词（如 "
                       "light）；避免“这、是、一种、显示”等口语化填充词。"),
    };
    return lines.join(u'\n');
}

QString AiSearchQuery::Clean(const QString& answer)
{
    QString query = answer;
    if (query.contains(QStringLiteral("<think>"), Qt::CaseInsensitive)) {
        static const QRegularExpression closed(QStringLiteral(R"(<think>[\s\S]*?</think>)"),
                                               QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression open(QStringLiteral(R"(<think>[\s\S]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
        query.remove(closed);
        query.remove(open);
    }
    static const QString replaced = QStringLiteral("\r\n\t\"'“”‘’、，。；：·？?！!【】[]（）()");
    for (QChar& character : query) {
        if (replaced.contains(character))
            character = u' ';
    }
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"), QRegularExpression::UseUnicodePropertiesOption);
    query.replace(spaces, QStringLiteral(" "));
    return query.trimmed().left(MaxChars);
}

QString AiSearchQuery::Fallback(bool textMode, const QString& text)
{
    const QString fallback = textMode ? TrimForQuery(text) : ImageFallback;
    return fallback.trimmed().isEmpty() ? LastFallback : fallback;
}

QCoro::Task<QString> AiSearchQuery::GenerateSearchQueryAsync(QString imageBase64, QString text, AiProtocolType protocol,
                                                             QString model, AiApiConfig provider, int timeoutSeconds,
                                                             std::stop_token token, AiVisionService* service)
{
    const bool textMode = imageBase64.trimmed().isEmpty();
    AiVisionRequest request;
    request.BaseUrl = provider.BaseUrl;
    request.ApiKey = provider.GetEffectiveApiKey();
    request.Model = model;
    request.Prompt = BuildPrompt(textMode, text);
    request.ImageBase64 = imageBase64;
    request.MimeType = QStringLiteral("image/png");
    request.Protocol = protocol;
    request.TimeoutSeconds = timeoutSeconds;

    AiVisionService& client = service != nullptr ? *service : AiVisionService::Instance();
    const auto collector = std::make_shared<Collector>();
    const AiVisionService::TextCallback collect = [collector](const QString& piece) {
        const QMutexLocker locker(&collector->Lock);
        collector->Text += piece;
    };
    std::exception_ptr failure;
    try {
        QCoro::Task<void> asking = textMode ? client.AnalyzeTextStreamAsync(request, collect, {}, token, true)
                                            : client.AnalyzeImageStreamAsync(request, collect, {}, token, true);
        co_await asking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (token.stop_requested())
            throw OperationCanceledError();
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            AppLogger::Warn(QStringLiteral("[AiVisionWindow] Query generation failed: ") + ExceptionTypeName(error));
        } catch (...) {
            AppLogger::Warn(QStringLiteral("[AiVisionWindow] Query generation failed: unknown"));
        }
        co_return Fallback(textMode, text);
    }
    QString answer;
    {
        const QMutexLocker locker(&collector->Lock);
        answer = collector->Text;
    }
    QString query = Clean(answer);
    if (query.trimmed().isEmpty())
        query = Fallback(textMode, text);
    AppLogger::Info(QStringLiteral("[AiVisionWindow] Generated search query chars=") + QString::number(query.size()));
    co_return query;
}

} // namespace Ostrane::Core
