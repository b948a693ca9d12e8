#include "core/capture/annotations/CounterLabel.h"

#include <algorithm>
#include <array>

namespace Ostrane::Core::Capture::Annotations {

namespace {

struct RomanSymbol
{
    const char16_t* Text;
    int Value;
};

constexpr std::array<RomanSymbol, 13> RomanTable{{{u"M", 1000},
                                                  {u"CM", 900},
                                                  {u"D", 500},
                                                  {u"CD", 400},
                                                  {u"C", 100},
                                                  {u"XC", 90},
                                                  {u"L", 50},
                                                  {u"XL", 40},
                                                  {u"X", 10},
                                                  {u"IX", 9},
                                                  {u"V", 5},
                                                  {u"IV", 4},
                                                  {u"I", 1}}};

constexpr char16_t ChineseDigits[] = u"一二三四五六七八九";
constexpr char16_t ChineseZero = u'零';

struct ChineseUnit
{
    int Value;
    char16_t Text;
};

constexpr std::array<ChineseUnit, 3> ChineseUnits{{{1000, u'千'}, {100, u'百'}, {10, u'十'}}};

} // namespace

QString CounterLabel::Format(int number, CounterSerialKind serial)
{
    const int n = std::max(1, number);
    switch (serial) {
    case CounterSerialKind::Letter:
        return ToLetters(n);
    case CounterSerialKind::Roman:
        return n <= MaxRoman ? ToRoman(n) : QString::number(n);
    case CounterSerialKind::Chinese:
        return n <= MaxChinese ? ToChinese(n) : QString::number(n);
    case CounterSerialKind::Number:
        break;
    }
    return QString::number(n);
}

QString CounterLabel::ToLetters(int number)
{
    QString letters;
    for (int n = number; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString CounterLabel::ToRoman(int number)
{
    QString roman;
    int n = number;
    for (const RomanSymbol& symbol : RomanTable) {
        while (n >= symbol.Value) {
            roman += QStringView(symbol.Text);
            n -= symbol.Value;
        }
    }
    return roman;
}

QString CounterLabel::ToChinese(int number)
{
    const auto digit = [](int d) { return QChar(ChineseDigits[d - 1]); };
    if (number < 1 || number > MaxChinese)
        return QString::number(number);
    int n = number;
    if (n < 10)
        return QString(digit(n));
    QString text;
    bool pendingZero = false;
    for (const ChineseUnit& unit : ChineseUnits) {
        const int d = n / unit.Value;
        n %= unit.Value;
        if (d == 0) {
            if (!text.isEmpty())
                pendingZero = true;
            continue;
        }
        if (pendingZero)
            text += ChineseZero;
        if (!(d == 1 && unit.Value == 10 && text.isEmpty()))
            text += digit(d);
        text += unit.Text;
        pendingZero = false;
    }
    if (n > 0) {
        if (pendingZero)
            text += ChineseZero;
        text += digit(n);
    }
    return text;
}

} // namespace Ostrane::Core::Capture::Annotations
