#include "core/translation/TranslationResults.h"

namespace Ostrane::Core {

TextTranslationResult TextTranslationResult::Ok(const QString& text, const QString& detectedLanguage,
                                                const QList<TranslationTextPair>& pairs)
{
    TextTranslationResult result;
    result.Success = true;
    result.Text = text;
    result.DetectedLanguage = detectedLanguage;
    result.Pairs = pairs;
    return result;
}

TextTranslationResult TextTranslationResult::Fail(const QString& code, const QString& message)
{
    TextTranslationResult result;
    result.ErrorCode = code;
    result.ErrorMessage = message;
    return result;
}

QString TextTranslationResult::ToString() const
{
    if (Success)
        return Text.isNull() ? QStringLiteral("") : Text;
    return u'[' + ErrorCode + QStringLiteral("] ") + ErrorMessage;
}

TextSegmentsTranslationResult TextSegmentsTranslationResult::Ok(const QStringList& translations)
{
    TextSegmentsTranslationResult result;
    result.Success = true;
    result.Translations = translations;
    return result;
}

TextSegmentsTranslationResult TextSegmentsTranslationResult::Fail(const QString& code, const QString& message)
{
    TextSegmentsTranslationResult result;
    result.ErrorCode = code;
    result.ErrorMessage = message;
    return result;
}

QString ToString(ImageTranslationFailure failure)
{
    switch (failure) {
    case ImageTranslationFailure::None:
        return QStringLiteral("None");
    case ImageTranslationFailure::NotConfigured:
        return QStringLiteral("NotConfigured");
    case ImageTranslationFailure::TooLarge:
        return QStringLiteral("TooLarge");
    case ImageTranslationFailure::NoText:
        return QStringLiteral("NoText");
    case ImageTranslationFailure::AuthFailed:
        return QStringLiteral("AuthFailed");
    case ImageTranslationFailure::ServiceNotEnabled:
        return QStringLiteral("ServiceNotEnabled");
    case ImageTranslationFailure::Quota:
        return QStringLiteral("Quota");
    case ImageTranslationFailure::RateLimited:
        return QStringLiteral("RateLimited");
    case ImageTranslationFailure::Timeout:
        return QStringLiteral("Timeout");
    case ImageTranslationFailure::LanguageUnsupported:
        return QStringLiteral("LanguageUnsupported");
    case ImageTranslationFailure::Upstream:
        return QStringLiteral("Upstream");
    case ImageTranslationFailure::Server:
        return QStringLiteral("Server");
    case ImageTranslationFailure::Network:
        return QStringLiteral("Network");
    case ImageTranslationFailure::Unknown:
        return QStringLiteral("Unknown");
    case ImageTranslationFailure::OutputUnsupported:
        return QStringLiteral("OutputUnsupported");
    }
    return QString::number(static_cast<int>(failure));
}

ImageTranslationResult ImageTranslationResult::Ok(const QByteArray& imageBytes, const QString& detectedLanguage,
                                                  qint64 elapsedMs, int unfilledCount)
{
    ImageTranslationResult result;
    result.Success = true;
    result.ImageBytes = imageBytes;
    result.DetectedLanguage = detectedLanguage;
    result.ElapsedMs = elapsedMs;
    result.Failure = ImageTranslationFailure::None;
    result.UnfilledCount = unfilledCount;
    return result;
}

ImageTranslationResult ImageTranslationResult::Fail(ImageTranslationFailure failure, const QString& message,
                                                    qint64 elapsedMs)
{
    ImageTranslationResult result;
    result.Failure = failure;
    result.ErrorMessage = message;
    result.ElapsedMs = elapsedMs;
    return result;
}

QString ImageTranslationResult::UserMessage() const
{
    switch (Failure) {
    case ImageTranslationFailure::None:
        return UnfilledCount <= 0
                   ? QStringLiteral("翻译完成")
                   : QStringLiteral("翻译完成，") + QString::number(UnfilledCount) + QStringLiteral(" 处未能回填");
    case ImageTranslationFailure::NotConfigured:
        return QStringLiteral("请先在设置中配置翻译凭证");
    case ImageTranslationFailure::TooLarge:
        return QStringLiteral("图片过大，无法翻译，请缩小选区后重试");
    case ImageTranslationFailure::NoText:
        return QStringLiteral("未识别到可翻译的文字");
    case ImageTranslationFailure::AuthFailed:
        return QStringLiteral("翻译服务鉴权失败，请检查设置中的 APP ID 与密钥");
    case ImageTranslationFailure::ServiceNotEnabled:
        return QStringLiteral("该账户未开通图片翻译服务，请到产商控制台开通");
    case ImageTranslationFailure::Quota:
        return QStringLiteral("翻译账户余额不足");
    case ImageTranslationFailure::RateLimited:
        return QStringLiteral("翻译请求过于频繁，请稍后再试");
    case ImageTranslationFailure::Timeout:
        return !ErrorMessage.isNull() ? ErrorMessage : QStringLiteral("翻译请求超时，请检查网络后重试");
    case ImageTranslationFailure::LanguageUnsupported:
        return QStringLiteral("该语种不支持图片翻译，请改用「文本翻译」模式");
    case ImageTranslationFailure::Upstream:
        return QStringLiteral("翻译服务处理图片时出错，请稍后重试");
    case ImageTranslationFailure::Server:
        return QStringLiteral("翻译服务暂时不可用，请稍后重试");
    case ImageTranslationFailure::Network:
        return QStringLiteral("翻译请求失败：网络不可达");
    case ImageTranslationFailure::OutputUnsupported:
        return QStringLiteral("当前服务不返回译文图片，请使用「图片到文本」模式");
    case ImageTranslationFailure::Unknown:
        break;
    }
    return QStringLiteral("翻译失败: ") + (!ErrorMessage.isNull() ? ErrorMessage : QStringLiteral("未知错误"));
}

QString ImageTranslationResult::ToString() const
{
    if (Success)
        return QStringLiteral("图片翻译成功 ") + QString::number(ImageBytes.size()) + QStringLiteral("B/") +
               QString::number(ElapsedMs) + QStringLiteral("ms");
    return u'[' + Core::ToString(Failure) + QStringLiteral("] ") +
           (!ErrorMessage.isNull() ? ErrorMessage : UserMessage());
}

TranslationResult TranslationResult::Ok(const QString& sourceText, const QString& translatedText, const QString& from,
                                        const QString& to, const QString& detectedLanguage, const QString& provider,
                                        double elapsedSeconds, const QList<TranslationTextPair>& sentencePairs)
{
    TranslationResult result;
    result.SourceText = sourceText;
    result.TranslatedText = translatedText;
    result.From = from;
    result.To = to;
    result.DetectedLanguage = detectedLanguage;
    result.Provider = provider;
    result.ElapsedSeconds = elapsedSeconds;
    result.SentencePairs = sentencePairs;
    return result;
}

TranslationResult TranslationResult::Fail(const QString& sourceText, const QString& from, const QString& to,
                                          const QString& provider, const QString& errorCode,
                                          const QString& errorMessage)
{
    TranslationResult result;
    result.SourceText = sourceText;
    result.From = from;
    result.To = to;
    result.Provider = provider;
    result.ErrorCode = errorCode;
    result.ErrorMessage = errorMessage;
    return result;
}

} // namespace Ostrane::Core
