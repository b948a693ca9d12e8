#include "windows/ai/AiTextSizes.h"

#include "controls/text/ElidedTexts.h"

#include <QHash>

namespace Ostrane::Windows {

namespace {

// A process shows few texts in few fonts.
constexpr qsizetype KeptSizes = 256;

} // namespace

QString AiTextSizes::FontKey(const QFont& font, const QFontMetrics& metrics)
{
    return font.key() + u'\n' + QString::number(metrics.fontDpi()) + u'\n';
}

QSize AiTextSizes::Kept(const QString& key, const std::function<QSize()>& measure)
{
    static QHash<QString, QSize> sizes;
    if (const auto found = sizes.constFind(key); found != sizes.cend())
        return *found;
    if (sizes.size() >= KeptSizes)
        sizes.clear();
    const QSize size = measure();
    sizes.insert(key, size);
    return size;
}

int AiTextSizes::InkWidth(const QString& fontKey, const QFontMetrics& metrics, const QString& text)
{
    return Kept(QStringLiteral("ink\n") + fontKey + text, [&] { return QSize(metrics.boundingRect(text).width(), 0); })
        .width();
}

QSize AiTextSizes::LabelSize(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    return Kept(QStringLiteral("label\n") + FontKey(font, metrics) + text,
                [&] { return metrics.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).size(); });
}

QString AiTextSizes::Elided(const QFont& font, const QString& text, int width)
{
    return Controls::ElidedTexts::ElideRight(font, QFontMetrics(font), text, width);
}

} // namespace Ostrane::Windows
