#include "core/textsticker/CssColorReader.h"

#include "base/util/Numeric.h"
#include "core/color/HexColor.h"

#include <QLocale>

#include <algorithm>

namespace Ostrane::Core::TextSticker {
namespace {

// Two hex digits at index, or -1.
int HexPair(QStringView digits, qsizetype index)
{
    const int high = HexColor::DigitValue(digits[index]);
    const int low = HexColor::DigitValue(digits[index + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

std::optional<HtmlColor> ReadHex(QStringView value)
{
    const QStringView digits = value.sliced(1);
    if (digits.size() == 3) {
        int channels[3];
        for (int i = 0; i < 3; ++i) {
            const int d = HexColor::DigitValue(digits[i]);
            if (d < 0)
                return std::nullopt;
            channels[i] = d * 17;
        }
        return HtmlColor::FromRgba(channels[0], channels[1], channels[2]);
    }
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    int channels[4] = {0, 0, 0, 255};
    for (qsizetype i = 0; i < digits.size() / 2; ++i) {
        channels[i] = HexPair(digits, i * 2);
        if (channels[i] < 0)
            return std::nullopt;
    }
    return HtmlColor::FromRgba(channels[0], channels[1], channels[2], channels[3]);
}

// An integer with optional surrounding white space and a leading sign.
std::optional<int> ReadComponent(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
        // Anything this large is out of range already; stop it growing.
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), 1'000'000);
    }
    return int(negative ? -value : value);
}

std::optional<HtmlColor> ReadFunction(QStringView value)
{
    const qsizetype open = value.indexOf(u'(');
    const qsizetype close = value.indexOf(u')');
    if (open < 0 || close < 0 || close < open)
        return std::nullopt;
    const QList<QStringView> pieces = value.sliced(open + 1, close - open - 1).split(u',');
    if (pieces.size() < 3)
        return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> component = ReadComponent(pieces[i]);
        if (!component || *component < 0 || *component > 255)
            return std::nullopt;
        channels[i] = *component;
    }
    int alpha = 255;
    if (pieces.size() > 3) {
        QString number = pieces[3].toString();
        number.remove(u' ');
        qsizetype slashes = 0;
        while (slashes < number.size() && number[slashes] == u'/')
            ++slashes;
        number.remove(0, slashes);
        bool ok = false;
        const double fraction = QLocale::c().toDouble(number, &ok);
        // A percentage or anything else outside [0, 1] counts as opaque.
        if (ok && fraction >= 0.0 && fraction <= 1.0)
            alpha = int(RoundHalfEven(fraction * 255.0));
    }
    return HtmlColor::FromRgba(channels[0], channels[1], channels[2], alpha);
}

} // namespace

std::optional<HtmlColor> CssColorReader::ParseColor(QStringView value)
{
    value = value.trimmed();
    if (value.startsWith(u'#'))
        return ReadHex(value);
    if (value.startsWith(u"rgb", Qt::CaseInsensitive))
        return ReadFunction(value);
    if (const NamedColors::Entry* named = NamedColors::Find(value))
        return HtmlColor::FromNamed(*named);
    return std::nullopt;
}

} // namespace Ostrane::Core::TextSticker
