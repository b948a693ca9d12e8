#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace Ostrane::Core::TextSticker {

// Splits text into the pieces a line may break between: words, runs of
// spaces and TABs, and single CJK characters.
class TextTokenizer
{
public:
    TextTokenizer() = delete;

    // "ab 中文cd" gives "ab", " ", "中", "文", "cd".
    static QStringList TokenizeText(const QString& text);

    // CJK ideographs (with extension A and the compatibility block), kana,
    // Hangul syllables, CJK symbols and punctuation, half- and full-width forms.
    static bool IsCjkCharacter(QChar c);
};

} // namespace Ostrane::Core::TextSticker
