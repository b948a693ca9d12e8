#include "windows/settings/RecPresetFigures.h"

#include "core/recording/RecordPresets.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Ostrane::Windows {
namespace {

// Up to decimals places, trailing zeros dropped ("0.##").
QString Trimmed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(rounded, 'f', decimals);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace

QString RecPresetFigures::HeightText(int maxHeight)
{
    return maxHeight == 0 ? QStringLiteral("原生") : QLocale().toString(maxHeight) + u'P';
}

QString RecPresetFigures::MbpsText(int bitrateKbps)
{
    return Trimmed(bitrateKbps / 1000.0, 2);
}

QString RecPresetFigures::MbPerMinuteText(int bitrateKbps)
{
    return Trimmed(bitrateKbps / 1000.0 * 7.5, 1);
}

QString RecPresetFigures::BadgeText(const Core::RecordPreset& preset)
{
    if (!Core::RecordPresets::IsBuiltInId(preset.Id))
        return QStringLiteral("自定义");
    return Core::RecordPresets::IsFactoryDefault(preset) ? QStringLiteral("内置") : QStringLiteral("内置 · 已修改");
}

QString RecPresetFigures::NextCustomName(const QList<Core::RecordPreset>& presets)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("自定义") + QString::number(n);
        if (std::none_of(presets.cbegin(), presets.cend(),
                         [&name](const Core::RecordPreset& preset) { return preset.Name == name; }))
            return name;
    }
}

int RecPresetFigures::UserPresetCount(const QList<Core::RecordPreset>& presets)
{
    return static_cast<int>(std::count_if(presets.cbegin(), presets.cend(), [](const Core::RecordPreset& preset) {
        return !Core::RecordPresets::IsBuiltInId(preset.Id);
    }));
}

QString RecPresetFigures::LogLine(const QList<Core::RecordPreset>& presets)
{
    QStringList parts;
    for (const Core::RecordPreset& preset : presets)
        parts << QStringLiteral("%1=%2/%3fps/%4p/%5k/%6")
                     .arg(preset.Id, preset.Name)
                     .arg(preset.Fps)
                     .arg(preset.MaxHeight)
                     .arg(preset.BitrateKbps)
                     .arg(preset.Visible ? QStringLiteral("显") : QStringLiteral("隐"));
    return parts.join(QStringLiteral("；"));
}

} // namespace Ostrane::Windows
