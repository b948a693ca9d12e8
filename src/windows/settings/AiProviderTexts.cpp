#include "windows/settings/AiProviderTexts.h"

#include <QUrl>

namespace Ostrane::Windows {
namespace {

const QString Bullets = QStringLiteral("••••••");

} // namespace

QString AiProviderTexts::MaskApiKey(const QString& key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("未配置密钥");
    if (trimmed.size() <= 8)
        return Bullets;
    if (trimmed.size() < 20)
        return Bullets + trimmed.right(4);
    return trimmed.left(4) + Bullets + trimmed.right(4);
}

QString AiProviderTexts::FormatBaseUrl(const QString& baseUrl)
{
    const QString text = baseUrl.trimmed();
    if (text.isEmpty())
        return QStringLiteral("默认接口地址");
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.isRelative() && !url.host().isEmpty()) {
        QString shown = url.host();
        const QString path = url.path(QUrl::FullyEncoded);
        if (!path.isEmpty() && path != u"/")
            shown += path;
        if (url.hasQuery())
            shown += u'?' + url.query(QUrl::FullyEncoded);
        return shown;
    }
    return text.size() <= 28 ? text : text.left(25) + QStringLiteral("...");
}

QString AiProviderTexts::ModelText(const QString& defaultModel, const QStringList& customModels)
{
    const qsizetype count = customModels.size();
    const QString many = QStringLiteral(" (等 %1 个模型)").arg(count);
    if (defaultModel.trimmed().isEmpty())
        return count > 0 ? customModels.first() + many : QStringLiteral("未指定模型");
    return count < 2 ? defaultModel : defaultModel + many;
}

} // namespace Ostrane::Windows
