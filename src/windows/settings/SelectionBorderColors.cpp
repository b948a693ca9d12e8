#include "windows/settings/SelectionBorderColors.h"

#include <algorithm>

namespace Ostrane::Windows {

const QList<SelectionBorderColors::Chip>& SelectionBorderColors::Palette()
{
    static const QList<Chip> chips{
        {0xFFFFFFFF, QStringLiteral("白色（默认）")}, {0xFF00E5FF, QStringLiteral("青色")},
        {0xFF4219F2, QStringLiteral("品牌紫")},       {0xFFEBEBEB, QStringLiteral("浅灰")},
        {0xFF39FF14, QStringLiteral("荧光绿")},
    };
    return chips;
}

quint32 SelectionBorderColors::OpaqueArgb(quint32 argb)
{
    return (argb >> 24) == 0 ? argb | 0xFF000000u : argb;
}

QColor SelectionBorderColors::ArgbToColor(quint32 argb)
{
    return QColor::fromRgba(OpaqueArgb(argb));
}

QString SelectionBorderColors::FormatHex(const QColor& color)
{
    const auto hex = [](int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); };
    QString text = QStringLiteral("#");
    if (color.alpha() != 255)
        text += hex(color.alpha());
    return text + hex(color.red()) + hex(color.green()) + hex(color.blue());
}

std::optional<quint32> SelectionBorderColors::TryParseHexInput(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    digits = digits.trimmed();
    if (digits.size() == 3) {
        QString wide;
        for (const QChar c : digits)
            wide += QString(2, c);
        digits = wide;
    }
    const bool hexDigits = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
    if ((digits.size() != 6 && digits.size() != 8) || !hexDigits)
        return std::nullopt;
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return digits.size() == 6 ? value | 0xFF000000u : value;
}

QVector<qreal> SelectionBorderColors::DashPattern(int thickness, bool dashed)
{
    if (!dashed || thickness <= 0)
        return {};
    return {12.0 / thickness, 6.0 / thickness};
}

} // namespace Ostrane::Windows
