#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrane::Core {

// One sentence of a text as a range of UTF-16 code units.
struct TranslationSourceSpan
{
    int Start = 0;
    int Length = 0;

    bool operator==(const TranslationSourceSpan&) const = default;
};

// A source sentence and its translation inside the translated text.
struct TranslationTextPair
{
    int SourceStart = 0;
    int SourceLength = 0;
    int TargetStart = 0;
    int TargetLength = 0;

    bool operator==(const TranslationTextPair&) const = default;
};

// The result of one text translation. Null strings stand for "none".
struct TextTranslationResult
{
    bool Success = false;
    QString Text;
    // As the provider reports it.
    QString DetectedLanguage;
    QString ErrorMessage;
    QString ErrorCode;
    QList<TranslationTextPair> Pairs;

    static TextTranslationResult Ok(const QString& text, const QString& detectedLanguage = {},
                                    const QList<TranslationTextPair>& pairs = {});
    static TextTranslationResult Fail(const QString& code, const QString& message);
    // The text, or "[code] message".
    QString ToString() const;
};

// One translation per input segment, in input order, or a failure.
struct TextSegmentsTranslationResult
{
    bool Success = false;
    QStringList Translations;
    QString ErrorCode;
    QString ErrorMessage;

    static TextSegmentsTranslationResult Ok(const QStringList& translations);
    static TextSegmentsTranslationResult Fail(const QString& code, const QString& message);
};

enum class ImageTranslationFailure
{
    None = 0,
    NotConfigured = 1,
    TooLarge = 2,
    NoText = 3,
    AuthFailed = 4,
    ServiceNotEnabled = 5,
    Quota = 6,
    RateLimited = 7,
    Timeout = 8,
    LanguageUnsupported = 9,
    Upstream = 10,
    Server = 11,
    Network = 12,
    Unknown = 13,
    OutputUnsupported = 14,
};

QString ToString(ImageTranslationFailure failure);

// The result of one picture translation.
struct ImageTranslationResult
{
    bool Success = false;
    // The translated picture, encoded.
    QByteArray ImageBytes;
    // An internal language code; null when unknown.
    QString DetectedLanguage;
    // Detail for logs and the text form; null when there is none.
    QString ErrorMessage;
    // Time of the provider request, 0 without one.
    qint64 ElapsedMs = 0;
    ImageTranslationFailure Failure = ImageTranslationFailure::Unknown;
    // Text regions whose translation could not be written back.
    int UnfilledCount = 0;

    static ImageTranslationResult Ok(const QByteArray& imageBytes, const QString& detectedLanguage = {},
                                     qint64 elapsedMs = 0, int unfilledCount = 0);
    static ImageTranslationResult Fail(ImageTranslationFailure failure, const QString& message, qint64 elapsedMs = 0);

    // The text shown to the user for this outcome.
    QString UserMessage() const;
    QString ToString() const;
};

// One finished text translation as the translation windows keep and show it.
struct TranslationResult
{
    QString SourceText = QStringLiteral("");
    QString TranslatedText = QStringLiteral("");
    QList<TranslationTextPair> SentencePairs;
    QString From = QStringLiteral("auto");
    QString To = QStringLiteral("zh");
    QString DetectedLanguage;
    // The provider's name as the caller gives it.
    QString Provider = QStringLiteral("");
    QString ErrorCode;
    QString ErrorMessage;
    double ElapsedSeconds = 0;
    QDateTime Timestamp = QDateTime::currentDateTime();

    static TranslationResult Ok(const QString& sourceText, const QString& translatedText, const QString& from,
                                const QString& to, const QString& detectedLanguage, const QString& provider,
                                double elapsedSeconds, const QList<TranslationTextPair>& sentencePairs = {});
    static TranslationResult Fail(const QString& sourceText, const QString& from, const QString& to,
                                  const QString& provider, const QString& errorCode, const QString& errorMessage);
};

} // namespace Ostrane::Core
