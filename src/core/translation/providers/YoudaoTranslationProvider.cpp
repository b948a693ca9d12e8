#include "core/translation/providers/YoudaoTranslationProvider.h"

#include "core/translation/TranslationLanguage.h"
#include "core/translation/TranslationService.h"
#include "core/translation/providers/InvalidCredentialError.h"
#include "core/translation/providers/KeyedServiceJson.h"

#include <QCryptographicHash>
#include <QHash>
#include <QUuid>

#include <exception>

namespace Ostrane::Core {

namespace {

const QString YoudaoTextOperation = QStringLiteral("YoudaoTranslationProvider.TranslateTextAsync");
const QString YoudaoImageOperation = QStringLiteral("YoudaoTranslationProvider.TranslateImageAsync");

// The service verifies the signature over these exact bytes: UTF-8, every
// byte outside A-Z a-z 0-9 - _ . ~ as %XX with upper-case hex, a space as
// "+". QUrlQuery leaves other characters alone.
QByteArray EncodeFormValue(const QString& value)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray encoded;
    const QByteArray utf8 = value.toUtf8();
    encoded.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

QByteArray EncodeForm(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray form;
    for (const auto& [name, value] : fields) {
        if (!form.isEmpty())
            form += '&';
        form += EncodeFormValue(name) + '=' + EncodeFormValue(value);
    }
    return form;
}

// "en2zh-CHS" gives "en"; a value without a hyphen gives none.
QString DetectedFromPair(const QString& pair)
{
    const qsizetype hyphen = pair.indexOf(u'-');
    if (pair.isEmpty() || hyphen < 0)
        return {};
    const QString first = pair.left(hyphen);
    const qsizetype two = first.indexOf(u'2');
    return two >= 0 ? first.left(two) : first;
}

} // namespace

QUrl YoudaoTranslationProvider::DefaultOrigin()
{
    return QUrl(QStringLiteral("https://openapi.youdao.com"));
}

YoudaoTranslationProvider::YoudaoTranslationProvider(const QString& appKey, const QString& appSecret,
                                                     Net::HttpClient* client, int timeoutMs, QUrl origin, Clock clock)
    : m_appKey(InvalidCredentialError::Required(appKey, QStringLiteral("appKey")))
    , m_appSecret(InvalidCredentialError::Required(appSecret, QStringLiteral("appSecret")))
    , m_origin(std::move(origin))
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
    , m_transport(client, timeoutMs)
{}

QFuture<std::pair<bool, QString>> YoudaoTranslationProvider::ValidateAsync(std::stop_token cancel)
{
    return TranslateTextAsync(QStringLiteral("Hello"), QStringLiteral("auto"), QStringLiteral("zh"), cancel)
        .then(&KeyedServiceTransport::ValidationOf);
}

QString YoudaoTranslationProvider::GenerateSalt()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString YoudaoTranslationProvider::GetCurrentUnixTimeSeconds() const
{
    return QString::number(m_clock().toSecsSinceEpoch());
}

QString YoudaoTranslationProvider::TruncateInput(const QString& q)
{
    if (q.size() <= 20)
        return q;
    return q.left(10) + QString::number(q.size()) + q.right(10);
}

QString YoudaoTranslationProvider::ComputeSha256(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

YoudaoTranslationProvider::Fields YoudaoTranslationProvider::Signature(const QString& q) const
{
    const QString salt = GenerateSalt();
    const QString curtime = GetCurrentUnixTimeSeconds();
    const QString sign = ComputeSha256(m_appKey + TruncateInput(q) + salt + curtime + m_appSecret);
    return {{QStringLiteral("salt"), salt}, {QStringLiteral("curtime"), curtime}, {QStringLiteral("sign"), sign}};
}

KeyedServiceRequest YoudaoTranslationProvider::Request(const QString& path, const Fields& fields, qint64 maxReplyBytes,
                                                       const QString& operation) const
{
    KeyedServiceRequest request;
    request.Url = m_origin.resolved(QUrl(path));
    request.Headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}};
    request.Body = EncodeForm(fields);
    request.MaxReplyBytes = maxReplyBytes;
    request.Operation = operation;
    return request;
}

QFuture<TextTranslationResult> YoudaoTranslationProvider::TranslateTextAsync(const QString& text, const QString& source,
                                                                             const QString& target,
                                                                             std::stop_token cancel)
{
    if (text.isEmpty())
        return QtFuture::makeReadyFuture(TextTranslationResult::Ok(QStringLiteral("")));
    const Fields signature = Signature(text);
    const Fields fields{
        {QStringLiteral("q"), text},
        {QStringLiteral("from"), TranslationLanguage::GetYoudaoCode(source)},
        {QStringLiteral("to"), TranslationLanguage::GetYoudaoCode(target)},
        {QStringLiteral("appKey"), m_appKey},
        signature.at(0),
        {QStringLiteral("signType"), QStringLiteral("v3")},
        signature.at(1),
        signature.at(2),
    };
    return m_transport
        .PostAsync(Request(QStringLiteral("/api"), fields, KeyedServiceTransport::TextReplyLimit, YoudaoTextOperation),
                   cancel)
        .then([text, timeout = m_transport.TimeoutMessage()](const KeyedServiceReply& reply) {
            return KeyedServiceTransport::TextResultOf(
                reply, timeout, [&text](const QString& replyBody) { return ParseTextResponse(replyBody, text); });
        });
}

QFuture<ImageTranslationResult> YoudaoTranslationProvider::TranslateImageAsync(const QByteArray& bytes,
                                                                               const QString& source,
                                                                               const QString& target,
                                                                               std::stop_token cancel)
{
    if (bytes.isEmpty())
        return QtFuture::makeReadyFuture(
            ImageTranslationResult::Fail(ImageTranslationFailure::Unknown, QStringLiteral("图片数据为空"), 0));
    const QString picture = QString::fromLatin1(bytes.toBase64());
    const Fields signature = Signature(picture);
    const Fields fields{
        {QStringLiteral("type"), QStringLiteral("1")},
        {QStringLiteral("q"), picture},
        {QStringLiteral("from"), TranslationLanguage::GetYoudaoCode(source)},
        {QStringLiteral("to"), TranslationLanguage::GetYoudaoCode(target)},
        {QStringLiteral("appKey"), m_appKey},
        signature.at(0),
        signature.at(1),
        {QStringLiteral("signType"), QStringLiteral("v3")},
        signature.at(2),
        {QStringLiteral("docType"), QStringLiteral("json")},
        {QStringLiteral("render"), QStringLiteral("1")},
    };
    return m_transport
        .PostAsync(Request(QStringLiteral("/ocrtransapi"), fields, KeyedServiceTransport::PictureReplyLimit,
                           YoudaoImageOperation),
                   cancel)
        .then([timeout = m_transport.TimeoutMessage()](const KeyedServiceReply& reply) {
            return KeyedServiceTransport::ImageResultOf(reply, timeout, &ParseImageResponse);
        });
}

TextTranslationResult YoudaoTranslationProvider::ParseTextResponse(const QString& body, const QString& sourceText)
{
    try {
        const JsonTree root = KeyedServiceJson::ParseObject(body);
        if (const JsonTree* errorCode = root.Member(u"errorCode")) {
            // The text reply always quotes its code.
            if (errorCode->IsNumber())
                throw std::runtime_error("errorCode 不是字符串");
            const QString code = KeyedServiceJson::CodeText(*errorCode, u"errorCode");
            if (code != u"0")
                return TextTranslationResult::Fail(code, FormatYoudaoError(code));
        }
        const JsonTree* translation = root.Member(u"translation");
        if (!translation || !translation->IsArray()) {
            return TextTranslationResult::Fail(QStringLiteral("PARSE_ERROR"),
                                               QStringLiteral("有道翻译响应格式异常: ") +
                                                   KeyedServiceTransport::QuoteBody(body));
        }
        QString translated;
        for (const JsonTree& line : translation->Elements()) {
            if (!translated.isEmpty())
                translated += u'\n';
            if (line.IsNull())
                continue;
            if (!line.IsString())
                throw std::runtime_error("translation 的元素不是字符串");
            translated += line.Text();
        }
        const QString detected = DetectedFromPair(KeyedServiceJson::OptionalString(root, u"l"));
        QList<TranslationTextPair> pairs;
        const JsonTree* query = root.Member(u"query");
        if (query && query->IsString() && query->Text() == sourceText &&
            TranslationService::SplitSentences(sourceText).size() == 1 &&
            TranslationService::SplitSentences(translated).size() == 1) {
            pairs.append({0, static_cast<int>(sourceText.size()), 0, static_cast<int>(translated.size())});
        }
        return TextTranslationResult::Ok(translated, detected, pairs);
    } catch (const std::exception& fault) {
        return TextTranslationResult::Fail(QStringLiteral("PARSE_ERROR"),
                                           QStringLiteral("解析有道翻译响应失败: ") + QString::fromUtf8(fault.what()));
    }
}

QString YoudaoTranslationProvider::FormatYoudaoError(const QString& code)
{
    static const QHash<QString, QString> messages{
        {QStringLiteral("101"), QStringLiteral("缺少必填参数，请检查 APP ID 和密钥")},
        {QStringLiteral("102"), QStringLiteral("不支持的语言类型")},
        {QStringLiteral("103"), QStringLiteral("翻译文本过长")},
        {QStringLiteral("104"), QStringLiteral("不支持的 API 类型")},
        {QStringLiteral("105"), QStringLiteral("不支持的签名类型")},
        {QStringLiteral("106"), QStringLiteral("不支持的响应类型")},
        {QStringLiteral("107"), QStringLiteral("不支持的传输加密类型")},
        {QStringLiteral("108"), QStringLiteral("应用 ID 无效，请检查 APP ID 是否正确")},
        {QStringLiteral("109"), QStringLiteral("BatchRequest 格式不正确")},
        {QStringLiteral("110"), QStringLiteral("无相关服务的有效实例")},
        {QStringLiteral("111"), QStringLiteral("开发者账号无效")},
        {QStringLiteral("112"), QStringLiteral("请求服务无效")},
        {QStringLiteral("113"), QStringLiteral("查询为空")},
        {QStringLiteral("201"), QStringLiteral("解密失败，可能是密钥错误")},
        {QStringLiteral("202"), QStringLiteral("签名检验失败，请检查 APP ID 和密钥是否正确")},
        {QStringLiteral("203"), QStringLiteral("访问 IP 地址不在可访问 IP 列表中")},
        {QStringLiteral("205"), QStringLiteral("请求的接口与平台的接入方式不一致")},
        {QStringLiteral("206"), QStringLiteral("请求时间不在有效期内")},
        {QStringLiteral("207"), QStringLiteral("重放请求")},
        {QStringLiteral("301"), QStringLiteral("辞典查询失败")},
        {QStringLiteral("302"), QStringLiteral("小语种查询失败")},
        {QStringLiteral("303"), QStringLiteral("服务的并发数超过限制")},
        {QStringLiteral("304"), QStringLiteral("服务未开通，请在有道智云开通翻译服务")},
        {QStringLiteral("401"), QStringLiteral("账户已经欠费")},
        {QStringLiteral("402"), QStringLiteral("offlinesign 不可用")},
        {QStringLiteral("411"), QStringLiteral("访问频率受限，请稍后重试")},
        {QStringLiteral("412"), QStringLiteral("超过最大请求字符数")},
    };
    const auto known = messages.constFind(code);
    if (known != messages.constEnd())
        return *known;
    return QStringLiteral("有道翻译错误 [") + code + QStringLiteral("]");
}

ImageTranslationResult YoudaoTranslationProvider::ParseImageResponse(const QString& body, qint64 elapsedMs)
{
    const KeyedServiceJson::PictureReplyShape shape{TranslationProvider::Youdao,
                                                    u"errorCode",
                                                    u"msg",
                                                    u"lanFrom",
                                                    u"render_image",
                                                    u"resRegions",
                                                    QStringLiteral("响应中缺少 render_image"),
                                                    QStringLiteral("errorCode=0 且无识别区域"),
                                                    &MapImageFailure};
    return KeyedServiceJson::ParsePictureReply(body, elapsedMs, shape);
}

ImageTranslationFailure YoudaoTranslationProvider::MapImageFailure(const QString& code)
{
    static const QHash<QString, ImageTranslationFailure> kinds{
        {QStringLiteral("108"), ImageTranslationFailure::AuthFailed},
        {QStringLiteral("111"), ImageTranslationFailure::AuthFailed},
        {QStringLiteral("112"), ImageTranslationFailure::AuthFailed},
        {QStringLiteral("102"), ImageTranslationFailure::LanguageUnsupported},
        {QStringLiteral("113"), ImageTranslationFailure::NoText},
        {QStringLiteral("110"), ImageTranslationFailure::ServiceNotEnabled},
        {QStringLiteral("304"), ImageTranslationFailure::ServiceNotEnabled},
        {QStringLiteral("401"), ImageTranslationFailure::Quota},
        {QStringLiteral("411"), ImageTranslationFailure::RateLimited},
        {QStringLiteral("1411"), ImageTranslationFailure::RateLimited},
        {QStringLiteral("5411"), ImageTranslationFailure::RateLimited},
        {QStringLiteral("500"), ImageTranslationFailure::Server},
        {QStringLiteral("503"), ImageTranslationFailure::Server},
        {QStringLiteral("504"), ImageTranslationFailure::Server},
    };
    return kinds.value(code, ImageTranslationFailure::Unknown);
}

} // namespace Ostrane::Core
