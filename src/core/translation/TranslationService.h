#pragma once

#include "core/translation/TranslationConfig.h"
#include "core/translation/TranslationResults.h"

#include <QFuture>
#include <QStringList>

#include <functional>
#include <memory>
#include <stop_token>

namespace Ostrane::Core {

// One translation service's protocol.
class ITranslationProvider
{
public:
    virtual ~ITranslationProvider() = default;
    virtual QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& from,
                                                              const QString& to, std::stop_token cancel) = 0;
    // PNG bytes in, the translated picture out.
    virtual QFuture<ImageTranslationResult> TranslateImageAsync(const QByteArray& png,
                                                                const TranslationConfig& config) = 0;
};

// A translation service for one configuration: the configuration and the
// provider made for it, none when the configuration is not valid or no
// protocol for its service is available in this build.
class TranslationService
{
public:
    using ProviderFactory = std::function<std::shared_ptr<ITranslationProvider>(const TranslationConfig&)>;
    static constexpr const char* NotConfiguredCode = "NOT_CONFIGURED";
    static inline const QString NotConfiguredMessage = QStringLiteral("请先在设置中配置翻译服务 API 密钥");

    explicit TranslationService(TranslationConfig config);

    const TranslationConfig& Config() const { return m_config; }
    const std::shared_ptr<ITranslationProvider>& Provider() const { return m_provider; }

    static std::shared_ptr<ITranslationProvider> CreateProvider(const TranslationConfig& config);
    // Where providers come from; without one no service translates.
    static void SetProviderFactory(ProviderFactory factory);

    // Without a provider: a failure with the code "NOT_CONFIGURED".
    QFuture<TextTranslationResult> TranslateTextAsync(const QString& text, const QString& from, const QString& to,
                                                      std::stop_token cancel = {}) const;

private:
    TranslationConfig m_config;
    std::shared_ptr<ITranslationProvider> m_provider;
};

} // namespace Ostrane::Core
