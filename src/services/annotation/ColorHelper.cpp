#include "services/annotation/ColorHelper.h"

#include "base/util/Numeric.h"
#include "core/color/HexColor.h"
#include "core/color/NamedColors.h"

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
    const std::optional<QRgb> argb = Core::HexColor::Parse(text);
    if (argb)
        color = QColor::fromRgba(*argb);
    return argb.has_value();
}

QString Padded(double value, int width)
{
    return QString::number(qint64(Core::RoundHalfEven(value))).rightJustified(width, QLatin1Char(' '));
}

QString HexDigits(const QColor& color)
{
    const QString argb = Core::HexColor::ArgbDigits(color.rgba());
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
    if (const Core::NamedColors::Entry* named = Core::NamedColors::Find(trimmed)) {
        result.Color = QColor::fromRgba(named->Argb);
        return result;
    }
    return failed;
}

bool ColorHelper::IsNamedColor(const QString& name)
{
    return Core::NamedColors::Contains(name);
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
