#pragma once

#include "core/translation/ITranslationProvider.h"
#include "core/translation/providers/KeyedServiceTransport.h"

#include <QUrl>

namespace Ostrane::Core {

// Baidu's large-model text translation and its picture translation, with the
// user's app id and API key (a bearer token).
class BaiduTranslationProvider final : public ITranslationProvider
{
public:
    static QUrl DefaultOrigin();

    // Blank credentials throw InvalidCredentialError, the app id first.
    // Without a client the provider uses one of its own.
    BaiduTranslationProvider(const QString& appId, const QString& apiKey, Net::HttpClient* client, int timeoutMs,
                             QUrl origin = DefaultOrigin());

    TranslationProvider Kind() const override { return TranslationProvider::Baidu; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token cancel) override;
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& source, const QString& target,
                                                      std::stop_token cancel) override;
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& bytes, const QString& source,
                                                        const QString& target, std::stop_token cancel) override;

private:
    KeyedServiceRequest Request(const QString& path, const QByteArray& body, qint64 maxReplyBytes,
                                const QString& operation) const;
    static TextTranslationResult ParseTextResponse(const QString& body, const QString& sourceText);
    static QString FormatBaiduError(const QString& code, const QString& detail);
    static ImageTranslationResult ParseImageResponse(const QString& body, qint64 elapsedMs);
    static ImageTranslationFailure MapImageFailure(const QString& code);

    QString m_appId;
    QString m_apiKey;
    QUrl m_origin;
    KeyedServiceTransport m_transport;
};

} // namespace Ostrane::Core
