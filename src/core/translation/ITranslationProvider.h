#pragma once

#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationResults.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>
#include <utility>

namespace Ostrane::Core {

// One translation service's protocol. Languages are internal codes; every
// failure comes back as a failure record, and only the caller's token ends an
// operation with OperationCanceledError.
class ITranslationProvider
{
public:
    virtual ~ITranslationProvider() = default;

    virtual TranslationProvider Kind() const = 0;
    // (true, null) when the provider works with its credentials, else (false, why).
    virtual QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token cancel) = 0;
    virtual QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& source,
                                                              const QString& target, std::stop_token cancel) = 0;
    // Encoded picture in, the translated picture out.
    virtual QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& bytes, const QString& source,
                                                                const QString& target, std::stop_token cancel) = 0;
};

// The two extra operations of the free service; the translation service
// reaches them after checking the provider's kind.
class IFreeTranslationProvider
{
public:
    // Awaited before the document translation goes on.
    using PartialCallback = std::function<QFuture<void>(const TextTranslationResult&)>;

    virtual ~IFreeTranslationProvider() = default;

    // One translation per text, in order.
    virtual QFuture<TextSegmentsTranslationResult> TranslateSegmentsAsync(const QStringList& batch,
                                                                          const QString& source, const QString& target,
                                                                          std::stop_token cancel) = 0;
    // A whole text with its sentence pairs; snapshots go to the callback while
    // the answer streams in, when one is given.
    virtual QFuture<TextTranslationResult> TranslateDocumentAsync(const QString& text, const QString& source,
                                                                  const QString& target, PartialCallback onPartial,
                                                                  std::stop_token cancel) = 0;
};

} // namespace Ostrane::Core
