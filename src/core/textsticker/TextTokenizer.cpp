#include "core/textsticker/TextTokenizer.h"

#include "core/textsticker/WhiteSpace.h"

namespace Ostrane::Core::TextSticker {

QStringList TextTokenizer::TokenizeText(const QString& text)
{
    QStringList tokens;
    qsizetype wordStart = -1;
    const auto emitWord = [&](qsizetype end) {
        if (wordStart >= 0)
            tokens.append(text.sliced(wordStart, end - wordStart));
        wordStart = -1;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (IsBlank(c)) {
            emitWord(i);
            const qsizetype start = i;
            while (i < text.size() && IsBlank(text[i]))
                ++i;
            tokens.append(text.sliced(start, i - start));
            continue;
        }
        if (IsCjkCharacter(c)) {
            emitWord(i);
            tokens.append(QString(c));
        } else if (wordStart < 0) {
            wordStart = i;
        }
        ++i;
    }
    emitWord(text.size());
    return tokens;
}

bool TextTokenizer::IsCjkCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0x3040 && u <= 0x309F) || (u >= 0x30A0 && u <= 0x30FF) || (u >= 0xAC00 && u <= 0xD7AF) ||
           (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF);
}

} // namespace Ostrane::Core::TextSticker
