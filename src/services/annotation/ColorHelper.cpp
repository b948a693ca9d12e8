#include "services/annotation/ColorHelper.h"

#include "base/util/Numeric.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace Ostrane::Services {
namespace {

const QRegularExpression& RgbPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^rgb\s*\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& RgbaPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^rgba\s*\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*([\d.]+)\s*\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& HexPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^#?([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    return pattern;
}

// The CSS extended colour keywords in their "gray" spelling, and
// "transparent", keyed in lower case.
const QHash<QString, QColor>& NamedColors()
{
    static const QHash<QString, QColor> names = [] {
        QHash<QString, QColor> table;
        for (const QString& name : QColor::colorNames()) {
            const QString key = name.toLower();
            if (key.contains(QLatin1StringView("grey")) || key == QLatin1StringView("transparent") ||
                key == QLatin1StringView("rebeccapurple"))
                continue;
            table.insert(key, QColor::fromString(key));
        }
        table.insert(QStringLiteral("transparent"), QColor(255, 255, 255, 0));
        return table;
    }();
    return names;
}

bool ReadChannel(const QString& digits, int& channel)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok);
    if (!ok || value > 255)
        return false;
    channel = int(value);
    return true;
}

bool ReadHex(const QString& text, QColor& color)
{
    QString digits = text.mid(1);
    for (const QChar c : digits) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return false;
    }
    if (digits.size() == 3 || digits.size() == 4) {
        QString doubled;
        for (const QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    const auto pair = [&](int index) { return digits.mid(index * 2, 2).toInt(nullptr, 16); };
    if (digits.size() == 6) {
        color = QColor(pair(0), pair(1), pair(2), 255);
        return true;
    }
    if (digits.size() == 8) {
        color = QColor(pair(1), pair(2), pair(3), pair(0));
        return true;
    }
    return false;
}

QString Padded(double value, int width)
{
    return QString::number(qint64(Core::RoundHalfEven(value))).rightJustified(width, QLatin1Char(' '));
}

QString HexDigits(const QColor& color)
{
    const QString argb = QStringLiteral("%1%2%3%4")
                             .arg(color.alpha(), 2, 16, QLatin1Char('0'))
                             .arg(color.red(), 2, 16, QLatin1Char('0'))
                             .arg(color.green(), 2, 16, QLatin1Char('0'))
                             .arg(color.blue(), 2, 16, QLatin1Char('0'))
                             .toUpper();
    return color.alpha() == 255 ? argb.mid(2) : argb;
}

} // namespace

ColorHelper::ParseResult ColorHelper::TryParseColor(const QString& text)
{
    ParseResult failed;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return failed;
    ParseResult result;
    result.Ok = true;
    result.Trimmed = trimmed;

    if (const auto match = RgbPattern().match(trimmed); match.hasMatch()) {
        int r = 0, g = 0, b = 0;
        if (ReadChannel(match.captured(1), r) && ReadChannel(match.captured(2), g) &&
            ReadChannel(match.captured(3), b)) {
            result.Color = QColor(r, g, b, 255);
            return result;
        }
    }
    if (const auto match = RgbaPattern().match(trimmed); match.hasMatch()) {
        int r = 0, g = 0, b = 0;
        bool ok = false;
        const double alpha = match.captured(4).toDouble(&ok);
        if (ok && ReadChannel(match.captured(1), r) && ReadChannel(match.captured(2), g) &&
            ReadChannel(match.captured(3), b)) {
            // Above 1 the product no longer fits a channel: held at opaque.
            result.Color = QColor(r, g, b, std::min(255, Core::SaturatingTruncateToInt(alpha * 255)));
            return result;
        }
    }
    if (!trimmed.startsWith(QLatin1Char('#')) && HexPattern().match(QLatin1Char('#') + trimmed).hasMatch() &&
        !trimmed.contains(QLatin1Char(',')) && !trimmed.contains(QLatin1Char(' '))) {
        if (ReadHex(QLatin1Char('#') + trimmed, result.Color))
            return result;
    }
    if (trimmed.startsWith(QLatin1Char('#')) && ReadHex(trimmed, result.Color))
        return result;
    if (IsNamedColor(trimmed)) {
        result.Color = NamedColors().value(trimmed.toLower());
        return result;
    }
    return failed;
}

bool ColorHelper::IsNamedColor(const QString& name)
{
    return NamedColors().contains(name.toLower());
}

QString ColorHelper::FormatColorInfo(const QColor& color, const QString& label)
{
    const QString hex = HexDigits(color);
    const Hsv hsv = ColorToHsv(color);
    const Hsl hsl = ColorToHsl(color);
    const QString three = QStringLiteral("%1, %2, %3");
    QStringList lines;
    lines << QStringLiteral("  ") + (label.isEmpty() ? QLatin1Char('#') + hex : label);
    lines << QStringLiteral("RGB: ") +
                 three.arg(Padded(color.red(), 3), Padded(color.green(), 3), Padded(color.blue(), 3));
    lines << QStringLiteral("HSV: ") +
                 three.arg(Padded(hsv.Hue, 3), Padded(hsv.Saturation * 100, 3), Padded(hsv.Value * 100, 3));
    lines << QStringLiteral("HSL: ") +
                 three.arg(Padded(hsl.Hue, 3), Padded(hsl.Saturation * 100, 3), Padded(hsl.Lightness * 100, 3));
    lines << QStringLiteral("HEX: ") + hex.rightJustified(9, QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

ColorHelper::Hsv ColorHelper::ColorToHsv(const QColor& color)
{
    const double r = color.red() / 255.0, g = color.green() / 255.0, b = color.blue() / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    Hsv hsv;
    hsv.Value = max;
    if (max == 0)
        return hsv;
    hsv.Saturation = delta / max;
    double hue = 0;
    if (delta == 0)
        hue = 0;
    else if (r == max)
        hue = (g - b) / delta;
    else if (g == max)
        hue = (b - r) / delta + 2;
    else
        hue = (r - g) / delta + 4;
    hue *= 60;
    if (hue < 0)
        hue += 360;
    hsv.Hue = hue;
    return hsv;
}

ColorHelper::Hsl ColorHelper::ColorToHsl(const QColor& color)
{
    const double r = color.red() / 255.0, g = color.green() / 255.0, b = color.blue() / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    Hsl hsl;
    hsl.Lightness = (max + min) * 0.5;
    if (max == min)
        return hsl;
    const double delta = max - min;
    hsl.Saturation = hsl.Lightness > 0.5 ? delta / (2 - max - min) : delta / (max + min);
    double hue = 0;
    if (r == max)
        hue = (g - b) / delta + (b > g ? 6 : 0);
    else if (g == max)
        hue = (b - r) / delta + 2;
    else
        hue = (r - g) / delta + 4;
    hsl.Hue = hue / 6 * 360;
    return hsl;
}

} // namespace Ostrane::Services
