#include "windows/colorpicker/ColorPickerColorModel.h"

#include "base/util/Numeric.h"
#include "core/color/HexColor.h"
#include "core/color/NamedColors.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {
namespace {

using Core::RoundHalfEven;

const QRegularExpression& FunctionPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(rgba?|hsla?|hsva?)\s*\((.*)\)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& NumberPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    return pattern;
}

std::optional<double> ParsedNumber(QStringView text)
{
    if (!NumberPattern().match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// "50%" as 0.5; a plain number as it stands.
std::optional<double> Fraction(QStringView text)
{
    if (text.endsWith(u'%')) {
        const auto percent = ParsedNumber(text.chopped(1).trimmed());
        return percent ? std::optional<double>(*percent / 100) : std::nullopt;
    }
    return ParsedNumber(text);
}

int ByteOf(double fraction)
{
    return int(std::clamp(RoundHalfEven(fraction * 255), 0.0, 255.0));
}

// An integer 0 to 255, or a percentage of 255.
std::optional<int> Channel(QStringView text)
{
    if (text.endsWith(u'%')) {
        const auto fraction = Fraction(text);
        if (!fraction || *fraction < 0 || *fraction > 1)
            return std::nullopt;
        return ByteOf(*fraction);
    }
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 255 || !text.front().isDigit())
        return std::nullopt;
    return int(value);
}

// A fraction of 1 or a percentage, rounded half to even and clamped.
std::optional<int> Alpha(QStringView text)
{
    const auto fraction = Fraction(text);
    return fraction ? std::optional<int>(ByteOf(*fraction)) : std::nullopt;
}

std::optional<double> Hue(QStringView text)
{
    if (text.endsWith(u"deg", Qt::CaseInsensitive))
        text = text.chopped(3).trimmed();
    return ParsedNumber(text);
}

std::optional<double> UnitFraction(QStringView text)
{
    const auto fraction = Fraction(text);
    if (!fraction || *fraction < 0 || *fraction > 1)
        return std::nullopt;
    return fraction;
}

std::optional<QColor> ParseFunction(const QString& name, const QString& arguments)
{
    const bool withAlpha = name.endsWith(QLatin1Char('a'));
    QStringList parts = arguments.split(QLatin1Char(','));
    if (parts.size() != (withAlpha ? 4 : 3))
        return std::nullopt;
    for (QString& part : parts) {
        part = part.trimmed();
        if (part.isEmpty())
            return std::nullopt;
    }
    int alpha = 255;
    if (withAlpha) {
        const auto a = Alpha(parts.at(3));
        if (!a)
            return std::nullopt;
        alpha = *a;
    }
    if (name.startsWith(QLatin1String("rgb"))) {
        const auto r = Channel(parts.at(0)), g = Channel(parts.at(1)), b = Channel(parts.at(2));
        if (!r || !g || !b)
            return std::nullopt;
        return QColor(*r, *g, *b, alpha);
    }
    const auto hue = Hue(parts.at(0));
    const auto saturation = UnitFraction(parts.at(1));
    const auto third = UnitFraction(parts.at(2));
    if (!hue || !saturation || !third)
        return std::nullopt;
    double s = *saturation, v = *third;
    if (name.startsWith(QLatin1String("hsl"))) {
        // Lightness to value: the same colour in HSV terms.
        const double l = *third;
        v = l + s * std::min(l, 1 - l);
        s = v == 0 ? 0 : 2 * (1 - l / v);
    }
    QColor color = ColorPickerColorModel::HsvToRgb(*hue, s, v, 1);
    color.setAlpha(alpha);
    return color;
}

} // namespace

QColor ColorPickerColorModel::HsvToRgb(double hue, double saturation, double value, double alpha)
{
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const double c = value * saturation;
    const double x = c * (1 - std::abs(std::fmod(h / 60, 2.0) - 1));
    const double m = value - c;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    const auto byte = [](double channel) { return int(std::clamp(RoundHalfEven(channel * 255), 0.0, 255.0)); };
    return QColor(byte(m + r), byte(m + g), byte(m + b), byte(std::clamp(alpha, 0.0, 1.0)));
}

ColorPickerColorModel::Hsv ColorPickerColorModel::RgbToHsv(int red, int green, int blue)
{
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b}), delta = max - min;
    Hsv hsv;
    if (delta > 0) {
        if (max == r)
            hsv.Hue = std::fmod((g - b) / delta, 6.0) * 60;
        else if (max == g)
            hsv.Hue = ((b - r) / delta + 2) * 60;
        else
            hsv.Hue = ((r - g) / delta + 4) * 60;
    }
    if (hsv.Hue < 0)
        hsv.Hue += 360;
    hsv.Saturation = max == 0 ? 0 : delta / max;
    hsv.Value = max;
    return hsv;
}

std::optional<QColor> ColorPickerColorModel::ParseColorText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('#'))) {
        const auto argb = Core::HexColor::Parse(trimmed);
        return argb ? std::optional<QColor>(QColor::fromRgba(*argb)) : std::nullopt;
    }
    if (const Core::NamedColors::Entry* named = Core::NamedColors::Find(trimmed))
        return QColor::fromRgba(named->Argb);
    const QRegularExpressionMatch match = FunctionPattern().match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    return ParseFunction(match.captured(1).toLower(), match.captured(2));
}

std::optional<int> ColorPickerColorModel::ParseChannelText(const QString& text)
{
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        const bool negative = digits.front() == u'-';
        digits = digits.mid(1);
        if (negative && !digits.isEmpty() && digits.toUInt() != 0)
            return std::nullopt;
    }
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok);
    if (!ok || value > 255)
        return std::nullopt;
    return int(value);
}

QString ColorPickerColorModel::HexBoxText(const QColor& color)
{
    return QLatin1Char('#') + Core::HexColor::ArgbDigits(color.rgba());
}

ColorPickerColorModel::SelectorMargins ColorPickerColorModel::Selectors(const Hsv& hsv, double alpha, QSizeF svPanel,
                                                                        double alphaWidth)
{
    const double w = std::max(1.0, svPanel.width()), h = std::max(1.0, svPanel.height());
    const double wa = std::max(1.0, alphaWidth);
    const double halfW = SvSelectorSize.width() / 2, halfH = SvSelectorSize.height() / 2;
    SelectorMargins margins;
    margins.Sv.setX(std::clamp(w * hsv.Saturation - halfW, -halfW, std::max(w - halfW, 0.0)));
    margins.Sv.setY(std::clamp((1 - hsv.Value) * h - halfH, -halfH, std::max(h - halfH, 0.0)));
    margins.HueTop =
        std::clamp(hsv.Hue / 360 * h - HueSelectorSize.height() / 2, 0.0, std::max(h - HueSelectorSize.height(), 0.0));
    margins.AlphaLeft =
        std::clamp(wa * alpha - AlphaSelectorSize.width() / 2, 0.0, std::max(wa - AlphaSelectorSize.width(), 0.0));
    return margins;
}

double ColorPickerColorModel::Fraction(double position, double extent)
{
    return std::clamp(position / std::max(1.0, extent), 0.0, 1.0);
}

} // namespace Ostrane::Windows
