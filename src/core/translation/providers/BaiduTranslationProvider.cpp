#include "core/translation/providers/BaiduTranslationProvider.h"

#include "base/util/OrderedJsonWriter.h"
#include "core/translation/TranslationLanguage.h"
#include "core/translation/providers/InvalidCredentialError.h"
#include "core/translation/providers/KeyedServiceJson.h"

#include <QElapsedTimer>
#include <QHash>

#include <exception>
#include <optional>

namespace Ostrane::Core {

namespace {

const QString TextOperation = QStringLiteral("BaiduTranslationProvider.TranslateTextAsync");
const QString ImageOperation = QStringLiteral("BaiduTranslationProvider.TranslateImageAsync");

} // namespace

QUrl BaiduTranslationProvider::DefaultOrigin()
{
    return QUrl(QStringLiteral("https://fanyi-api.baidu.com"));
}

BaiduTranslationProvider::BaiduTranslationProvider(const QString& appId, const QString& apiKey, Net::HttpClient* client,
                                                   int timeoutMs, QUrl origin)
    : m_appId(InvalidCredentialError::Required(appId, QStringLiteral("appId")))
    , m_apiKey(InvalidCredentialError::Required(apiKey, QStringLiteral("apiKey")))
    , m_origin(std::move(origin))
    , m_transport(client, timeoutMs)
{}

QFuture<std::pair<bool, QString>> BaiduTranslationProvider::ValidateAsync(std::stop_token cancel)
{
    return TranslateTextAsync(QStringLiteral("Hello"), QStringLiteral("auto"), QStringLiteral("zh"), cancel)
        .then(&KeyedServiceTransport::ValidationOf);
}

KeyedServiceRequest BaiduTranslationProvider::Request(const QString& path, const QByteArray& body, qint64 maxReplyBytes,
                                                      const QString& operation) const
{
    KeyedServiceRequest request;
    request.Url = m_origin.resolved(QUrl(path));
    request.Headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                       {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_apiKey.toUtf8()}};
    request.Body = body;
    request.MaxReplyBytes = maxReplyBytes;
    request.Operation = operation;
    return request;
}

QFuture<TextTranslationResult> BaiduTranslationProvider::TranslateTextAsync(const QString& text, const QString& source,
                                                                            const QString& target,
                                                                            std::stop_token cancel)
{
    if (text.isEmpty())
        return QtFuture::makeReadyFuture(TextTranslationResult::Ok(QStringLiteral("")));
    OrderedJsonWriter body;
    body.BeginObject()
        .Name(u"appid")
        .String(m_appId)
        .Name(u"q")
        .String(text)
        .Name(u"from")
        .String(TranslationLanguage::GetBaiduCode(source))
        .Name(u"to")
        .String(TranslationLanguage::GetBaiduCode(target))
        .Name(u"model_type")
        .String(u"llm")
        .EndObject();
    const KeyedServiceRequest request = Request(QStringLiteral("/ait/api/aiTextTranslate"), body.ToUtf8(),
                                                KeyedServiceTransport::TextReplyLimit, TextOperation);
    return m_transport.PostAsync(request, cancel)
        .then([text, timeout = m_transport.TimeoutMessage()](const KeyedServiceReply& reply) {
            return KeyedServiceTransport::TextResultOf(
                reply, timeout, [&text](const QString& replyBody) { return ParseTextResponse(replyBody, text); });
        });
}

QFuture<ImageTranslationResult> BaiduTranslationProvider::TranslateImageAsync(const QByteArray& bytes,
                                                                              const QString& source,
                                                                              const QString& target,
                                                                              std::stop_token cancel)
{
    if (bytes.isEmpty())
        return QtFuture::makeReadyFuture(
            ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, QStringLiteral("图片数据为空"), 0));
    OrderedJsonWriter body;
    body.BeginObject()
        .Name(u"from")
        .String(TranslationLanguage::GetBaiduCode(source))
        .Name(u"to")
        .String(TranslationLanguage::GetBaiduCode(target))
        .Name(u"appid")
        .String(m_appId)
        .Name(u"content")
        .String(QString::fromLatin1(bytes.toBase64()))
        .Name(u"paste")
        .Int(1)
        .Name(u"need_intervene")
        .Int(0)
        .Name(u"view_type")
        .Int(1)
        .Name(u"model_type")
        .String(u"nmt")
        .EndObject();
    const KeyedServiceRequest request = Request(QStringLiteral("/ait/api/picture/translate"), body.ToUtf8(),
                                                KeyedServiceTransport::PictureReplyLimit, ImageOperation);
    return m_transport.PostAsync(request, cancel)
        .then([timeout = m_transport.TimeoutMessage()](const KeyedServiceReply& reply) {
            return KeyedServiceTransport::ImageResultOf(reply, timeout, &ParseImageResponse);
        });
}

TextTranslationResult BaiduTranslationProvider::ParseTextResponse(const QString& body, const QString& sourceText)
{
    try {
        const JsonTree root = KeyedServiceJson::ParseObject(body);
        std::optional<QString> code;
        if (const JsonTree* errorCode = root.Member(u"error_code")) {
            // Present means failure, even "0".
            code = KeyedServiceJson::CodeText(*errorCode, u"error_code");
        } else if (const JsonTree* error = root.Member(u"error"); error && error->IsString()) {
            code = error->Text();
        }
        if (code) {
            QString detail = KeyedServiceJson::OptionalString(root, u"error_msg");
            if (detail.isNull())
                detail = QStringLiteral("百度翻译返回错误");
            return TextTranslationResult::Fail(*code, FormatBaiduError(*code, detail));
        }
        const QString from = KeyedServiceJson::OptionalString(root, u"from");
        const JsonTree* sentences = root.Member(u"trans_result");
        if (!sentences || !sentences->IsArray()) {
            return TextTranslationResult::Fail(QStringLiteral("PARSE_ERROR"),
                                               QStringLiteral("百度翻译响应格式异常: ") +
                                                   KeyedServiceTransport::QuoteBody(body));
        }
        QString translated;
        QList<TranslationTextPair> pairs;
        qsizetype cursor = 0;
        for (const JsonTree& sentence : sentences->Elements()) {
            if (!sentence.IsObject())
                throw std::runtime_error("trans_result 的元素不是对象");
            if (!sentence.Member(u"dst"))
                continue;
            if (!translated.isEmpty())
                translated += u'\n';
            const QString dst = KeyedServiceJson::OptionalString(sentence, u"dst");
            const JsonTree* src = sentence.Member(u"src");
            if (src && src->IsString() && !src->Text().isEmpty()) {
                const qsizetype found = sourceText.indexOf(src->Text(), cursor);
                if (found >= 0 && !dst.trimmed().isEmpty()) {
                    pairs.append({static_cast<int>(found), static_cast<int>(src->Text().size()),
                                  static_cast<int>(translated.size()), static_cast<int>(dst.size())});
                    cursor = found + src->Text().size();
                }
            }
            translated += dst;
        }
        return TextTranslationResult::Ok(translated, from, pairs);
    } catch (const std::exception& fault) {
        return TextTranslationResult::Fail(QStringLiteral("PARSE_ERROR"),
                                           QStringLiteral("解析百度翻译响应失败: ") + QString::fromUtf8(fault.what()));
    }
}

QString BaiduTranslationProvider::FormatBaiduError(const QString& code, const QString& detail)
{
    static const QHash<QString, QString> messages{
        {QStringLiteral("52001"), QStringLiteral("请求超时，请重试")},
        {QStringLiteral("52002"), QStringLiteral("系统错误，请重试")},
        {QStringLiteral("52003"), QStringLiteral("未授权用户，请确保已在百度开放平台开通「大模型文本翻译」服务")},
        {QStringLiteral("54000"), QStringLiteral("必填参数为空，请检查 APP ID 和翻译内容")},
        {QStringLiteral("54001"), QStringLiteral("API Key 鉴权失败，请检查 API Key 和 APP ID 是否正确匹配")},
        {QStringLiteral("54002"), QStringLiteral("请检查 APP ID 是否正确")},
        {QStringLiteral("54003"), QStringLiteral("访问频率受限，请稍后重试")},
        {QStringLiteral("54004"), QStringLiteral("账户余额不足")},
        {QStringLiteral("54005"), QStringLiteral("请求文本过长（单次最大 6000 字符）")},
        {QStringLiteral("13000001"), QStringLiteral("服务异常，请稍后重试")},
    };
    const auto known = messages.constFind(code);
    if (known != messages.constEnd())
        return *known;
    return QStringLiteral("百度翻译错误 [") + code + QStringLiteral("]: ") + detail;
}

ImageTranslationResult BaiduTranslationProvider::ParseImageResponse(const QString& body, qint64 elapsedMs)
{
    const KeyedServiceJson::PictureReplyShape shape{TranslationProvider::Baidu,
                                                    u"error_code",
                                                    u"error_msg",
                                                    u"from",
                                                    u"paste_img",
                                                    u"contents",
                                                    QStringLiteral("响应中缺少 paste_img"),
                                                    QStringLiteral("error_code=0 且 contents 为空"),
                                                    &MapImageFailure};
    return KeyedServiceJson::ParsePictureReply(body, elapsedMs, shape);
}

ImageTranslationFailure BaiduTranslationProvider::MapImageFailure(const QString& code)
{
    static const QHash<QString, ImageTranslationFailure> kinds{
        {QStringLiteral("54001"), ImageTranslationFailure::AuthFailed},
        {QStringLiteral("55002"), ImageTranslationFailure::AuthFailed},
        {QStringLiteral("55007"), ImageTranslationFailure::AuthFailed},
        {QStringLiteral("55001"), ImageTranslationFailure::LanguageUnsupported},
        {QStringLiteral("52003"), ImageTranslationFailure::Server},
        {QStringLiteral("53001"), ImageTranslationFailure::Server},
        {QStringLiteral("55003"), ImageTranslationFailure::NoText},
        {QStringLiteral("54003"), ImageTranslationFailure::RateLimited},
        {QStringLiteral("59004"), ImageTranslationFailure::RateLimited},
        {QStringLiteral("54004"), ImageTranslationFailure::Quota},
        {QStringLiteral("55004"), ImageTranslationFailure::Upstream},
        {QStringLiteral("55005"), ImageTranslationFailure::TooLarge},
        {QStringLiteral("55006"), ImageTranslationFailure::ServiceNotEnabled},
    };
    if (code.size() != 5)
        return ImageTranslationFailure::Unknown;
    return kinds.value(code, ImageTranslationFailure::Unknown);
}

} // namespace Ostrane::Core
