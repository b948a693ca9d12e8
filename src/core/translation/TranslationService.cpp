#include "core/translation/TranslationService.h"

namespace Ostrane::Core {

namespace {

TranslationService::ProviderFactory& Factory()
{
    static TranslationService::ProviderFactory factory;
    return factory;
}

} // namespace

TranslationService::TranslationService(TranslationConfig config)
    : m_config(std::move(config))
    , m_provider(CreateProvider(m_config))
{}

std::shared_ptr<ITranslationProvider> TranslationService::CreateProvider(const TranslationConfig& config)
{
    if (!config.IsValid() || !Factory())
        return nullptr;
    return Factory()(config);
}

void TranslationService::SetProviderFactory(ProviderFactory factory)
{
    Factory() = std::move(factory);
}

QFuture<TextTranslationResult> TranslationService::TranslateTextAsync(const QString& text, const QString& from,
                                                                      const QString& to, std::stop_token cancel) const
{
    if (!m_provider) {
        TextTranslationResult failure;
        failure.ErrorCode = QString::fromLatin1(NotConfiguredCode);
        failure.ErrorMessage = NotConfiguredMessage;
        return QtFuture::makeReadyFuture(failure);
    }
    return m_provider->TranslateTextAsync(text, from, to, std::move(cancel));
}

} // namespace Ostrane::Core
