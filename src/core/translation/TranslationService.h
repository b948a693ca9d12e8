#pragma once

#include "core/translation/ITranslationProvider.h"
#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationResults.h"

#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace Ostrane::Core {

// The one door every feature translates through: the provider for a
// configuration with the policy around it (language pair, one delayed retry
// on rate limiting, batches, streamed documents, pictures shrunk below the
// upload limit) and log lines that never carry a text or a key. Immutable;
// operations complete on the thread that started them.
class TranslationService
{
public:
    using ProviderFactory = std::function<std::shared_ptr<ITranslationProvider>(const TranslationConfig&)>;
    // A wait that ends early, with OperationCanceledError, when the token fires.
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    static constexpr std::chrono::milliseconds SegmentSpacing{1100};
    static constexpr std::chrono::milliseconds RetryDelay{1500};
    static constexpr qsizetype UploadLimitBytes = 3'750'000;
    static constexpr int FreeBatchSegments = 64;
    static constexpr int FreeBatchChars = 4000;

    // Without a delay the waits are real timers.
    explicit TranslationService(TranslationConfig config, Delay delay = {});

    const TranslationConfig& Config() const;
    const std::shared_ptr<ITranslationProvider>& Provider() const;

    // None for a configuration that is not valid.
    static std::shared_ptr<ITranslationProvider> CreateProvider(const TranslationConfig& config);
    // Tests put their own providers here.
    static void SetProviderFactory(ProviderFactory factory);
    static QCoro::Task<void> WaitAsync(std::chrono::milliseconds span, std::stop_token cancel);

    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token cancel = {}) const;

    // With the configured languages, switched to the secondary target for a
    // text already in the target's language.
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, std::stop_token cancel) const;
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& source, const QString& target,
                                                      std::stop_token cancel = {}) const;

    QFuture<TextTranslationResult> TranslateDocumentAsync(const QString& text, std::stop_token cancel = {}) const;
    // The callback gets the free service's snapshots while they stream in, or
    // the one final success of any other provider; never a failure.
    QFuture<TextTranslationResult> TranslateDocumentAsync(const QString& text, const QString& source,
                                                          const QString& target,
                                                          IFreeTranslationProvider::PartialCallback onPartial,
                                                          std::stop_token cancel = {}) const;

    QFuture<TextSegmentsTranslationResult> TranslateSegmentsAsync(const QStringList& segments, const QString& source,
                                                                  const QString& target,
                                                                  std::stop_token cancel = {}) const;

    // With the configured languages; a picture already in the target's
    // language is sent again to the secondary target.
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& bytes, std::stop_token cancel = {}) const;
    QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& bytes, const QString& source,
                                                        const QString& target, std::stop_token cancel = {}) const;

    // The sentences of a text, in order.
    static QList<TranslationSourceSpan> SplitSentences(const QString& text);

    // Targets Baidu's picture translation cannot render.
    static bool IsBaiduImageUnsupported(const QString& code);
    // The bytes to upload, at most UploadLimitBytes: unchanged when small
    // enough, else a shrinking JPEG; none when that fails.
    static std::optional<QByteArray> PrepareUploadBytes(const QByteArray& bytes);
    // Scaled onto white at JPEG quality 85.
    static QByteArray EncodeJpeg(const QImage& bitmap, float scale);

    // What the operations in flight share; kept alive by them.
    struct State;

private:
    std::shared_ptr<const State> m_state;
};

} // namespace Ostrane::Core
