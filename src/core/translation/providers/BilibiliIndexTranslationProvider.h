#pragma once

#include "core/translation/ITranslationProvider.h"
#include "core/translation/TranslationResults.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <stdexcept>
#include <stop_token>
#include <utility>

namespace Ostrane::Core {

namespace Net {
class HttpClient;
}

// The free "bilibili-index" LLM service behind a chat-completions endpoint
// that needs no key. Every task becomes one Chinese prompt sent as a single
// user message; document answers may stream in as server-sent events. Holds
// nothing mutable: concurrent calls are independent.
class BilibiliIndexTranslationProvider final : public ITranslationProvider, public IFreeTranslationProvider
{
public:
    static constexpr int DefaultTimeoutMs = 30000;
    // A whole answer beyond this is refused rather than read into memory.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;
    static constexpr qsizetype MaxDocumentAnswerChars = 2'000'000;

    // The service's public origin.
    static QUrl DefaultOrigin();

    // Without a client, the process-wide one; a time-out of 0 or less is the
    // default. The origin is scheme, host and port only.
    BilibiliIndexTranslationProvider(Net::HttpClient* client, int timeoutMs, QUrl origin = DefaultOrigin());

    int TimeoutMs() const { return m_timeoutMs; }

    TranslationProvider Kind() const override { return TranslationProvider::BilibiliIndex; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token cancel) override;
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& source, const QString& target,
                                                      std::stop_token cancel) override;
    // The service never returns pictures: always OutputUnsupported, nothing sent.
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& bytes, const QString& source,
                                                        const QString& target, std::stop_token cancel) override;
    // The prompt as it is; the text is the model's cleaned answer.
    QFuture<TextTranslationResult> TranslatePromptAsync(const QString& prompt, std::stop_token cancel);
    QFuture<TextSegmentsTranslationResult> TranslateSegmentsAsync(const QStringList& segments, const QString& source,
                                                                  const QString& target,
                                                                  std::stop_token cancel) override;
    QFuture<TextTranslationResult> TranslateDocumentAsync(const QString& text, const QString& source,
                                                          const QString& target, PartialCallback onPartial,
                                                          std::stop_token cancel) override;

    // The compact, pure-ASCII request body.
    static QByteArray BuildRequest(const QString& prompt, bool stream);

    static TextTranslationResult InvalidResponse();
    static TextSegmentsTranslationResult BadAlignment();
    static TextTranslationResult BadDocument();

    // Reads the model's growing {"segments":[{"id":..,"text":..}]} answer of
    // one document, records each sentence's translation once its item is
    // complete, and checks the finished answer against what it recorded.
    class DocumentAccumulator
    {
    public:
        // An answer that cannot become a valid document.
        class ParseError : public std::runtime_error
        {
        public:
            using std::runtime_error::runtime_error;
        };

        DocumentAccumulator(QString sourceText, QList<TranslationSourceSpan> spans);

        // Records every item the chunk completes; true when it recorded any.
        // Throws ParseError.
        bool Append(QStringView chunk);
        // The gaps and translations so far, in source order, up to the first
        // sentence still missing.
        TextTranslationResult Snapshot() const;
        // The final result, or BadDocument.
        TextTranslationResult Complete() const;

    private:
        enum class Opening
        {
            // White space, then a reasoning block, a fence line or the object.
            Leading,
            InReasoning,
            AfterReasoning,
            InFenceLine,
            AfterFenceLine,
        };

        bool FindStart();
        void RecordItem(qsizetype end);

        QString m_sourceText;
        QList<TranslationSourceSpan> m_spans;
        QString m_buffer;
        QStringList m_translations;
        // Next buffer index to examine, before and after the start.
        qsizetype m_scan = 0;
        int m_depth = 0;
        qsizetype m_itemStart = -1;
        bool m_started = false;
        bool m_inString = false;
        bool m_escapePending = false;
        Opening m_opening = Opening::Leading;
        // Where the search for a reasoning block's end or a fence line's end goes on.
        qsizetype m_searchFrom = 0;
    };

private:
    Net::HttpClient* m_client;
    int m_timeoutMs;
    QUrl m_origin;
};

} // namespace Ostrane::Core
