#include "core/textsticker/TextClassifier.h"

#include "core/textsticker/WhiteSpace.h"

#include <QStringList>

namespace Ostrane::Core::TextSticker {

bool TextClassifier::IsCodeOrFormatted(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.contains(u'\t'))
        return true;
    const QList<QStringView> pieces = QStringView(text).split(u'\n');
    if (pieces.size() == 1)
        return false;
    for (QStringView piece : pieces) {
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        if (piece.startsWith(u' '))
            return true;
    }
    return false;
}

bool TextClassifier::IsMarkdown(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const char16_t* marker : {u"**", u"__", u"```"}) {
        if (text.contains(QStringView(marker)))
            return true;
    }
    if (text.indexOf(u'`') != text.lastIndexOf(u'`'))
        return true;
    for (const char16_t* rule : {u"|---", u"| ---", u"|:---", u"---|"}) {
        if (text.contains(QStringView(rule)))
            return true;
    }
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    for (const QStringView line : QStringView(lines).split(u'\n')) {
        const QStringView start = WithoutLeadingWhiteSpace(line);
        for (const char16_t* prefix : {u"# ", u"## ", u"### ", u"- ", u"* ", u"> "}) {
            if (start.startsWith(QStringView(prefix)))
                return true;
        }
    }
    return false;
}

} // namespace Ostrane::Core::TextSticker
