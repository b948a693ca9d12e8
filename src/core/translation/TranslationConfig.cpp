#include "core/translation/TranslationConfig.h"

namespace Ostrane::Core {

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
