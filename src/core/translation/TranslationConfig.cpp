#include "core/translation/TranslationConfig.h"

namespace Ostrane::Core {

QString ToString(TranslationProvider provider)
{
    switch (provider) {
    case TranslationProvider::None:
        return QStringLiteral("None");
    case TranslationProvider::Baidu:
        return QStringLiteral("Baidu");
    case TranslationProvider::Youdao:
        return QStringLiteral("Youdao");
    case TranslationProvider::BilibiliIndex:
        return QStringLiteral("BilibiliIndex");
    }
    return QString::number(static_cast<int>(provider));
}

bool TranslationConfig::IsValid() const
{
    switch (Provider) {
    case TranslationProvider::BilibiliIndex:
        return true;
    case TranslationProvider::Baidu:
    case TranslationProvider::Youdao:
        return !AppId.trimmed().isEmpty() && !SecretKey.trimmed().isEmpty();
    case TranslationProvider::None:
        break;
    }
    return false;
}

} // namespace Ostrane::Core
