#pragma once

#include "core/translation/ITranslationProvider.h"
#include "core/translation/providers/KeyedServiceTransport.h"

#include <QDateTime>
#include <QUrl>

#include <functional>

namespace Ostrane::Core {

// Youdao's open text and picture translation, every request signed with the
// app secret, which itself never leaves the machine.
class YoudaoTranslationProvider final : public ITranslationProvider
{
public:
    // The current UTC time; tests fix it.
    using Clock = std::function<QDateTime()>;

    static QUrl DefaultOrigin();

    // Blank credentials throw InvalidCredentialError, the app key first.
    // Without a client the provider uses one of its own.
    YoudaoTranslationProvider(const QString& appKey, const QString& appSecret, Net::HttpClient* client, int timeoutMs,
                              QUrl origin = DefaultOrigin(), Clock clock = {});

    TranslationProvider Kind() const override { return TranslationProvider::Youdao; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token cancel) override;
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& source, const QString& target,
                                                      std::stop_token cancel) override;
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& bytes, const QString& source,
                                                        const QString& target, std::stop_token cancel) override;

    // A fresh UUID as 32 lower-case hex digits.
    static QString GenerateSalt();
    // Whole seconds since 1970 by the clock, in decimal.
    QString GetCurrentUnixTimeSeconds() const;
    // What the signature covers of a long value: its first 10 UTF-16 units,
    // its length and its last 10.
    static QString TruncateInput(const QString& q);
    // SHA-256 of the UTF-8 bytes as 64 lower-case hex digits.
    static QString ComputeSha256(const QString& text);

private:
    using Fields = QList<std::pair<QString, QString>>;

    // salt, curtime and sign of a new request for this value of "q".
    Fields Signature(const QString& q) const;
    KeyedServiceRequest Request(const QString& path, const Fields& fields, qint64 maxReplyBytes,
                                const QString& operation) const;
    static TextTranslationResult ParseTextResponse(const QString& body, const QString& sourceText);
    static QString FormatYoudaoError(const QString& code);
    static ImageTranslationResult ParseImageResponse(const QString& body, qint64 elapsedMs);
    static ImageTranslationFailure MapImageFailure(const QString& code);

    QString m_appKey;
    QString m_appSecret;
    QUrl m_origin;
    Clock m_clock;
    KeyedServiceTransport m_transport;
};

} // namespace Ostrane::Core
